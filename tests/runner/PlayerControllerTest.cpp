// The stack on the real vehicle: counts, rollers, the ground rays and the vehicle's pick-ups.
#include <algorithm>
#include <string>
#include <vector>

#include "combat/SingleDoorScript.h"
#include "finish/SingleVaril.h"
#include "level/Keys.h"
#include "platform/Tween.h"
#include "runner/Doubler.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// Loads a level through RunFixture and checks what the stack shows, stores and senses: diamonds
// and rollers, zones under the vehicle, timed rewards, finish barrels, the mini-game and the
// second roller. Saved values, remote values and the course are put in place before Load, so that
// the scene starts from them; StartRun then sets the vehicle going. Tests about the road step
// frames until the vehicle has passed a given z. The rest call the stack directly and step where a
// tween has to play out before the result can be read.
class PlayerControllerTest : public RunFixture {};

TEST_F(PlayerControllerTest, CountsStayWithinTheSlotsAndEachStartedGroupOf16ShowsARoller) {
  Load();
  const int slots = stack().slotCount();
  ASSERT_EQ(slots, content::kRollerCount * content::kDiamondsPerRoller);
  struct Case {
    int from, add, count, width;
  };
  // The width is the count divided by 16, rounded up: 16 fits one roller, 17 needs two, 33 needs
  // three. The count is held at both ends: 3 - 5 would be -2 but stays at 1, and 10 + 100 stops at
  // the slot count.
  const Case cases[] = {
      {1, 15, 16, 1}, {16, 1, 17, 2}, {17, 16, 33, 3}, {3, -5, 1, 1}, {1, 0, 1, 1}, {10, 100, slots, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " + " << c.add);
    // Brings the stack to the case's start from wherever the last case left it: after the case
    // that ends at 33, a start of 3 means adding -30.
    stack().AddDiamond(c.from - stack().currentDiamondAmountInside, nullptr, false);
    StepSeconds(0.3f);
    stack().AddDiamond(c.add, nullptr, false);
    // Long enough for a shrink to end. A hidden diamond stays active until then and would still be
    // counted as shown.
    StepSeconds(0.3f);
    EXPECT_EQ(stack().currentDiamondAmountInside, c.count);
    EXPECT_EQ(ShownDiamonds(), c.count);
    EXPECT_EQ(stack().currentWidth, c.width);
    for (int k = 0; k < content::kRollerCount; ++k) {
      EXPECT_EQ(stack().rollersInside[static_cast<std::size_t>(k)]->activeSelf(), k < c.width)
          << "roller " << k;
    }
    // The width counts from 1 and the table of head positions from 0, hence the -1.
    EXPECT_FLOAT_EQ(stack().rollerHead->localPosition().z,
                    stack().rollerHeadPositionZ[static_cast<std::size_t>(c.width - 1)]);
  }
}

TEST_F(PlayerControllerTest, TheStackStartsWithTheSavedExtraDiamondsAndPower) {
  // The saved number is an extra on top of the one diamond a stack has anyway, so 4 gives 5.
  keys::StartDiamondAmount.Set(prefs(), 4);
  Load();
  EXPECT_EQ(stack().currentDiamondAmountInside, 5);
  EXPECT_FLOAT_EQ(stack().power, 1.0f);
  EXPECT_FLOAT_EQ(keys::Power.Get(prefs()), 1.0f);  // a stored 0 becomes 1
  stack().PowerUpgrader(5);
  EXPECT_FLOAT_EQ(stack().power, 1.0f + 5 * stack().powerUpgradeAmounter);
  // The upgrade acts on the running stack and on the saved number together: 5 becomes 6 on screen
  // and 4 becomes 5 in the preferences.
  stack().CountUpgradeFromUI();
  EXPECT_EQ(stack().currentDiamondAmountInside, 6);
  EXPECT_EQ(keys::StartDiamondAmount.Get(prefs()), 5);
  // Goes up from the saved 1.0, not from the stack's raised power: both end at 1.1, so what
  // PowerUpgrader(5) added is not carried into the saved value.
  stack().PowerUpgradeFromUI();
  EXPECT_FLOAT_EQ(keys::Power.Get(prefs()), 1.1f);
  EXPECT_FLOAT_EQ(stack().power, 1.1f);
}

TEST_F(PlayerControllerTest, AddingZeroRelaysWithoutPoppingFullDiamonds) {
  Load();
  stack().AddDiamond(4, nullptr, false);
  StepSeconds(0.5f);
  stack().AddDiamond(0, nullptr, false);
  // One diamond at the start plus four makes five. No frame has run since the zero was added, so a
  // pop started by that call would still be tweening here.
  for (int i = 0; i < 5; ++i) {
    const GameObject& d = *stack().diamondsInside[static_cast<std::size_t>(i)];
    EXPECT_FALSE(world.tweens().IsTweening(d)) << i;
    EXPECT_EQ(d.localScale(), Vec3::One() * PlayerController::kDiamondScale) << i;
  }
}

TEST_F(PlayerControllerTest, ADiamondShownAgainBeforeItsShrinkEndsStaysShown) {
  Load();
  stack().AddDiamond(2, nullptr, false);
  StepSeconds(0.5f);
  // Three diamonds are in the stack now, so index 2 is the last one, the one that -1 hides and +1
  // brings back.
  GameObject& third = *stack().diamondsInside[2];
  stack().AddDiamond(-1, nullptr, false);
  StepSeconds(0.1f);
  EXPECT_TRUE(third.activeSelf());
  EXPECT_LT(third.localScale().x, PlayerController::kDiamondScale);
  stack().AddDiamond(1, nullptr, false);
  // Waits well past the time the interrupted shrink would have ended, so a leftover end of that
  // shrink would show up as a hidden diamond.
  StepSeconds(0.5f);
  EXPECT_TRUE(third.activeSelf());
  EXPECT_EQ(third.localScale(), Vec3::One() * PlayerController::kDiamondScale);
  // And one hidden for good goes away once its shrink ends.
  stack().AddDiamond(-1, nullptr, false);
  StepSeconds(0.25f);
  EXPECT_FALSE(third.activeSelf());
}

// Down the middle of a pair of Count gates the vehicle takes both in one frame: the first hides
// diamonds that the second shows again before their shrink has begun.
TEST_F(PlayerControllerTest, AGatePairTakenInOneFrameLeavesEveryCountedDiamondShown) {
  // Mirrors the pair so that the loss stands once on each side; the result must not depend on
  // which side it is.
  for (const float lossSide : {-1.55f, 1.55f}) {
    SCOPED_TRACE(testing::Message() << "the loss at x " << lossSide);
    LevelData level = StraightLevel(80);
    level.DoorPositions = {{lossSide, 0, 30}, {-lossSide, 0, 30}};
    level.doorAmount = {-40, 20};
    level.lockAmount = {0, 0};
    level.doorMoveBools = level.questionMarkDoor = level.closedDoor = {false, false};
    level.pervaneDoor = level.climberDoor = {false, false};
    level.doorTypes = {DoorType::Amount, DoorType::Amount};
    levels = {level};
    // Starts with 46 diamonds, so the loss of 40 hides many of them and the gain of 20 has hidden
    // ones to show again.
    keys::StartDiamondAmount.Set(prefs(), 45);
    Load();
    StartRun();
    while (vehicle().position().z < 40) Step();
    StepSeconds(0.5f);
    // Both gates must have been taken, or the count below would say nothing about a pair.
    for (const SingleDoorScript* door : world.FindAll<SingleDoorScript>()) EXPECT_TRUE(door->closed);
    const int count = stack().currentDiamondAmountInside;
    int shown = 0;
    for (const Ref<GameObject>& d : stack().diamondsInside) {
      shown += d->activeInHierarchy() ? 1 : 0;
      // The diamond's own flag and its object's state are kept separately and must agree once the
      // tweens are over.
      EXPECT_EQ(d->GetComponent<SingleDiamond>()->active, d->activeSelf()) << d->name();
    }
    EXPECT_EQ(shown, count);
  }
}

TEST_F(PlayerControllerTest, TheGroundRaysSetTheNoPressMultiplierAndDoublerFlags) {
  // Zones in a row along the road, each 4 long.
  course = [](World& w) {
    GameObject& noPress = w.Spawn(content::BasilamazTemplate(), {0, 0, 4});
    noPress.SetLocalScale({6.4f, 1, 4});
    GameObject& multiplier = w.Spawn(content::MultiplierTemplate(), {0, 0, 8});
    multiplier.SetLocalScale({6.4f, 1, 4});
    GameObject& reverse = w.Spawn(content::ReverseMultiplierTemplate(), {0, 0, 12});
    reverse.SetLocalScale({6.4f, 1, 4});
    w.Spawn(content::DoublerTemplate(), {0, 0, 18});
  };
  Load();
  StartRun();
  auto runTo = [&](float z) {
    while (vehicle().position().z < z) Step();
  };
  runTo(4);
  EXPECT_TRUE(stack().cantPress);
  EXPECT_FALSE(stack().multiplying);
  runTo(8);
  EXPECT_FALSE(stack().cantPress);
  EXPECT_TRUE(stack().multiplying);
  EXPECT_FALSE(stack().reverseMultiplying);
  runTo(12);  // straight from a multiplier onto a reverse zone: both flags stand
  EXPECT_TRUE(stack().multiplying);
  EXPECT_TRUE(stack().reverseMultiplying);
  // Past the reverse zone, which ends at 12 + 2 = 14, and still short of the doubler at 18, so no
  // flag may be left standing.
  runTo(15.5f);
  EXPECT_FALSE(stack().multiplying);
  EXPECT_FALSE(stack().reverseMultiplying);
  EXPECT_FALSE(stack().doubling);
  runTo(18);
  EXPECT_TRUE(stack().doubling);
  // Stops the test here if no doubler was found, since the next line reads through the pointer.
  ASSERT_NE(stack().db, nullptr);
  EXPECT_NEAR(stack().db->gameObject().position().z, 18, 1e-4f);
  runTo(21);
  EXPECT_FALSE(stack().doubling);
  EXPECT_EQ(stack().db, nullptr);
}

TEST_F(PlayerControllerTest, TheRewardFastSpinEndsAtTheFirstTimersExpiry) {
  course = [](World& w) {
    Volume(w, "InGameVarilReward", {0, 1, 3}, {1, 1, 1});
    Volume(w, "InGameVarilReward", {0, 1, 21}, {1, 1, 1});  // about 2 s later
  };
  SetRemote(R"({"InGameVarilTime": 5})");
  Load();
  StartRun();
  while (!stack().multiplyRewarding) Step();
  // The clock is read in the frame the reward begins, so the length measured below starts at the
  // first pick-up.
  const double first = world.time().time;
  EXPECT_TRUE(stack().inGameRwParticle->activeSelf());
  while (vehicle().position().z < 22) Step();
  // The second pick-up at z 21 is behind the vehicle and the first timer is still running.
  EXPECT_TRUE(stack().multiplyRewarding);
  while (stack().multiplyRewarding) Step();
  // Five seconds from the first pick-up. Had the second one, about 2 s later, extended the reward,
  // this would be near 7.
  EXPECT_NEAR(world.time().time - first, 5.0, 0.05);
  EXPECT_FALSE(stack().inGameRwParticle->activeSelf());
}

TEST_F(PlayerControllerTest, MoneyIsCountedAndTheDoubleShootGateOpensTheSecondRoller) {
  course = [](World& w) {
    Volume(w, "Money", {0, 1, 3}, {1, 1, 1});
    Volume(w, "DoubleShootDoor", {0, 1, 6}, {6.4f, 2, 0.4f});
  };
  Load();
  StartRun();
  while (vehicle().position().z < 7) Step();
  EXPECT_EQ(gm().moneyGainedInLevel, 20);
  // Taking the money switches its collider off, so the same piece cannot be counted again.
  EXPECT_FALSE(world.FindByName("Money")->GetComponent<Collider>()->enabled());
  EXPECT_TRUE(runner().doubleRoller);
  EXPECT_TRUE(runner().secondRoller->activeSelf());
  EXPECT_FALSE(world.FindByName("DoubleShootDoor")->GetComponent<Collider>()->enabled());
}

// Touching a standing finish barrel ends the level there: every barrel line hears the place
// reached (the end-score event, the best score), and only then is the level won.
TEST_F(PlayerControllerTest, TouchingAStandingFinishBarrelScoresEveryLineThenWins) {
  finishZ = 40;
  roadLength = 100;
  course = [](World& w) { w.Spawn(content::FinishTemplate(), {0, 0, 400}); };  // a second line
  Load();
  StartRun();
  // Gives up after 1800 steps, 30 s of play, so a level that does not end fails the assertion
  // below instead of hanging.
  for (int guard = 0; guard < 60 * 30 && gm().started; ++guard) Step();
  ASSERT_FALSE(gm().started);
  std::vector<std::string> names;
  for (const AnalyticsEvent& e : world.services().analyticsEvents->events()) names.push_back(e.name);
  // Splits the events, which are in the order they were sent, at the win: the scores must lie
  // before this point and none after it.
  const auto won = std::find(names.begin(), names.end(), "LevelCompleted");
  ASSERT_NE(won, names.end());
  EXPECT_EQ(std::count(won, names.end(), "LevelCompleted"), 1);
  // The touched barrel takes no more touches, and its place is the level's end score.
  int place = -1, closed = 0;
  float barrelZ = 0;
  for (const SingleVaril* barrel : world.FindAll<SingleVaril>()) {
    // A switched-off collider marks the barrel that was touched; the count of such barrels is
    // checked to be one.
    if (barrel->gameObject().CompareTag("FinalVaril") && !barrel->GetComponent<Collider>()->enabled()) {
      place = barrel->zNumber;
      barrelZ = barrel->gameObject().position().z;
      ++closed;
    }
  }
  ASSERT_GE(place, 0);
  EXPECT_LT(vehicle().position().z, barrelZ) << "the level ends at the barrel";
  EXPECT_EQ(keys::HighScore.Get(prefs()), place);  // barrel 0 is stored as it was: 0
  const std::string reached = "level_end_gate_reached" + std::to_string(place);
  EXPECT_EQ(std::count(names.begin(), won, reached), 2) << "one per line, before the win";
  EXPECT_EQ(std::count(won, names.end(), reached), 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(PlayerControllerTest, TheMiniGameSwapsTheVehiclesPartsAndItsViewAndBack) {
  Load();
  StartRun();
  stack().MiniGameEntered(0, nullptr);
  EXPECT_TRUE(runner().onMiniGame);
  EXPECT_FALSE(stack().mainObject->activeSelf());
  EXPECT_TRUE(stack().miniGameObjects->activeSelf());
  EXPECT_FALSE(stack().leftHand->activeSelf());
  stack().MiniGameFinished();
  EXPECT_FALSE(runner().onMiniGame);
  EXPECT_TRUE(stack().mainObject->activeSelf());
  EXPECT_FALSE(stack().miniGameObjects->activeSelf());
  EXPECT_TRUE(stack().leftHand->activeSelf());
}

TEST_F(PlayerControllerTest, FinishRaysAreCastOnlyWhileTheLevelRunsAndFromBothRollers) {
  Load();
  CaptureLog();
  stack().FinalShooter();
  EXPECT_EQ(LogCount("FinlShotCalled"), 0);
  StartRun();
  // With the second roller open, one call to FinalShooter logs once for each roller, which is why
  // two are expected.
  runner().OpenSeconRoller();
  stack().FinalShooter();
  EXPECT_EQ(LogCount("FinlShotCalled"), 2);
}

TEST_F(PlayerControllerTest, TheHandOfTheSavedNumberIsShown) {
  keys::CurrentHandNumber.Set(prefs(), 3);
  Load();
  for (std::size_t i = 0; i < stack().handsInside.size(); ++i) {
    EXPECT_EQ(stack().handsInside[i]->activeSelf(), i == 3) << i;
  }
}

TEST_F(PlayerControllerTest, ARollerThatOpensShowsOnlyTheStacksDiamondsFromItsFirstFrame) {
  Load();
  StartRun();
  stack().AddDiamond(6, nullptr, false);
  StepSeconds(0.5f);
  ASSERT_NE(stack().secondRoller.get(), nullptr);
  PlayerController& second = *stack().secondRoller.get();
  // Counts what can be seen: a diamond may be active and still have a scale of 0, and that one is
  // not drawn.
  auto drawn = [&] {
    int n = 0;
    for (const Ref<GameObject>& d : second.diamondsInside) {
      n += d->activeInHierarchy() && d->localScale().x > 0 ? 1 : 0;
    }
    return n;
  };
  runner().OpenSeconRoller();
  for (int frame = 0; frame < 3; ++frame) {
    // Checked before the step, so frame 0 is the state right after opening. The limit is 1 + 6 =
    // 7; fewer may show while they grow.
    EXPECT_LE(drawn(), stack().currentDiamondAmountInside) << "frame " << frame;
    Step();
  }
  StepSeconds(0.5f);
  EXPECT_EQ(drawn(), stack().currentDiamondAmountInside);
}

}  // namespace
}  // namespace facet::test
