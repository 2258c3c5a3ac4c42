// The gun and the pools on the real vehicle.
#include <cmath>

#include "combat/BulletScript.h"
#include "combat/ShootingScript.h"
#include "level/Keys.h"
#include "platform/RigidBody.h"
#include "platform/Tween.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// Adds access to the gun and the bullet pool. Both go through static instances, so a test calls
// Load first.
class ShootingScriptTest : public RunFixture {
 protected:
  // Looked up on each call rather than kept, because a test may Load more than once.
  ShootingScript& gun() { return *ShootingScript::instance; }
  // Bullets out of the pool so far: the active copies.
  int BulletsOut() {
    // A spent bullet shrinks but stays active, so this counts the copies handed out, not those in
    // flight. It stops rising at the pool size, when the ring starts to reuse copies.
    int n = 0;
    for (const Ref<GameObject>& b : ObjectPooler::instance->poolDictionary.at("Bullet"))
      n += b->activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(ShootingScriptTest, TheFirstLaunchStoresTheStartValuesAndFiresHalfASecondIntoTheRun) {
  Load();
  EXPECT_FLOAT_EQ(keys::FireRate.Get(prefs()), 2);
  EXPECT_FLOAT_EQ(keys::FireRange.Get(prefs()), 8);
  EXPECT_FLOAT_EQ(keys::FirePower.Get(prefs()), 1);
  // The interval is one second divided by the rate: 1 / 2 = 0.5.
  EXPECT_FLOAT_EQ(gun().shootInterval, 0.5f);
  StepSeconds(2);
  EXPECT_EQ(BulletsOut(), 0);  // not before the run
  EXPECT_FLOAT_EQ(gun().counter, 0.5f);
  StartRun();
  StepSeconds(0.45f);
  EXPECT_EQ(BulletsOut(), 0);
  StepSeconds(0.08f);
  EXPECT_EQ(BulletsOut(), 1);
  // About 1.63 s into the run, so the shots due at 0.5, 1.0 and 1.5 s are out and the one at 2.0 s
  // is not.
  StepSeconds(1.1f);
  EXPECT_EQ(BulletsOut(), 3);
  gm().WinGame();
  const float held = gun().counter;
  StepSeconds(2);
  EXPECT_EQ(BulletsOut(), 3);
  EXPECT_FLOAT_EQ(gun().counter, held);
}

TEST_F(ShootingScriptTest, OnlyAStoredZeroCountsAsMissing) {
  struct Case {
    float stored, rate;
  };
  // Zero brings the start values 2, 8 and 1, while -1 is kept as stored. The floors on range and
  // power belong to the upgrade calls and are not applied on loading.
  for (Case c : {Case{0, 2}, Case{4, 4}, Case{-1, -1}}) {
    SCOPED_TRACE(c.stored);
    keys::FireRate.Set(prefs(), c.stored);
    keys::FireRange.Set(prefs(), c.stored);
    keys::FirePower.Set(prefs(), c.stored);
    Load();
    EXPECT_FLOAT_EQ(gun().fireRate, c.rate);
    EXPECT_FLOAT_EQ(gun().currentRange, c.stored == 0 ? 8 : c.stored);
    EXPECT_FLOAT_EQ(gun().power, c.stored == 0 ? 1 : c.stored);
  }
}

TEST_F(ShootingScriptTest, ALongFrameFiresOnceAndRestartsTheFullInterval) {
  Load();
  StartRun();
  // One frame of 3 s spans six intervals of 0.5 s, yet it gives a single shot. The normal frame
  // length goes back before anything else steps.
  world.time().fixedDelta = 3.0f;
  Step();
  world.time().fixedDelta = 1.0f / 60;
  EXPECT_EQ(BulletsOut(), 1);
  // The counter restarts from the full interval; the time the frame ran over is dropped, not
  // carried into the next shot.
  EXPECT_FLOAT_EQ(gun().counter, gun().shootInterval);
}

TEST_F(ShootingScriptTest, AFasterRateTakesEffectAtOnceASlowerOneAtTheNextShot) {
  Load();
  ASSERT_FLOAT_EQ(gun().counter, 0.5f);
  gun().FireRateUpgrade(15);  // 2 + 0.2 * 15 = 5 shots a second
  EXPECT_FLOAT_EQ(gun().shootInterval, 0.2f);
  // The time left is cut to the new interval when that is shorter, here from 0.5 to 0.2.
  EXPECT_FLOAT_EQ(gun().counter, 0.2f);
  gun().FireRateUpgrade(-10);  // 3 a second
  EXPECT_FLOAT_EQ(gun().shootInterval, 1.0f / 3);
  // A longer interval leaves the time left alone, so the pending shot still comes after 0.2 s and
  // only the one after it waits 1/3 s.
  EXPECT_FLOAT_EQ(gun().counter, 0.2f);
  // The upgrade adds 0.1 to the rate the gun has now and saves that: 5 - 2 = 3, then 3.1. The
  // changes made during the run are therefore saved with it, not just 0.1 on the stored 2.
  gun().FireRateUpgradeFromUI();
  EXPECT_FLOAT_EQ(keys::FireRate.Get(prefs()), 3.1f);
  gun().FirePowerUpgradeFromUI();
  EXPECT_FLOAT_EQ(keys::FirePower.Get(prefs()), 1.1f);
}

TEST_F(ShootingScriptTest, ARateOfZeroOrLessHoldsFireUntilRaised) {
  Load();
  StartRun();
  gun().FireRateUpgrade(-10);  // 2 - 2 = 0
  StepSeconds(2);
  EXPECT_EQ(BulletsOut(), 0);
  gun().FireRateUpgrade(10);
  // The rate is back at 2, so the first shot comes within one normal interval; the time spent at
  // zero adds no delay and no burst.
  StepSeconds(0.55f);
  EXPECT_EQ(BulletsOut(), 1);
}

TEST_F(ShootingScriptTest, RangeAndPowerHaveFloorsAndEffectsFlashTheHands) {
  Load();
  MeshRenderer& hand = *gun().handRenderers.front();
  // Read before the first flash, while the hand still shows its own colour.
  const Color own = hand.material.color;
  gun().FireRangeUpgrade(-100);
  EXPECT_FLOAT_EQ(gun().currentRange, 2);
  gun().FireRangePower(-100);
  EXPECT_FLOAT_EQ(gun().power, 0.5f);
  EXPECT_EQ(hand.material.color, (Color{1, 0, 0, 1}));
  // No frame passes between the red flash and this green one, so the colour restored below must be
  // the original, not the red that was showing when the second flash began.
  gun().FireRangeUpgrade(1);
  EXPECT_EQ(hand.material.color, (Color{0, 1, 0, 1}));
  StepSeconds(0.45f);
  EXPECT_EQ(hand.material.color, own);  // the hand's own colour comes back
  // If the hand were white, a reset to plain white would pass the check above as well.
  EXPECT_NE(own, Color::White());
  EXPECT_FLOAT_EQ(keys::FireRange.Get(prefs()), 8);  // effects save nothing
}

TEST_F(ShootingScriptTest, ABulletFliesForwardAndRetiresPastItsRange) {
  Load();
  StartRun();
  while (BulletsOut() == 0) Step();
  // A copy goes to the back of the ring when it is handed out, so the back is the newest bullet.
  GameObject& bullet = *ObjectPooler::instance->poolDictionary.at("Bullet").back();
  const float zMax = bullet.GetComponent<BulletScript>()->zMax;
  EXPECT_NEAR(zMax, vehicle().position().z + 8, 0.2f);
  EXPECT_FLOAT_EQ(bullet.localScale().x, ShootingScript::kBulletScale);
  EXPECT_LT(bullet.GetComponent<MeshRenderer>()->material.color.g, 0.5f);  // the red launch flash
  Step();
  EXPECT_GT(bullet.GetComponent<RigidBody>()->velocity.z, 10);
  while (bullet.position().z <= zMax) Step();
  // Gives the bullet one more frame to notice that it has passed zMax.
  Step();
  EXPECT_FALSE(bullet.GetComponent<Collider>()->enabled());
  StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(bullet.localScale().x, 0);
  EXPECT_TRUE(bullet.activeSelf());
  // Shrunk to nothing it rests, until the ring hands it out again and it flies as before.
  Step();
  const Vec3 rested = bullet.position();
  Step(3);
  EXPECT_EQ(bullet.position(), rested);
  const auto& ring = ObjectPooler::instance->poolDictionary.at("Bullet");
  // Each shot moves one copy from front to back, so a full turn of the ring must reach this
  // bullet. The bound ends the loop if it never does.
  for (int i = 0; i < content::kBulletPool && ring.back().get() != &bullet; ++i) gun().Shoot();
  ASSERT_EQ(ring.back().get(), &bullet);
  Step(2);
  EXPECT_GT(bullet.GetComponent<RigidBody>()->velocity.z, 10);
  EXPECT_NE(bullet.position(), rested);
  EXPECT_FLOAT_EQ(bullet.localScale().x, ShootingScript::kBulletScale);
}

TEST_F(ShootingScriptTest, APoolIsARingThatTakesBackItsOldestCopy) {
  Load();
  ObjectPooler& pooler = *ObjectPooler::instance;
  const auto& ring = pooler.poolDictionary.at("MoneyBlast");
  ASSERT_EQ(ring.size(), static_cast<std::size_t>(content::kMoneyBlastPool));
  const GameObject* first = ring.front().get();
  EXPECT_FALSE(first->activeSelf());
  // As many spawns as the pool has copies bring the first one to the front again, so the next call
  // must return it.
  for (int i = 0; i < content::kMoneyBlastPool; ++i)
    pooler.SpawnFromPool("MoneyBlast", {1, 2, 3}, Quat::Identity());
  GameObject* again = pooler.SpawnFromPool("MoneyBlast", {4, 5, 6}, Quat::Identity());
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->position(), (Vec3{4, 5, 6}));
  EXPECT_TRUE(again->activeSelf());
  // Taken back while still out, a copy jumps to its new place: no frame draws it on the way.
  Step();
  GameObject* moved = pooler.SpawnFromPool("MoneyBlast", {2, 2, 3}, Quat::Identity());
  Step();
  Vec3 p, scale;
  Quat turn;
  EXPECT_FALSE(moved->DrawnLocal(0.5f, p, turn, scale));
  EXPECT_EQ(pooler.SpawnFromPool("NoSuchPool", {}, Quat::Identity()), nullptr);

  // The last argument is the index of the pool's entry in pools, and the blasts are entry 2.
  pooler.addObjectsToPool("MoneyBlast", 3, 2);
  EXPECT_EQ(ring.size(), static_cast<std::size_t>(content::kMoneyBlastPool + 3));
  EXPECT_EQ(pooler.pools[2].poolSize, content::kMoneyBlastPool + 3);
  // A negative count removes no copies: the ring keeps its three extra while poolSize drops by
  // two, from +3 to +1. The two numbers need not agree afterwards.
  pooler.addObjectsToPool("MoneyBlast", -2, 2);
  EXPECT_EQ(ring.size(), static_cast<std::size_t>(content::kMoneyBlastPool + 3));
  EXPECT_EQ(pooler.pools[2].poolSize, content::kMoneyBlastPool + 1);
}

TEST_F(ShootingScriptTest, TheBulletRingGivesTheOldestBulletMidFlightToTheNewShot) {
  Load();
  StartRun();
  gun().FireRateUpgrade(90);  // 20 shots a second
  const auto& ring = ObjectPooler::instance->poolDictionary.at("Bullet");
  // The front copy is the next to be fired, so it goes out first and is the first to be taken back
  // once all are out.
  const GameObject* oldest = ring.front().get();
  while (BulletsOut() < content::kBulletPool) Step();
  // Far from the gun: out in flight, or at rest where it shrank away.
  ASSERT_GT(std::fabs(oldest->position().z - vehicle().position().z), 2);
  while (ring.back().get() != oldest) Step();
  EXPECT_NEAR(oldest->position().z, gun().shootPosition->position().z, 0.5f);  // back at the muzzle
}

}  // namespace
}  // namespace facet::test
