// The runner driven by the finger, on the real vehicle and road.
#include <cmath>

#include "combat/InGamePropeller.h"
#include "combat/SingleDoorScript.h"
#include "content/CourseVolumes.h"
#include "platform/Tween.h"
#include "runner/CameraFollow.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// Drives the runner with a simulated finger and checks steering, lean, clamps, wind, knock-backs,
// zone speeds, the climb and the camera. Courses, levels and saved state come before Load, and
// StartRun gives the tap that begins the run. The first frame of a touch records where the drag
// begins, so each Drag follows a Touch and a Step. Where a test needs a place on the road it steps
// until the vehicle's z has passed it, and then reads the runner, the stack or the camera, which
// share that one vehicle.
class PlayerMovementTest : public RunFixture {};

TEST_F(PlayerMovementTest, NothingMovesUntilTheStartTapIsLifted) {
  Load();
  const Vec3 start = vehicle().position();
  StepSeconds(1);
  Touch(0.5f);
  Step();
  Drag(0.2f, 5);
  // The finger is still down here. Neither the second of waiting nor the drag may start the level
  // or move the vehicle.
  EXPECT_FALSE(gm().started);
  EXPECT_EQ(vehicle().position(), start);
  Release();
  Step();
  EXPECT_TRUE(gm().started);
}

TEST_F(PlayerMovementTest, ADragSteersByItsTravelAndTheVehicleLeansThenStraightens) {
  Load();
  StartRun();
  const float z0 = vehicle().position().z;
  Touch(0.5f);
  Step();  // the first frame of a touch only records
  EXPECT_FLOAT_EQ(vehicle().position().x, 0);
  Drag(0.1f, 5);
  // The distance dragged counts, not the number of frames it took: a tenth of the screen times the
  // sensitivity, spread over five frames.
  EXPECT_NEAR(runner().xPosition, 0.1f * content::kRunnerSensitivity, 1e-5f);
  // Where the drag put it, and a little further: a leaning vehicle drifts toward its lean.
  EXPECT_GE(vehicle().position().x, runner().xPosition);
  EXPECT_LT(vehicle().position().x, runner().xPosition + 0.1f);
  EXPECT_GT(Angle(vehicle().rotation(), Quat::Identity()), 1.0f);
  EXPECT_GT(vehicle().position().z, z0);
  Release();
  // Two seconds without a finger let the lean die out, and with it the sideways drift.
  StepSeconds(2);
  EXPECT_LT(Angle(vehicle().rotation(), Quat::Identity()), 0.01f);
  // The next touch goes on from where the last one left the vehicle.
  const float x1 = vehicle().position().x;
  // Makes sure the vehicle stands clearly off the centre; otherwise going on from x1 could not be
  // told from starting again at 0.
  EXPECT_GT(x1, 0.6f);
  // The finger comes down at 0.9 although it was lifted at 0.6. The gap must not steer; only the
  // -0.05 dragged afterwards does.
  Touch(0.9f);
  Step();
  Drag(-0.05f, 2);
  EXPECT_NEAR(runner().xPosition, x1 - 0.05f * content::kRunnerSensitivity, 1e-5f);
}

TEST_F(PlayerMovementTest, ATouchWithoutMotionLeavesXAndStraightens) {
  Load();
  StartRun();
  Touch(0.5f);
  Step();
  Drag(0.05f, 3);
  Release();
  StepSeconds(2);
  const float x = vehicle().position().x;
  // Far from where the last touch was lifted, so a vehicle that followed the finger's place rather
  // than its travel would move.
  Touch(0.2f);
  StepSeconds(0.5f);
  Release();
  StepSeconds(1);
  EXPECT_NEAR(vehicle().position().x, x, 1e-4f);
  EXPECT_LT(Angle(vehicle().rotation(), Quat::Identity()), 0.01f);
}

TEST_F(PlayerMovementTest, DraggingPastTheScreenEdgeStopsAtTheClamp) {
  Load();
  StartRun();
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    // For side 1 the finger goes from 0.1 to 0.9, for side -1 from 0.9 to 0.1. The second pass
    // begins at the right clamp, so it has to cross the whole road.
    Touch(0.5f - 0.4f * side);
    Step();
    Drag(0.8f * side, 4);
    EXPECT_FLOAT_EQ(runner().xPosition, content::kRunnerClamp * side);
    StepSeconds(1);  // held still: the vehicle straightens onto the clamp
    EXPECT_NEAR(vehicle().position().x, content::kRunnerClamp * side, 1e-3f);
    Release();
    Step();
  }
}

// A propeller on the left of the road whose wind reaches across all of it, pushing toward +x. (The
// propeller takes its lane, 2.4 above the road, and its direction when it starts.)
void AddWind(World& w, float z) {
  GameObject& propeller = w.CreateObject("Propeller");
  propeller.SetPosition({-1, 0, z});
  propeller.AddComponent<InGamePropeller>();
  GameObject& zone = w.CreateObject("PervaneZone", &propeller);
  zone.SetTag("PervaneZone");
  // The box is 2.4 high with its centre 1.2 below the propeller. Once the propeller is 2.4 above
  // the road, the wind fills the space from 0 to 2.4, where the vehicle drives.
  zone.AddComponent<BoxCollider>(Vec3{20, 2.4f, 6}, Vec3{0, -1.2f, 0}).SetTrigger(true);
}

TEST_F(PlayerMovementTest, APropellerPushesPastTheClampWithoutATouchAndWithinItWithOne) {
  course = [](World& w) { AddWind(w, 20); };
  Load();
  StartRun();
  Touch(0.1f);
  Step();
  Drag(0.89f, 3);  // to the right edge of the drag
  StepSeconds(1);
  Release();
  Step();
  // The vehicle has to stand on the clamp before the wind starts, so that whatever lies beyond it
  // below comes from the wind.
  ASSERT_NEAR(vehicle().position().x, content::kRunnerClamp, 1e-3f);
  while (!runner().onPervaneZone && vehicle().position().z < 30) Step();
  ASSERT_TRUE(runner().onPervaneZone);
  // 1 stands for a push toward +x, away from the propeller at x -1.
  EXPECT_EQ(runner().pervaneWay, 1);
  StepSeconds(0.3f);
  EXPECT_GT(vehicle().position().x, content::kRunnerClamp + 0.2f);
  // With a finger down the drift goes through the drag, which clamps it.
  Touch(0.5f);
  Step();
  // A finger that does not move is enough: its frames go through the clamped steering and bring
  // the vehicle back from outside.
  Drag(0.0f, 5);
  EXPECT_NEAR(vehicle().position().x, content::kRunnerClamp, 1e-3f);
}

TEST_F(PlayerMovementTest, TheKnockBackIsNotRestartedByAnObstacleMetDuringIt) {
  // The vehicle meets the first obstacle at about z 3; the knock-back carries it back through a
  // second one.
  course = [](World& w) {
    GameObject& block = w.CreateObject("Block");
    block.SetPosition({0, 0, 4});
    content::AddObstacle(block, {6, 2, 1}, {0, 1, 0});
    Volume(w, "Engel", {0, 1.5f, 2}, {6, 3, 0.6f});
  };
  Load();
  StartRun();
  // Updated before each step, so after the loop it holds the position from the frame before the
  // hit, which the knock-back is measured from.
  Vec3 hitAt = vehicle().position();
  while (!runner().jumping) {
    hitAt = vehicle().position();
    Step();
  }
  StepSeconds(0.2f);
  EXPECT_GT(vehicle().position().y, hitAt.y + 0.5f);
  while (runner().jumping) Step();
  // One knock-back is 3 long, here from about z 3 to about z 0, through the obstacle at z 2.
  // Starting over there would carry the vehicle further back and fail this.
  EXPECT_NEAR(vehicle().position().z, hitAt.z - 3, 1e-3f);
  EXPECT_NEAR(vehicle().position().y, hitAt.y, 1e-5f);
  // It runs on afterwards, and meets the first obstacle again.
  StepSeconds(0.1f);
  // Shows that the runner has control again: z is growing once more from where the knock-back
  // ended.
  EXPECT_GT(vehicle().position().z, hitAt.z - 3);
}

TEST_F(PlayerMovementTest, WinnerBeforeFinishDoesNothingAndAfterItWins) {
  // Leaves out the fixture's own finish, so that the three volumes below decide the order in which
  // the vehicle meets them.
  withFinish = false;
  course = [](World& w) {
    Volume(w, "Winner", {0, 1, 3}, {6, 2, 0.5f});
    Volume(w, "Finish", {0, 1, 6}, {6, 2, 0.5f});
    Volume(w, "Winner", {0, 1, 9}, {6, 2, 0.5f});
  };
  Load();
  StartRun();
  while (vehicle().position().z < 4.5f) Step();
  // The first Winner, at z 3, is behind the vehicle, and the level still runs because no Finish
  // has been passed.
  EXPECT_TRUE(gm().started);
  EXPECT_FALSE(runner().finishLinePassed);
  while (vehicle().position().z < 7.5f) Step();
  EXPECT_TRUE(runner().finishLinePassed);
  EXPECT_TRUE(gm().started);
  while (gm().started && vehicle().position().z < 12) Step();
  EXPECT_FALSE(gm().started);
  // The level ended at the second Winner, at z 9, and not because the loop ran out at 12.
  EXPECT_LT(vehicle().position().z, 10);
}

TEST_F(PlayerMovementTest, LeavingASlowOrFastZoneRestoresTheRunnerSpeedEvenInTheMiniGameProfile) {
  for (const char* tag : {"BackSpeeder", "SpeedUp"}) {
    SCOPED_TRACE(tag);
    course = [tag](World& w) {
      GameObject& zone = w.CreateObject("Zone");
      zone.SetPosition({0, 0, 4});
      if (std::string(tag) == "BackSpeeder") {
        content::AddSlowZone(zone, {6, 2, 2}, {0, 1, 0});
      } else {
        content::AddFastZone(zone, {6, 2, 2}, {0, 1, 0});
      }
    };
    Load();
    StartRun();
    // Puts the mini-game's values in before the zone is reached. Leaving the zone must still set
    // the runner's speed, not go back to the one from before.
    runner().SetMiniGameValues();
    const float inside =
        std::string(tag) == "BackSpeeder" ? runner().runnerSpeedSlow : runner().runnerSpeedFast;
    while (runner().forwardMovementSpeed != inside && vehicle().position().z < 6) Step();
    // The loop above also ends at z 6, so this is what shows that the zone was really felt.
    EXPECT_FLOAT_EQ(runner().forwardMovementSpeed, inside);
    while (vehicle().position().z < 7) Step();
    EXPECT_FLOAT_EQ(runner().forwardMovementSpeed, content::kRunnerSpeed);
  }
}

TEST_F(PlayerMovementTest, TheDrumSpinsFasterOnAMultiplierZoneAndSlowerOnAReverseZone) {
  Load();
  StartRun();
  GameObject& drum = *runner().rollerParent;
  // Measures the drum's turn as the angle between its rotations before and after a single step, in
  // degrees.
  auto turnOverOneFrame = [&] {
    Quat before = drum.localRotation();
    Step();
    return Angle(before, drum.localRotation());
  };
  const float plain = turnOverOneFrame();
  // The roll speed is in degrees per second, so one frame turns a sixtieth of it.
  EXPECT_NEAR(plain, content::kRollSpeed / 60, 0.05f);
  stack().multiplierZone = 0;  // keep the rays from resetting the flags set by hand
  stack().multiplying = true;
  EXPECT_NEAR(turnOverOneFrame(), plain * 3, 0.1f);
  stack().multiplying = false;
  stack().reverseMultiplying = true;
  EXPECT_NEAR(turnOverOneFrame(), plain / 3, 0.05f);
  stack().reverseMultiplying = false;
  stack().multiplyRewarding = true;
  // Set after Load and felt in the very next frame: the reward's factor is looked up during the
  // run.
  SetRemote(R"({"Multiplier_Speed_Multiplier": 2})");
  EXPECT_NEAR(turnOverOneFrame(), plain * 2, 0.1f);
}

TEST_F(PlayerMovementTest, ADoubleShotDuringTheMiniGameOpensTheSecondRollerWhenItEnds) {
  Load();
  StartRun();
  runner().SetMiniGameValues();
  // During the mini-game the request is only remembered in openAfterMiniGame; the roller stays
  // hidden.
  runner().OpenSeconRoller();
  Step();
  EXPECT_FALSE(runner().secondRoller->activeSelf());
  EXPECT_TRUE(runner().openAfterMiniGame);
  runner().SetRunnerGameValues();
  // The remembered opening happens in a frame after the runner's values are back, so one step is
  // needed before looking.
  Step();
  EXPECT_TRUE(runner().doubleRoller);
  EXPECT_TRUE(runner().secondRoller->activeSelf());
  EXPECT_FLOAT_EQ(runner().forwardMovementSpeed, content::kRunnerSpeed);
}

TEST_F(PlayerMovementTest, TheDKeyOpensTheSecondRollerWhichMirrorsTheStack) {
  Load();
  stack().AddDiamond(20, nullptr, false);
  world.input().QueueKeyDown(Key::D);
  Step(2);
  ASSERT_TRUE(runner().doubleRoller);
  PlayerController& second = *stack().secondRoller;
  // The second roller opens with the count the stack already has, 1 + 20 = 21, which takes two
  // rollers of 16.
  EXPECT_EQ(second.currentDiamondAmountInside, 21);
  EXPECT_EQ(second.currentWidth, 2);
  stack().AddDiamond(-10, nullptr, false);
  // No step in between: the change to the stack reaches the second roller within the same call, 21
  // - 10 = 11.
  EXPECT_EQ(second.currentDiamondAmountInside, 11);
}

TEST_F(PlayerMovementTest, AfterAClimbTheVehicleFallsBackAndFinalPrintsGoBackToTheirHeight) {
  // A ramp surface 0.4 high, 6 long, entered at z 3.
  course = [](World& w) {
    Volume(w, "IncreaseEnter", {0, 1, 4}, {6, 2, 0.3f});
    // The surface is the top of the box: 0.3 plus half of 0.2 gives 0.4. It lies on its own layer,
    // apart from the trigger before it.
    Volume(w, "Ramp", {0, 0.3f, 6.5f}, {6.4f, 0.2f, 6}, layers::kIncrease);
  };
  Load();
  StartRun();
  while (vehicle().position().z < 8) Step();
  EXPECT_TRUE(runner().increasing);
  // The vehicle rides its usual height above the surface, so the ramp's 0.4 is added to it.
  EXPECT_NEAR(vehicle().position().y, 0.4f + 0.6262138f, 0.1f);
  EXPECT_NEAR(runner().putY, 0.4f - stack().difXStart + 0.1f, 1e-4f);
  while (runner().increasing) Step();
  // fallSpeed serves as a duration in seconds here; the extra 0.05 s gives the fall three more
  // frames to finish.
  StepSeconds(runner().fallSpeed + 0.05f);
  EXPECT_NEAR(vehicle().position().y, runner().startY, 1e-4f);
  EXPECT_FLOAT_EQ(runner().putY, gm().objYPos);
}

TEST_F(PlayerMovementTest, TheCameraFollowsAndGlidesToTheFinishViewOnceEvenWhenAskedTwice) {
  Load();
  CameraFollow& follow = *world.mainCamera()->GetComponent<CameraFollow>();
  // Views 0 and 2 are read below, so the test stops if the list has another size.
  ASSERT_EQ(follow._camValues.size(), 3u);
  StartRun();
  StepSeconds(1);
  // The offset is the vehicle's position minus the camera's, in that order.
  EXPECT_NEAR(Distance(vehicle().position() - follow.gameObject().position(), follow._camValues[0].Offset), 0,
              1e-3f);
  follow.SetValues(2);
  follow.SetValues(2);
  StepSeconds(0.55f);
  // Set by hand halfway through the test, so that the call for view 0 on the next line has to be
  // ignored.
  runner().finishLinePassed = true;
  follow.SetValues(0);  // after the finish only the finish view
  StepSeconds(0.55f);
  EXPECT_NEAR(Distance(follow.offset, follow._camValues[2].Offset), 0, 1e-3f);
  EXPECT_LT(Angle(follow.gameObject().rotation(), Quat::Euler(follow._camValues[2].Angle)), 0.1f);
}

TEST_F(PlayerMovementTest, PropellerGroundHalvesTheForwardSpeed) {
  // A propeller on the left: its ground lies along the left side of the road, 6 long at z 30.
  course = [](World& w) { w.Spawn(content::PropellerTemplate(), {-3, 2.4f, 30}); };
  Load();
  StartRun();
  Touch(0.5f);
  Step();
  // Asks for far more than the road allows; the clamp leaves the vehicle at the left, over the
  // ground that the propeller affects.
  Drag(-0.9f, 10);
  Release();
  Step();
  // Speed from distance: the z covered over some frames, times 60 frames a second, divided by
  // their number.
  auto speedOver = [&](int frames) {
    const float from = vehicle().position().z;
    Step(frames);
    return (vehicle().position().z - from) * 60 / static_cast<float>(frames);
  };
  while (vehicle().position().z < 20) Step();
  // Taken at z 20, before the propeller's ground begins at about 27, as the full speed to compare
  // with.
  EXPECT_NEAR(speedOver(10), content::kRunnerSpeed, 0.05f);
  while (!runner().onPervane && vehicle().position().z < 32) Step();
  ASSERT_TRUE(runner().onPervane);
  EXPECT_NEAR(speedOver(10), content::kRunnerSpeed / 2, 0.05f);
}

TEST_F(PlayerMovementTest, TheCameraStaysWithinItsXBoundsWhileTheVehicleGoesWider) {
  Load();
  const CameraFollow& follow = *world.mainCamera()->GetComponent<CameraFollow>();
  ASSERT_TRUE(follow.clamped);
  ASSERT_LT(follow.clamp.y, content::kRunnerClamp);
  StartRun();
  for (const float edge : {0.9f, -0.9f}) {
    SCOPED_TRACE(edge);
    Touch(0.5f);
    Step();
    Drag(edge, 10);
    StepSeconds(0.3f);
    Release();
    Step();
    const float x = vehicle().position().x;
    // The vehicle is well outside the camera's bounds, so the camera must be held back by them and
    // not merely be close to the vehicle.
    EXPECT_GT(std::fabs(x), follow.clamp.y + 0.5f);
    // The bounds are kept as a pair: clamp.x is the left limit and clamp.y the right one, both of
    // them x positions.
    EXPECT_FLOAT_EQ(follow.gameObject().position().x, x > 0 ? follow.clamp.y : follow.clamp.x);
  }
}

TEST_F(PlayerMovementTest, TheDoubleShotRaisesEveryGatesLockOnce) {
  SetRemote(R"({"double_shot_increase_multiplier_door": 2})");
  LevelData level = StraightLevel(90);
  level.DoorPositions = {{0, 0, 60}};
  level.doorAmount = {5};
  level.lockAmount = {10};
  level.doorMoveBools = level.questionMarkDoor = level.closedDoor = {false};
  level.pervaneDoor = level.climberDoor = {false};
  level.doorTypes = {DoorType::Amount};
  levels = {level};
  course = [](World& w) { Volume(w, "DoubleShootDoor", {0, 1, 10}, {6.4f, 2, 0.4f}); };
  Load();
  const SingleDoorScript& gate = *world.Find<SingleDoorScript>();
  const float lock = gate.lockPower;
  // A lock of 0 would stay 0 when doubled, and the comparison below would pass without showing
  // anything.
  ASSERT_GT(lock, 0);
  StartRun();
  while (vehicle().position().z < 20) Step();
  ASSERT_TRUE(runner().doubleRoller);
  // Read at about z 20, after the double-shoot gate at 10 and long before the locked gate at 60,
  // so nothing but the opening has changed the lock.
  EXPECT_FLOAT_EQ(gate.lockPower, 2 * lock);
  runner().OpenSeconRoller();  // a second opening raises nothing more
  EXPECT_FLOAT_EQ(gate.lockPower, 2 * lock);
}

}  // namespace
}  // namespace facet::test
