// The vehicle as authored, and whole levels played by the sim's autoplayer.
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ambient/TextureMover.h"
#include "app/AutoPlayer.h"
#include "app/Sim.h"
#include "combat/SingleDoorScript.h"
#include "level/Keys.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// The tests fill in the course or the levels, where they need their own, before calling Load(),
// and then step the world. Two of them hand the stepping to app::PlayLevels and read its output,
// one drives the autoplayer frame by frame, and the others look at the vehicle and the start
// screen without starting a run.
class RunObjectsTest : public RunFixture {};

TEST_F(RunObjectsTest, DiamondsAreAuthoredAtScale150SixteenToARoller) {
  Load();
  ASSERT_EQ(stack().rollersInside.size(), static_cast<std::size_t>(content::kRollerCount));
  // Slots are numbered through the rollers in turn, so the integer division gives the owner: slots
  // 0 to 15 belong to roller 0, slot 16 is the first of roller 1.
  for (int i = 0; i < stack().slotCount(); ++i) {
    const GameObject& d = *stack().diamondsInside[static_cast<std::size_t>(i)];
    EXPECT_TRUE(d.IsChildOf(*stack().rollersInside[static_cast<std::size_t>(i / 16)])) << i;
    EXPECT_EQ(d.localPosition(), stack().diamondPositions[static_cast<std::size_t>(i)]);
    ASSERT_NE(d.GetComponent<SingleDiamond>(), nullptr);
    // The two behaviours sit on different objects: SingleDiamond on the slot itself, DropObject on
    // its first child.
    ASSERT_NE(d.child(0)->GetComponent<DropObject>(), nullptr);
  }
  // Shown ones stand at full scale; the others shrink away and wait hidden.
  StepSeconds(0.3f);
  // A fresh vehicle shows one diamond, so slot 0 is the shown example and slot 1 the hidden one.
  // The 0.3 s before this lets the scaling finish; the full-scale comparison is exact.
  EXPECT_EQ(stack().diamondsInside[0]->localScale(), Vec3::One() * PlayerController::kDiamondScale);
  EXPECT_FALSE(stack().diamondsInside[1]->activeSelf());
  // A shown diamond at the bottom of the drum reaches into the road; at the top it is clear.
  const float lowest = content::kDrumAxisHeight - content::kDiamondRing - content::kDiamondRadius;
  // The road surface is at height 0, so a negative lowest point means the diamond dips into it.
  EXPECT_LT(lowest, 0);
  EXPECT_GT(content::kDrumAxisHeight + content::kDiamondRing - content::kDiamondRadius, 0.15f);
  const GameObject& d0 = *stack().diamondsInside[0];
  // The drum axis stands at the start position raised by axis height minus ride height, which
  // holds only because the run has not started. The expected distance is a hypotenuse: the ring
  // radius is one leg and 0.2 the other, whose square is the 0.04.
  EXPECT_NEAR(Distance(d0.position(),
                       content::kVehicleStart + Vec3{0, content::kDrumAxisHeight - content::kRideHeight, 0}) *
                  1.0f,
              std::sqrt(content::kDiamondRing * content::kDiamondRing + 0.04f), 1e-3f);
}

TEST_F(RunObjectsTest, TheStartScreenBreathesAndTheSpeedZonesFlowTheirWay) {
  course = [](World& w) {
    w.Spawn(content::MultiplierTemplate(), {0, 0, 20});
    w.Spawn(content::ReverseMultiplierTemplate(), {0, 0, 40});
  };
  Load();
  const GameObject& tap = *gm().startCanvas->FindChild(content::kTapToPlay);
  const GameObject& hint = *gm().startCanvas->FindChild(content::kSteerHint);
  EXPECT_LT(hint.localScale().x, 0.01f);  // the hint waits
  // The two steps add up: the first look is at 0.55 s, near the swell, and the second at 1.15 s,
  // by which time the hint has grown from nothing to full size.
  StepSeconds(0.55f);
  EXPECT_GT(tap.localScale().x, 1.05f);  // the call to play swells
  EXPECT_LT(hint.localScale().x, 0.01f);
  StepSeconds(0.6f);
  EXPECT_LT(tap.localScale().x, 1.05f);  // and settles back
  EXPECT_NEAR(hint.localScale().x, 1.0f, 1e-4f);

  int zones = 0;
  for (const TextureMover* flow : world.FindAll<TextureMover>()) {
    // The mover sits on a child of the zone and the tag on its parent, so the kind of zone is read
    // one level up.
    const GameObject& zone = *flow->gameObject().parent();
    // The sign of the offset tells the direction of flow: positive for the multiplier, negative
    // for the reverse one.
    const float y = flow->gameObject().GetComponent<MeshRenderer>()->material.textureOffset.y;
    if (zone.CompareTag("MultiplierZone")) {
      EXPECT_GT(y, 0.5f);
      ++zones;
    } else if (zone.CompareTag("ReverseMultiplier")) {
      EXPECT_LT(y, -0.5f);
      ++zones;
    }
  }
  // Movers under other parents are passed over, so this count is what proves that both spawned
  // zones were checked.
  EXPECT_EQ(zones, 2);
}

TEST_F(RunObjectsTest, TheSimWinsLevelsAndAdvancesThroughTheOrder) {
  levels = {StraightLevel(60), StraightLevel(70), StraightLevel(60), StraightLevel(60), StraightLevel(60)};
  // Two gates stand side by side at the same z, so the player has to choose. The lists below run
  // parallel to the positions and need one entry for each gate: here the left adds 5 and the right
  // 10.
  levels[1].DoorPositions = {{-1.55f, 0, 30}, {1.55f, 0, 30}};
  levels[1].doorAmount = {5, 10};
  levels[1].lockAmount = {0, 0};
  levels[1].doorMoveBools = levels[1].questionMarkDoor = levels[1].closedDoor = {false, false};
  levels[1].pervaneDoor = levels[1].climberDoor = {false, false};
  levels[1].doorTypes = {DoorType::Amount, DoorType::Amount};
  Load();
  std::ostringstream out, err;
  // At 60 frames a second this allows each level one minute of play.
  app::SimOptions options{.levels = 3, .framesPerLevel = 60 * 60, .autoplay = true};
  ASSERT_EQ(app::PlayLevels(world, options, out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    auto json = nlohmann::json::parse(line);
    // Levels are counted from 1 and positions in the order from 0, so the first line reads level
    // 1, position 0.
    EXPECT_EQ(json["level"], n + 1);
    EXPECT_EQ(json["position"], n);
    EXPECT_EQ(json["result"], "won");
    EXPECT_GT(json["prints"].get<int>(), 10);
    // The second level's better gate adds 10 (and the hits on it more); the others add nothing.
    if (n == 1) {
      // The run starts with one diamond, so the gate of 10 gives at least 11. Taking the gate of 5
      // could fall short of that.
      EXPECT_GE(json["diamonds"], 11);
    } else {
      EXPECT_EQ(json["diamonds"], 1);
    }
    ++n;
  }
  // Without this count, empty output would skip the loop and pass.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(keys::Level.Get(prefs()), 4);  // the last level was left by its continue button too
  EXPECT_EQ(keys::LevelPref.Get(prefs()), 3);
}

TEST_F(RunObjectsTest, TheAutoplayerSteersByTheFingerTowardTheBetterGate) {
  levels = {StraightLevel(60)};
  levels[0].DoorPositions = {{-1.55f, 0, 30}, {1.55f, 0, 30}};
  levels[0].doorAmount = {5, 10};
  levels[0].lockAmount = {0, 0};
  levels[0].doorMoveBools = levels[0].questionMarkDoor = levels[0].closedDoor = {false, false};
  levels[0].pervaneDoor = levels[0].climberDoor = {false, false};
  levels[0].doorTypes = {DoorType::Amount, DoorType::Amount};
  Load();
  app::AutoPlayer player(true);
  // The loop ends just short of the gates at z 30, while the choice still stands. StartRun() is
  // not called, so the player must also get the vehicle moving. It acts before each step so that
  // the step sees its input.
  while (vehicle().position().z < 28) {
    player.BeforeFrame(world);
    Step();
  }
  EXPECT_FLOAT_EQ(player.targetX(), 1.55f);
  // The target is exact, but the vehicle only has to have arrived within 0.05 of it.
  EXPECT_NEAR(vehicle().position().x, 1.55f, 0.05f);
}

TEST_F(RunObjectsTest, ALevelThatTakesTooLongIsGivenUpAndLeftForTheNext) {
  levels = {StraightLevel(400)};
  Load();
  std::ostringstream out, err;
  // Two seconds of frames cannot cover a course of 400, and with autoplay off nothing steers, so
  // both levels run out of time.
  app::SimOptions options{.levels = 2, .framesPerLevel = 120, .autoplay = false};
  // Giving a level up is a normal result: the call still returns 0 and reports the failure in that
  // level's output line.
  ASSERT_EQ(app::PlayLevels(world, options, out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  int level = 1;
  while (std::getline(lines, line)) {
    auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["result"], "failed");
    EXPECT_EQ(json["level"], level++);  // the fail screen leads on
  }
  // The counter starts at 1 and rises once a line, so 3 means exactly two levels were reported.
  EXPECT_EQ(level, 3);
}

}  // namespace
}  // namespace facet::test
