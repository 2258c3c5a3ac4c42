// The ad gateway on the real level scene and the built-in advertising service: one gateway for
// the whole run, the banner, the interstitial, rewarded requests routed by their number, and the
// notice when no advertisement can be shown.
#include "flow/AdManager.h"

#include "flow/CanReward.h"
#include "level/Keys.h"
#include "platform/render/AnimationPlayer.h"
#include "platform/ui/UiButton.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// An offer that only counts what it is told.
struct CountingOffer : CanReward {
  // The two counters tell apart a grant, a refusal and silence; tests that expect silence check
  // that the sum is zero.
  int given = 0, failed = 0;
  void GiveReward() override { ++given; }
  void RewardedFailed() override { ++failed; }
};

// The gateway is reached through its static instance, which exists only once a scene has been
// loaded, so Load() or LoadReady() comes before any use of gateway() or Notice().
class AdManagerTest : public RunFixture {
 protected:
  AdService& ads = *world.services().ads;
  CountingOffer offer;

  AdManager& gateway() { return *AdManager::instance; }
  // The level scene with the service up.
  void LoadReady() {
    // The extra 0.1 s carries the clock safely past the service's start delay. A failed ASSERT
    // here leaves only this helper, not the calling test.
    Load();
    StepSeconds(ads.settings().initDelay + 0.1f);
    ASSERT_TRUE(gateway().sdkInitialized);
  }
  GameObject& Notice() { return *gm().adNotReadyPopUp; }
  void Deliver(int rewNumber, RewardedOutcome outcome) {
    // Plays the end of an advertisement without showing one. The number must be stored first,
    // because the callback receives only the outcome and looks up the route in prefs.
    keys::Reward.Set(prefs(), rewNumber);
    gateway().RewardedAdResultCallback(outcome);
  }
  // The level-end multiplier's completion events; the offers send their own "Rw_Completed".
  int ClaimEvents() {
    int n = 0;
    for (const AnalyticsEvent& e : world.services().analyticsEvents->events()) {
      // The emptiness check comes before entries()[0], as an event of this name may carry no
      // parameters.
      n += e.name == "Rw_Completed" && !e.params.empty() && e.params.entries()[0].name == "Claim" ? 1 : 0;
    }
    return n;
  }
};

TEST_F(AdManagerTest, OneGatewayServesTheWholeRunAndShowsTheBannerOnceTheServiceIsUp) {
  Load();
  ASSERT_NE(AdManager::instance, nullptr);
  // A Ref turns false once its object is destroyed, so after the loads it shows that the same
  // gateway survived, not just that some gateway exists.
  const Ref<AdManager> first(AdManager::instance);
  EXPECT_EQ(first->gameObject().name(), "AdManager");
  EXPECT_FALSE(first->sdkInitialized);
  EXPECT_FALSE(ads.bannerShown());
  StepSeconds(ads.settings().initDelay + 0.1f);
  EXPECT_TRUE(first->sdkInitialized);
  EXPECT_TRUE(ads.bannerShown());

  Load();  // the next level
  Load();
  EXPECT_TRUE(first);
  EXPECT_EQ(AdManager::instance, first.get());
  EXPECT_EQ(world.FindAll<AdManager>().size(), 1u);

  // A stray second gateway goes, and the first still hears the service.
  GameObject& stray = world.CreateObject("AdManager");
  // The stray removes itself by the next step, and must not take over the static instance or the
  // service's callbacks on its way out.
  const Ref<AdManager> second(&stray.AddComponent<AdManager>());
  Step();
  EXPECT_FALSE(second);
  EXPECT_EQ(AdManager::instance, first.get());
  // Lets the advertisement close by itself when it has run its time, so the outcome arrives
  // without a press.
  ads.settings().closeWhenDone = true;
  StartRun();
  gm().WinGame();
  StepSeconds(1.3f);
  gateway().CallRewarded(offer, AdManager::kMultiplierReward);
  StepSeconds(ads.settings().rewardedSeconds + 0.2f);
  EXPECT_EQ(ClaimEvents(), 1) << "the game flow was paid through the first gateway";
  EXPECT_EQ(offer.given + offer.failed, 0) << "the outcome goes by the number's route, not to the asker";
}

// Takes the conditions one at a time: service down, service up with nothing to show, then both
// met. The last call comes while one is already on screen and must not be counted as a second.
TEST_F(AdManagerTest, TheInterstitialNeedsTheServiceUpAndOneReady) {
  Load();
  gateway().ShowInterstitial();
  EXPECT_FALSE(ads.showing()) << "not before the service is up";
  StepSeconds(ads.settings().initDelay + 0.1f);
  ads.settings().interstitialAvailable = false;
  gateway().ShowInterstitial();
  EXPECT_FALSE(ads.showing());
  ads.settings().interstitialAvailable = true;
  gateway().ShowInterstitial();
  EXPECT_TRUE(ads.showing());
  EXPECT_EQ(ads.currentPlacement(), "level_end");
  gateway().ShowInterstitial();
  EXPECT_EQ(ads.shownCount(), 1u);
}

TEST_F(AdManagerTest, EachNumberShowsItsPlacementAndIsWrittenToReward) {
  struct Case {
    int number;
    const char* placement;  // empty: nothing shown
  };
  // The last two numbers have no placement. They are still written to the stored key, but nothing
  // opens for them.
  const Case cases[] = {
      {0, "Inc_Upgrade"},   {3, "Claim"},          {4, "NewHand"}, {5, "StartWeapon"},
      {9, "StartWithMore"}, {10, "RollerUpgrade"}, {11, ""},       {-1, ""},
  };
  LoadReady();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    gateway().CallRewarded(offer, c.number);
    EXPECT_EQ(keys::Reward.Get(prefs()), c.number);
    EXPECT_EQ(ads.showing() ? ads.currentPlacement() : "", c.placement);
    // The open advertisement is closed before the next number is tried, since one still showing
    // would hide what the next request does.
    if (ads.showing()) ads.Close();
    Step(2);
  }
  EXPECT_EQ(offer.given + offer.failed, 0) << "a shown advertisement answers through its outcome only";
}

TEST_F(AdManagerTest, WithFreeRewardEveryAskerIsGrantedAtOnceWithoutAnAdvertisement) {
  SetRemote(R"({"FreeReward": 1})");
  LoadReady();
  // Any number other than the one asked for would do; 7 still standing afterwards proves that the
  // free path skips the write.
  keys::Reward.Set(prefs(), 7);
  gateway().CallRewarded(offer, 0);
  EXPECT_EQ(offer.given, 1);
  EXPECT_EQ(keys::Reward.Get(prefs()), 7) << "not written";
  EXPECT_FALSE(ads.showing());

  // The multiplier too, and it leaves the advance's interstitial alone.
  StartRun();
  gm().moneyGainedInLevel = 10;
  gm().WinGame();
  StepSeconds(1.3f);
  Tap(*gm().winCanvas->FindChild(content::kNextRewardedButton));
  StepSeconds(1);
  EXPECT_GT(keys::Coin.Get(prefs()), 0);
  // The watched flag stays at 0 because no advertisement was seen, even though the multiplier
  // paid.
  EXPECT_EQ(keys::RewWatched.Get(prefs()), 0);
  EXPECT_EQ(ads.shownCount(), 0u);
}

TEST_F(AdManagerTest, ARequestThatCannotBeShownFailsAtOnceWithTheNotice) {
  Load();  // the service is not up yet
  // The refusal arrives inside the call itself, with no step in between. The number is stored all
  // the same, so a failed request also overwrites the last one.
  gateway().CallRewarded(offer, 6);
  EXPECT_EQ(offer.failed, 1) << "told at once";
  EXPECT_EQ(keys::Reward.Get(prefs()), 6);
  EXPECT_TRUE(gateway().notReadyPopUpOn);
  EXPECT_TRUE(Notice().activeInHierarchy());
  // The notice runs for about one second: at 0.5 s it stands at full scale and y 200, and by 1.05
  // s its flag is off and its scale is back to zero.
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(Notice().localScale().x, 1);
  EXPECT_FLOAT_EQ(Notice().localPosition().y, 200);
  StepSeconds(0.55f);
  EXPECT_FALSE(gateway().notReadyPopUpOn);
  EXPECT_FLOAT_EQ(Notice().localScale().x, 0);
  EXPECT_TRUE(Notice().activeSelf()) << "it stays on, at scale zero";

  // The service is up after this wait, so the second refusal has a different cause: no rewarded
  // advertisement is available. The failed count carries on from 1 to 2.
  StepSeconds(ads.settings().initDelay);
  ads.settings().rewardedAvailable = false;
  gateway().CallRewarded(offer, 1);
  EXPECT_EQ(offer.failed, 2);
  EXPECT_TRUE(gateway().notReadyPopUpOn);
}

TEST_F(AdManagerTest, TwoFailuresWithinASecondShowOneNotice) {
  LoadReady();
  // Unlike an unavailable advertisement, one that fails to load is reported later, which is why
  // two steps follow each request.
  ads.settings().fill = 0;  // nothing loads: each request fails on a later frame
  gateway().CallRewarded(offer, 2);
  Step(2);
  EXPECT_TRUE(gateway().notReadyPopUpOn);
  StepSeconds(0.5f);
  gateway().CallRewarded(offer, 2);
  Step(2);
  EXPECT_FLOAT_EQ(Notice().localPosition().y, 200) << "not started again";
  EXPECT_FLOAT_EQ(Notice().localScale().x, 1);
  // This ends a little over a second after the first failure but only about half a second after
  // the second. The flag is off, so the second one did not prolong the notice.
  StepSeconds(0.5f);
  EXPECT_FALSE(gateway().notReadyPopUpOn);
  // A skip is no failure to show: no notice.
  ads.settings() = AdSettings{};
  // Closing after 0.2 s, before the advertisement has run its time, makes the outcome a skip.
  ads.settings().closeAfter = 0.2f;
  gateway().CallRewarded(offer, 2);
  StepSeconds(0.5f);
  EXPECT_FALSE(ads.showing());
  EXPECT_FALSE(gateway().notReadyPopUpOn);
  EXPECT_FLOAT_EQ(Notice().localScale().x, 0);
}

TEST_F(AdManagerTest, OutcomesGoWhereTheStoredNumberRoutesThem) {
  struct Case {
    int number;
    RewardedOutcome outcome;
    bool paysMultiplied;  // the game flow's GiveReward: its "Claim" event
    bool swingsAgain;     // the game flow's RewardedFailed
    int rewWatched;
  };
  // Number 3 goes to the game flow, which pays on a finish and lets the arrow swing again on a
  // skip or failure. A finished 4 only sets the watched flag, and for 5 and 10 the flag, the arrow
  // and the claim event all stay untouched.
  const Case cases[] = {
      {3, RewardedOutcome::Finished, true, false, 1},   {3, RewardedOutcome::Skipped, false, true, 0},
      {3, RewardedOutcome::Failed, false, true, 0},     {4, RewardedOutcome::Finished, false, false, 1},
      {5, RewardedOutcome::Finished, false, false, 0},  {5, RewardedOutcome::Failed, false, false, 0},
      {10, RewardedOutcome::Finished, false, false, 0}, {10, RewardedOutcome::Skipped, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " " << static_cast<int>(c.outcome));
    // Each case starts again from level 1, so that an advance from the case before does not change
    // the scene.
    keys::Level.Set(prefs(), 1);
    LoadReady();
    StartRun();
    gm().moneyGainedInLevel = 10;
    gm().WinGame();
    StepSeconds(1.3f);
    // With the arrow stopped beforehand, a speed of 1 afterwards can only come from the failure
    // route.
    gm().rewardedArrowAnimator->speed = 0;  // as the multiplier button leaves it
    Deliver(c.number, c.outcome);
    EXPECT_EQ(keys::RewWatched.Get(prefs()), c.rewWatched);
    EXPECT_EQ(gm().rewardedArrowAnimator->speed, c.swingsAgain ? 1 : 0);
    EXPECT_EQ(ClaimEvents(), c.paysMultiplied ? 1 : 0);
    world.services().analyticsEvents->Clear();
  }
}

// The service outlives the scene, so its outcome can arrive when the manager that asked is gone.
// It must then be dropped and not handed to the manager of the newly loaded level.
TEST_F(AdManagerTest, AMultiplierOutcomeAfterASceneLoadPaysNothingToTheNewLevel) {
  keys::Coin.Set(prefs(), 100);
  LoadReady();
  StartRun();
  gm().moneyGainedInLevel = 40;
  gm().WinGame();
  StepSeconds(1.3f);
  Tap(*gm().winCanvas->FindChild(content::kNextRewardedButton));
  ASSERT_TRUE(ads.showing());
  // Holds the manager that asked, to confirm that the load really destroyed it.
  const Ref<GameManager> asker(&gm());
  const int level = keys::Level.Get(prefs());
  Load();  // the level goes while the advertisement runs
  EXPECT_FALSE(asker);
  StepSeconds(ads.settings().rewardedSeconds);
  ads.Close();
  // Long enough for a payout and an advance to have shown up, had either been started by the late
  // outcome.
  StepSeconds(3);
  EXPECT_EQ(ClaimEvents(), 0) << "the new level was never won";
  EXPECT_EQ(keys::RewWatched.Get(prefs()), 0);
  EXPECT_EQ(keys::Level.Get(prefs()), level) << "nobody played the level it would advance past";
  EXPECT_EQ(keys::Coin.Get(prefs()), 100);
  EXPECT_TRUE(gm().startCanvas->activeSelf());
}

}  // namespace
}  // namespace facet::test
