// The built-in advertising service: one initialised event, one outcome per shown advertisement
// on a later frame, and every outcome reachable by settings or by the player's close button.
#include <gtest/gtest.h>

#include <vector>

#include "platform/services/AdService.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "support/SceneFixture.h"

namespace facet {
namespace {

// Records each event the service reports, so a test can compare the whole sequence and catch a
// missing outcome as well as a doubled one.
class AdServiceTest : public test::SceneFixture {
 protected:
  // Bound to the fixture's own world, which exists by now because the base class is constructed
  // first. Tests that build a World of their own must use that world's service instead.
  AdService& ads = *world.services().ads;
  std::vector<RewardedOutcome> outcomes;
  int inits = 0;

  void SetUp() override {
    ads.OnInitialized([this] { ++inits; });
    ads.OnRewardedResult([this](RewardedOutcome o) { outcomes.push_back(o); });
  }
  void Init() {
    ads.initLegacy("", false);
    // The margin of 0.1 s carries the clock past the delay, so the service is ready when this
    // returns.
    StepSeconds(ads.settings().initDelay + 0.1f);
  }
  // Closes the panel the way a player does, with a press and release at the button's centre, then
  // runs frames for the input and the outcome to arrive. A missing button ends only this helper,
  // not the test that called it.
  void TapClose() {
    GameObject* close = world.FindByName("Close");
    ASSERT_NE(close, nullptr);
    Vec2 c = close->GetComponent<UiRect>()->ScreenRect().center();
    world.input().QueuePointerDown(c);
    world.input().QueuePointerUp(c);
    Step(3);
  }
};

TEST_F(AdServiceTest, InitialisesOnceAfterItsDelayAndThenShowsTheBanner) {
  ads.initLegacy("", false);
  ads.initLegacy("", false);
  EXPECT_FALSE(ads.isRewardedVideoAvailable()) << "not before the initialised event";
  // The extra half second leaves room for a second event, should the repeated call have caused
  // one.
  StepSeconds(ads.settings().initDelay + 0.5f);
  EXPECT_EQ(inits, 1);
  ads.loadBanner(true);
  EXPECT_TRUE(ads.bannerShown());
  Step();
  EXPECT_TRUE(world.FindByName("Banner")->activeInHierarchy());
}

TEST_F(AdServiceTest, EveryShownAdvertisementGetsExactlyOneOutcomeOnALaterFrame) {
  struct Case {
    const char* what;
    bool init;
    float fill;
    bool watchToTheEnd;
    RewardedOutcome expected;
  };
  const Case cases[] = {
      {"not initialised", false, 1, true, RewardedOutcome::Failed},
      {"no fill", true, 0, true, RewardedOutcome::Failed},
      {"closed early", true, 1, false, RewardedOutcome::Skipped},
      {"watched to the end", true, 1, true, RewardedOutcome::Finished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case keeps one case's settings, initialisation and open panel out of
    // the next.
    World w;
    AdService& a = *w.services().ads;
    std::vector<RewardedOutcome> got;
    a.OnRewardedResult([&](RewardedOutcome o) { got.push_back(o); });
    a.settings().fill = c.fill;
    if (c.init) {
      a.initLegacy("", false);
      w.StepSeconds(1);
    }
    a.showRewardedVideo(RewardedAdCategory::Income, "Claim");
    EXPECT_TRUE(got.empty()) << "never from inside the call that showed it";
    // The two failing cases open no panel, so there is nothing to watch or close.
    if (a.showing()) {
      // Watching to the end runs just past the countdown; closing early stops after 1 s, while it
      // is still running.
      w.StepSeconds(c.watchToTheEnd ? a.settings().rewardedSeconds + 0.1f : 1.0f);
      a.Close();
    }
    // Waits beyond the expected outcome so that a second one would be caught by the comparison.
    w.StepSeconds(2);
    EXPECT_EQ(got, std::vector<RewardedOutcome>{c.expected});
  }
}

TEST_F(AdServiceTest, SettingsAloneReachEveryOutcome) {
  struct Case {
    const char* what;
    AdSettings settings;
    bool available;
    RewardedOutcome expected;
  };
  // The two closeAfter cases depend on the default countdown: it must lie between 1 and 6 s to
  // separate skipped from finished, and the wait of rewardedSeconds + 2 must reach 6 s. A fill of
  // 0 still reports a video as available and fails only when it is shown.
  const Case cases[] = {
      {"not ready", {.rewardedAvailable = false}, false, RewardedOutcome::Failed},
      {"failed", {.fill = 0}, true, RewardedOutcome::Failed},
      {"skipped", {.closeAfter = 1}, true, RewardedOutcome::Skipped},
      {"closed after its countdown", {.closeAfter = 6}, true, RewardedOutcome::Finished},
      {"finished", {.closeWhenDone = true}, true, RewardedOutcome::Finished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    AdService& a = *w.services().ads;
    std::vector<RewardedOutcome> got;
    a.OnRewardedResult([&](RewardedOutcome o) { got.push_back(o); });
    // Replaces all settings before initialisation, so the service starts up under the case's own
    // values.
    a.settings() = c.settings;
    a.initLegacy("", false);
    w.StepSeconds(1);
    EXPECT_EQ(a.isRewardedVideoAvailable(), c.available);
    a.showRewardedVideo(RewardedAdCategory::Income, "Claim");
    w.StepSeconds(c.settings.rewardedSeconds + 2);
    EXPECT_EQ(got, std::vector<RewardedOutcome>{c.expected});
    EXPECT_FALSE(a.showing());
  }
}

TEST_F(AdServiceTest, ThePlayersCloseButtonSkipsEarlyAndCollectsAfterTheCountdown) {
  Init();
  ads.showRewardedVideo(RewardedAdCategory::Upgrade, "Inc_Upgrade");
  Step();
  TapClose();
  EXPECT_EQ(outcomes, std::vector<RewardedOutcome>{RewardedOutcome::Skipped});

  ads.showRewardedVideo(RewardedAdCategory::Upgrade, "Inc_Upgrade");
  // The same button now collects, because the countdown has run out before the tap.
  StepSeconds(ads.settings().rewardedSeconds);
  TapClose();
  EXPECT_EQ(outcomes.back(), RewardedOutcome::Finished);
  EXPECT_EQ(outcomes.size(), 2u);
  EXPECT_FALSE(ads.showing());
}

TEST_F(AdServiceTest, ASecondRequestWhileOneIsOpenFailsAndTheFirstStillEndsOnce) {
  Init();
  ads.settings().closeWhenDone = true;
  ads.showRewardedVideo(RewardedAdCategory::Cosmetic, "NewHand");
  ads.showRewardedVideo(RewardedAdCategory::Cosmetic, "NewHand");
  StepSeconds(ads.settings().rewardedSeconds + 1);
  // The refusal comes first, since the open advertisement still has its countdown to run. The
  // refused request is not counted as shown.
  EXPECT_EQ(outcomes, (std::vector<RewardedOutcome>{RewardedOutcome::Failed, RewardedOutcome::Finished}));
  EXPECT_EQ(ads.shownCount(), 1u);
}

TEST_F(AdServiceTest, InterstitialNeedsNoAnswerAndThePanelOutlivesSceneLoads) {
  world.RegisterScene("Main", [](World& w) { w.CreateObject("level"); });
  world.LoadSceneNow("Main");
  Init();
  EXPECT_TRUE(ads.isInterstitialReady());
  ads.showInterstitial(InterstitialAdCategory::Level, "level_end");
  EXPECT_FALSE(ads.isInterstitialReady()) << "one at a time";
  // The panel was opened in the scene that is thrown away here, and must still be active in the
  // new one.
  world.ReloadScene();
  Step();
  EXPECT_TRUE(world.FindByName("Panel")->activeInHierarchy());
  // No close button while the wait runs, where one stood there and ignored its presses.
  EXPECT_EQ(world.FindByName("Close"), nullptr);
  StepSeconds(ads.settings().interstitialSeconds + 0.1f);
  TapClose();
  EXPECT_FALSE(ads.showing());
  // An interstitial reports nothing to the rewarded callback, even when the player closes it.
  EXPECT_TRUE(outcomes.empty());
}

}  // namespace
}  // namespace facet
