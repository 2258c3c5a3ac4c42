/*
 * Shoots bullets and drives a vehicle into collectables, checking how they swell, count down and
 * give up the money they hold. Collectable() spawns one with a given power, and Shoot() puts a
 * bullet on it and steps once so the trigger contact is handled. Damage comes from the shared
 * gun's power, not from the bullet. Blend values, label and power change on the contact step,
 * while the mesh, the shrinking and the money's jump need further time. The last test builds a
 * whole arrangement and checks each row's power and position.
 */
#include "finish/FinalCollectable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "combat/ShootingScript.h"
#include "content/FinishTemplates.h"
#include "finish/FinalDizilim.h"
#include "platform/Collider.h"
#include "platform/render/DeformableMesh.h"
#include "platform/render/TextLabel.h"
#include "support/SceneFixture.h"

namespace facet::test {
namespace {

class FinalCollectableTest : public SceneFixture {
 protected:
  ShootingScript* gun = nullptr;

  void SetUp() override { gun = &world.CreateObject("Gun").AddComponent<ShootingScript>(); }

  // SetPower() fixes the swelling per bullet from the power at that moment. Changing power
  // afterwards alters what is left to shoot but not the size of each step.
  FinalCollectable& Collectable(float power, Vec3 at = {0, 0, 30}) {
    GameObject& o = world.Spawn(content::FinalCollectableTemplate(), at);
    auto& c = *o.GetComponent<FinalCollectable>();
    c.power = power;
    c.SetPower();
    return c;
  }
  // One bullet flies into the collectable.
  GameObject& Shoot(const FinalCollectable& c) {
    // The bullet is created already overlapping the collectable, so a single step is enough for
    // the hit. It is returned because a spent bullet is only switched off and scaled to zero, and
    // can still be inspected.
    GameObject& bullet = world.CreateObject("Bullet");
    bullet.SetTag("Bullet");
    bullet.SetPosition(c.gameObject().position() + Vec3{0, 0.8f, 0});
    bullet.AddComponent<SphereCollider>(0.1f).SetTrigger(true);
    Step();
    return bullet;
  }
  static std::vector<Vec3> MoneyPositions(const std::vector<GameObject*>& money) {
    std::vector<Vec3> out;
    for (const GameObject* m : money) out.push_back(m->position());
    return out;
  }
};

// Each bullet of power 1 on power 100 adds 2.5: 3.75 to the first weight, then 2.5 to the second
// (snapping full at 98), then to the third (full at 50).
TEST_F(FinalCollectableTest, PowerHundredSwellsThroughItsThreeStagesToTheHundredthBullet) {
  gun->power = 1;
  FinalCollectable& c = Collectable(100);
  // Plain pointers are copied out first, since the collectable clears moneysInside when it
  // vanishes and the test still has to find the money.
  std::vector<GameObject*> money;
  for (const Ref<GameObject>& m : c.moneysInside) money.push_back(m.get());
  const std::vector<Vec3> inside = MoneyPositions(money);
  struct Check {
    int bullet;
    float first, second, third, power;
  };
  // The rows sit on either side of each change of stage. Bullet 27 makes 27 * 3.75 = 101.25, so
  // the first weight stops at 100 and the second shows 1.25. Bullet 66 would bring the second to
  // 98.75, which is past 98 and snaps to 100. From bullet 86 the third rests at 50.
  const Check checks[] = {
      {1, 3.75f, 0, 0, 99},      {26, 97.5f, 0, 0, 74},  {27, 100, 1.25f, 0, 73},
      {65, 100, 96.25f, 0, 35},  {66, 100, 100, 0, 34},  {67, 100, 100, 2.5f, 33},
      {85, 100, 100, 47.5f, 15}, {86, 100, 100, 50, 14}, {99, 100, 100, 50, 1},
  };
  int fired = 0;
  for (const Check& k : checks) {
    SCOPED_TRACE(k.bullet);
    while (fired < k.bullet) {
      GameObject& bullet = Shoot(c);
      ++fired;
      EXPECT_FALSE(bullet.GetComponent<Collider>()->enabled());
      EXPECT_EQ(bullet.localScale(), Vec3::Zero());
    }
    EXPECT_NEAR(c.firstBlend(), k.first, 1e-3f);
    EXPECT_NEAR(c.secondBlend(), k.second, 1e-3f);
    EXPECT_NEAR(c.thirdBlend(), k.third, 1e-3f);
    EXPECT_NEAR(c.power, k.power, 1e-3f);
    EXPECT_EQ(c.powerText()->text, std::to_string(static_cast<int>(k.power)));
  }
  // The weights above are targets; the renderer needs this time to catch up with them.
  StepSeconds(0.6f);
  EXPECT_EQ(c._renderer->blendWeights(), (std::array<float, 3>{100, 100, 50}));  // shown on the targets
  EXPECT_EQ(MoneyPositions(money), inside);                                      // still held
  Shoot(c);                                                                      // the 100th
  EXPECT_LE(c.power, 0);
  EXPECT_FALSE(c.GetComponent<Collider>()->enabled());
  EXPECT_TRUE(c.moneysInside.empty());
  for (GameObject* m : money) EXPECT_EQ(m->parent(), nullptr);
  StepSeconds(0.6f);
  EXPECT_EQ(c.gameObject().localScale(), Vec3::Zero());
  for (std::size_t i = 0; i < money.size(); ++i) {
    EXPECT_NEAR(Distance(money[i]->position(), inside[i]), 0, 1e-4f);  // jumped in place
  }
}

TEST_F(FinalCollectableTest, EveryBulletSwellsItAndThePowerRunsOutBelowZero) {
  struct Case {
    const char* name;
    float startPower, powerNow, bulletPower;
    const char* label;  // after one bullet
    float after, first;
  };
  // The first weight gains 375 / start power for each point of damage. Power 0.5 gives 750, held
  // at 100; power 100 gives 3.75; power 10 with damage 2 gives 37.5 * 2 = 75.
  const Case cases[] = {
      {"below zero reads 0 and it vanishes on that bullet", 0.5f, 0.5f, 1, "0", -0.5f, 100},
      {"already spent: it swells and stays at 0", 100, 0, 1, "0", 0, 3.75f},
      {"the shooter's power is the damage", 10, 10, 2, "8", 8, 75},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    gun->power = k.bulletPower;
    // The start power doubles as the x position, which keeps each collectable clear of the ones
    // and the bullets left by earlier cases.
    FinalCollectable& c = Collectable(k.startPower, {k.startPower, 0, 30});
    c.power = k.powerNow;
    Shoot(c);
    // The power itself may end below zero, here 0.5 - 1 = -0.5; only the label stops at 0. A power
    // already at 0 is not lowered further.
    EXPECT_FLOAT_EQ(c.power, k.after);
    EXPECT_EQ(c.powerText()->text, k.label);
    EXPECT_EQ(c.GetComponent<Collider>()->enabled(), k.after > 0);
    EXPECT_FLOAT_EQ(c.firstBlend(), k.first);
  }
}

// Contact with the vehicle frees the money but is no damage: power, collider and scale stay as
// they were. The scale is read after 0.3 s so that a shrink, had one begun, would show.
TEST_F(FinalCollectableTest, TheVehicleReleasesTheMoneyAndLeavesTheCollectable) {
  FinalCollectable& c = Collectable(50);
  ASSERT_FALSE(c.moneysInside.empty());
  GameObject* money = c.moneysInside.front().get();
  GameObject& vehicle = world.CreateObject("Vehicle");
  vehicle.SetTag("Player");
  vehicle.SetPosition(c.gameObject().position() + Vec3{0, 0.8f, 0});
  vehicle.AddComponent<BoxCollider>(Vec3{1, 1, 1}).SetTrigger(true);
  Step();
  EXPECT_EQ(money->parent(), nullptr);
  EXPECT_TRUE(c.moneysInside.empty());
  EXPECT_FLOAT_EQ(c.power, 50);
  EXPECT_TRUE(c.GetComponent<Collider>()->enabled());
  StepSeconds(0.3f);
  EXPECT_EQ(c.gameObject().localScale(), Vec3::One());
}

TEST_F(FinalCollectableTest, TheArrangementRaisesRowsAndJumpsTheLastThree) {
  struct Case {
    float rows;
    std::vector<float> powers;  // by row
  };
  // Before the bonus the rows climb 10, 15, 20, 25, 35, 45. The last three then gain 1000, 2000
  // and 3000, so 25 becomes 1025 and 45 becomes 3045. With exactly three rows each gets a bonus,
  // and with none nothing is spawned.
  const Case cases[] = {
      {6, {10, 15, 20, 1025, 2035, 3045}},
      {0, {}},
      {3, {1010, 2015, 3020}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rows);
    World w;
    // The numbers are set inside the builder because the rows are built during Spawn; no step
    // follows before the collectables are counted.
    Template arrangement{"Arrangement", [&](GameObject& root) {
                           auto& d = root.AddComponent<FinalDizilim>();
                           d.zDif = 3;
                           d.xDife = 2;
                           d.zetAmount = k.rows;
                           d.finalObjectPrefab = content::FinalCollectableTemplate();
                           d.startAmount = 10;
                           d.amountIncrease = 5;
                           d.amountIncreaseIncreaseAmount = 5;
                           d.carpan = 2;
                         }};
    GameObject& root = w.Spawn(arrangement, Vec3{-2, 0, 50});
    const auto all = root.GetComponentsInChildren<FinalCollectable>();
    ASSERT_EQ(all.size(), 3 * k.powers.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
      // Collectables come in row order, three to a row: index 4 is row 1, column 1, at x -2 + 2 =
      // 0 and z 50 + 3 = 53.
      const std::size_t row = i / 3, column = i % 3;
      EXPECT_FLOAT_EQ(all[i]->power, k.powers[row]) << i;
      EXPECT_NEAR(Distance(all[i]->gameObject().position(),
                           Vec3{-2 + 2 * static_cast<float>(column), 0, 50 + 3 * static_cast<float>(row)}),
                  0, 1e-5f);
    }
  }
}

}  // namespace
}  // namespace facet::test
