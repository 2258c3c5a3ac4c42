// The game flow of a level, driven through its screens.
#include "level/Keys.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// Drives a level's GameManager as a player would, on RunFixture's helpers. A test first writes the
// save or the remote settings, because Load builds the scene from them, then calls StartRun and
// ends the run. The end screens come on timers, so time has to be stepped before they are checked.
// Results are read from the saved keys, the recorded analytics events, the advertisement count and
// the scene's own objects.
class GameManagerTest : public RunFixture {
 protected:
  AdService& ads = *world.services().ads;

  // Interstitials close by themselves once their wait is over.
  void SetUp() override { ads.settings().closeWhenDone = true; }
  // Counts over the whole recorded list, so an expected 1 proves both that the event was sent and
  // that it was not sent twice.
  int Events(std::string_view name) {
    int n = 0;
    for (const AnalyticsEvent& e : world.services().analyticsEvents->events()) n += e.name == name ? 1 : 0;
    return n;
  }
  // Needs a started run, since WinGame does nothing before one. The 1.3 s cover the second's wait
  // before the win screen and the time it takes to grow to full size.
  void Win() {
    gm().WinGame();
    StepSeconds(1.3f);
  }
};

TEST_F(GameManagerTest, TheFirstRunIsLevelOneAndSaysSo) {
  Load();
  EXPECT_EQ(keys::Level.Get(prefs()), 1);
  EXPECT_EQ(gm().levelText->text, "Level 1");
  EXPECT_EQ(keys::RewWatched.Get(prefs()), 0);
  EXPECT_FALSE(gm().inGameCanvas->activeSelf());
  EXPECT_EQ(gm().bonusMultiplier, 1);
  // A level number below 0 (a damaged or hand-edited save) starts again from level 1, where it
  // read "Level -5" and counted up to 0, which the next level took for a fresh save.
  LogCapture log(LogLevel::Warning);
  // Written under the raw key name to plant the bad value directly. Reading the same name back
  // after Load shows that the repaired 1 was saved, not just displayed.
  prefs().SetInt("Level", -5);
  Load();
  EXPECT_EQ(prefs().GetInt("Level"), 1);
  EXPECT_EQ(gm().levelText->text, "Level 1");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(GameManagerTest, TheStartTapStartsTheRunAndTheDiamonds) {
  Load();
  EXPECT_FALSE(stack().diamondsInside[0]->GetComponent<SingleDiamond>()->gameStarted);
  StartRun();
  EXPECT_FALSE(gm().startCanvas->activeSelf());
  EXPECT_TRUE(stack().diamondsInside[0]->GetComponent<SingleDiamond>()->gameStarted);
  EXPECT_EQ(Events("LevelStarted"), 1);
}

// "Quit" is there only while there is a run to give up: on the start screen a press on it went
// through to the tap-anywhere start and began the run.
TEST_F(GameManagerTest, TheHeadsUpQuitShowsOnlyWhileTheRunIsOn) {
  for (const bool win : {true, false}) {
    SCOPED_TRACE(win ? "won" : "given up");
    Load();
    // Looked up again on each pass because Load builds a new scene. The button is hidden on the
    // start screen, so a search of active objects alone would miss it.
    const GameObject& quit = *world.FindByName(content::kGiveUpButton, /*includeInactive=*/true);
    EXPECT_FALSE(quit.activeInHierarchy());
    StartRun();
    EXPECT_TRUE(quit.activeInHierarchy());
    if (win) {
      gm().WinGame();
    } else {
      Tap(quit);
      EXPECT_TRUE(gm().failed());
    }
    // After the win no time has been stepped, so the button must go at once and not wait for the
    // win screen a second later.
    EXPECT_FALSE(quit.activeInHierarchy());
  }
}

// The first call that ends a run decides it: the second WinGame and the FailGame after it change
// nothing, which the single event and the hidden fail screen show.
TEST_F(GameManagerTest, WinningAndFailingActOnceAndNotAfterEachOther) {
  Load();
  gm().WinGame();  // before the start: nothing
  EXPECT_EQ(Events("LevelCompleted"), 0);
  StartRun();
  gm().WinGame();
  gm().WinGame();
  gm().FailGame();
  EXPECT_FALSE(gm().started);
  StepSeconds(0.9f);
  EXPECT_FALSE(gm().winCanvas->activeSelf());  // the screen waits a second
  // Brings the total to 1.3 s, past the one-second wait and long enough for the canvas to reach
  // scale 1.
  StepSeconds(0.4f);
  EXPECT_TRUE(gm().winCanvas->activeSelf());
  EXPECT_FLOAT_EQ(gm().winCanvas->localScale().x, 1);
  EXPECT_FALSE(gm().failCanvas->activeSelf());
  EXPECT_EQ(Events("LevelCompleted"), 1);
  // The effect is found by position, as the camera's first child, so putting another child before
  // it would break this lookup.
  auto* confetti = world.mainCamera()->gameObject().child(0)->GetComponent<ParticleEffect>();
  EXPECT_TRUE(confetti->isPlaying());
}

TEST_F(GameManagerTest, TheFailScreenLeadsToTheNextLevel) {
  Load();
  StartRun();
  gm().FailGame();
  // The reverse order of the test above: once failed, a run can't be won, so no completion is
  // reported.
  gm().WinGame();
  StepSeconds(1.3f);
  EXPECT_TRUE(gm().failCanvas->activeSelf());
  EXPECT_FALSE(gm().winCanvas->activeSelf());
  EXPECT_EQ(Events("LevelCompleted"), 0);
  // A Ref goes empty when its object is destroyed, which proves that the scene was really loaded
  // again. From then on gm() gives the new manager.
  const Ref<GameManager> old(&gm());
  Tap(*gm().failCanvas->FindChild(content::kFailNextButton));
  EXPECT_FALSE(old);
  EXPECT_EQ(keys::Level.Get(prefs()), 2);
  EXPECT_FALSE(gm().started);
}

TEST_F(GameManagerTest, InterstitialsFollowTheRemoteRule) {
  struct Case {
    int interBefore, level, rewWatched;
    int atWin, atAdvance;
  };
  // "InterBefore" 1 shows the interstitial at the win, 0 at the advance and 2 at neither. Level 2
  // equals "InterFirstLevel" and still shows none; level 3 is the first that does. A watched
  // multiplier advertisement cancels only the one at the advance: {0, 3, 0} gives one there, {0,
  // 3, 1} none.
  const Case cases[] = {
      {0, 2, 0, 0, 0}, {0, 3, 0, 0, 1}, {0, 3, 1, 0, 0}, {1, 2, 0, 0, 0},
      {1, 3, 0, 1, 0}, {1, 3, 1, 1, 0}, {2, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "InterBefore " << c.interBefore << ", level " << c.level
                                    << ", watched " << c.rewWatched);
    SetRemote(R"({"InterFirstLevel": 2, "InterBefore": )" + std::to_string(c.interBefore) + "}");
    keys::Level.Set(prefs(), c.level);
    Load();
    // The count runs on from case to case, so each case measures from its own start.
    const std::size_t before = ads.shownCount();
    StartRun();
    Win();
    EXPECT_EQ(ads.shownCount() - before, static_cast<std::size_t>(c.atWin));
    StepSeconds(ads.settings().interstitialSeconds);  // the interstitial lies over the win screen
    keys::RewWatched.Set(prefs(), c.rewWatched);      // as a completed multiplier advertisement does
    Tap(gm().nextButton->gameObject());
    StepSeconds(2.3f);  // the payout, then the advance
    EXPECT_EQ(ads.shownCount() - before, static_cast<std::size_t>(c.atWin + c.atAdvance));
    EXPECT_EQ(keys::Level.Get(prefs()), c.level + 1);
    // Lets an interstitial shown at the advance close before the next case loads, so that it
    // doesn't lie over that run.
    StepSeconds(ads.settings().interstitialSeconds);
  }
}

TEST_F(GameManagerTest, ContinuingAdvancesOnceThroughTheLevelChoice) {
  levels = {StraightLevel(40), StraightLevel(40), StraightLevel(40), StraightLevel(40), StraightLevel(40)};
  Load();
  StartRun();
  Win();
  const Ref<UiButton> next = gm().nextButton;
  next->onClick();
  // The button is switched off within the press itself, before the payout begins, so a second
  // press can't advance twice.
  EXPECT_FALSE(next->interactable);
  StepSeconds(2.3f);  // the payout, then the advance
  EXPECT_FALSE(next) << "the level scene was loaded again";
  EXPECT_EQ(keys::Level.Get(prefs()), 2);
  // "Level" counts from 1 and "LevelPref" from 0, so the second level is 2 in one and 1 in the
  // other. The position built must agree with "LevelPref".
  EXPECT_EQ(keys::LevelPref.Get(prefs()), 1);
  EXPECT_EQ(LevelInitilazier::instance->builtPosition(), 1);
  EXPECT_EQ(gm().levelText->text, "Level 2");
}

TEST_F(GameManagerTest, TheStoreReviewIsAskedOnceFromTheRateUsLevel) {
  BuiltInStoreReview& review = *world.services().storeReviewCalls;
  Load();
  StepSeconds(0.2f);
  EXPECT_EQ(review.requests(), 0);  // level 1, below "RateUsLevel" 2
  keys::Level.Set(prefs(), 2);
  Load();
  // The mark is already saved when Load returns, without waiting for the review's outcome. With it
  // set, level 3 below asks for nothing more.
  EXPECT_EQ(keys::RateAsked.Get(prefs()), 1);
  StepSeconds(0.2f);
  EXPECT_EQ(review.requests(), 1);
  EXPECT_EQ(review.launches(), 1);
  EXPECT_FALSE(gm().reviewInProgress());
  keys::Level.Set(prefs(), 3);
  Load();
  StepSeconds(0.2f);
  EXPECT_EQ(review.requests(), 1);
}

TEST_F(GameManagerTest, AFailedReviewRequestIsNotLaunchedNorAskedAgain) {
  BuiltInStoreReview& review = *world.services().storeReviewCalls;
  review.SetRequestsFail(true);
  keys::Level.Set(prefs(), 2);
  Load();
  StepSeconds(0.2f);
  EXPECT_EQ(review.requests(), 1);
  EXPECT_EQ(review.launches(), 0);
  // Same level and same save as before, so only the stored mark can hold back a second request.
  Load();
  StepSeconds(0.2f);
  EXPECT_EQ(review.requests(), 1);
}

TEST_F(GameManagerTest, TheDoubleShotComesAsAGateThenAPopUpThenASideButton) {
  struct Case {
    const char* remote;
    int level;
    bool gate, popUp, side;
  };
  // Without a remote value the offer starts at level 4: the gate there, the pop-up on 5 and the
  // side button on 6, one form at a time.
  const Case cases[] = {
      {"{}", 3, false, false, false},
      {"{}", 4, true, false, false},
      {"{}", 5, false, true, false},
      {"{}", 6, false, false, true},
      // A first level past every level number: never offered, on no level.
      {R"({"DoubleShootFirstLevel": 2147483647})", 2147483647, true, false, false},
      {R"({"DoubleShootFirstLevel": 2147483647})", 7, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.remote << " at level " << c.level);
    SetRemote(c.remote);
    keys::Level.Set(prefs(), c.level);
    Load();
    EXPECT_EQ(gm().doubleShootDoor->activeSelf(), c.gate);
    EXPECT_EQ(gm().doubleShootPopUp->activeSelf(), c.popUp);
    EXPECT_EQ(gm().doubleShootSideUI->activeSelf(), c.side);
  }
}

TEST_F(GameManagerTest, OnHandOfferLevelsTheContinueButtonWaitsForTheOffer) {
  for (int level : {3, 4}) {
    SCOPED_TRACE(level);
    keys::Level.Set(prefs(), level);
    keys::GotHand.Set(prefs(), 0);
    Load();
    StartRun();
    gm().WinGame();
    StepSeconds(1.1f);
    // At 1.1 s level 3 already shows the button while level 4, with no hand owned yet, holds it
    // back. By 2.5 s both show it.
    EXPECT_EQ(gm().nextButton->gameObject().activeSelf(), level != 4);
    StepSeconds(1.4f);
    EXPECT_TRUE(gm().nextButton->gameObject().activeSelf());
  }
}

TEST_F(GameManagerTest, ABarThatReachesExactlyOneGrantsADiamondAndStartsAgain) {
  Load();
  // Three steps of 1/4 give 0.75 and the fourth exactly 1, since quarters have no rounding error
  // in a float. This tests the border itself, where a "greater than one" check would miss the
  // diamond.
  for (int i = 0; i < 3; ++i) gm().CalculatePercentage(1, 4, 1);
  EXPECT_FLOAT_EQ(gm().percentages[1], 0.75f);
  EXPECT_EQ(gm().currentGivenAmounts[1], 0);
  gm().CalculatePercentage(1, 4, 1);
  EXPECT_FLOAT_EQ(gm().percentages[1], 0);
  EXPECT_EQ(gm().currentGivenAmounts[1], 1);
  EXPECT_EQ(gm().amountGivenText[1]->text, "+1");
  gm().CalculatePercentage(3, 2, 1);  // past one: the excess is dropped
  EXPECT_FLOAT_EQ(gm().percentages[1], 0);
  EXPECT_EQ(gm().currentGivenAmounts[1], 2);
  // Only bar 1 was fed, so bar 0 must have gained nothing.
  EXPECT_EQ(gm().currentGivenAmounts[0], 0);
}

TEST_F(GameManagerTest, TheMiniGameScreenComesAndGoes) {
  Load();
  gm().OpenMiniGameCanvas();
  StepSeconds(0.25f);
  EXPECT_TRUE(gm().inGameCanvas->activeSelf());
  EXPECT_FLOAT_EQ(gm().inGameCanvas->localScale().x, 1);
  gm().MiniGameExitted();
  StepSeconds(0.25f);
  EXPECT_FALSE(gm().inGameCanvas->activeSelf());
}

TEST_F(GameManagerTest, DeveloperKeysReloadAdvanceAndWin) {
  Load();
  StartRun();
  world.input().QueueKeyDown(Key::W);
  Step();
  EXPECT_FALSE(gm().started);
  EXPECT_EQ(Events("LevelCompleted"), 1);
  world.input().QueueKeyDown(Key::N);
  // Two frames are allowed for the keys that load the scene again, one for those that act in
  // place.
  Step(2);
  EXPECT_EQ(keys::Level.Get(prefs()), 2);
  // Taken after N has replaced the scene, so that it is R's reload that empties it. The level then
  // stays at 2, since R doesn't advance.
  const Ref<GameManager> before(&gm());
  world.input().QueueKeyDown(Key::R);
  Step(2);
  EXPECT_FALSE(before);
  EXPECT_EQ(keys::Level.Get(prefs()), 2);
  world.input().QueueKeyDown(Key::M);
  Step();
  EXPECT_EQ(keys::CurrentRollerNum.Get(prefs()), gm().rollerNumber);
}

TEST_F(GameManagerTest, MoneyRefreshesTheCoinCounterFromTheSavedCoins) {
  // Saved before Load, because the counter takes its text from the save as the scene is built.
  keys::Coin.Set(prefs(), 250);
  Load();
  EXPECT_EQ(gm().coinText->text, "250");
}

}  // namespace
}  // namespace facet::test
