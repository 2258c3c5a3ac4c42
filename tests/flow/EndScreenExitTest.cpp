// Leaving the end screens: a won level pays its payout once whichever way the player leaves it,
// a failed level is left to the next one too and never pays, and the level advances once.
#include <vector>

#include "content/OfferScreens.h"
#include "flow/AdManager.h"
#include "level/Keys.h"
#include "meta/NewHandPopUp.h"
#include "platform/render/AnimationPlayer.h"
#include "platform/ui/UiButton.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// EndLevel() brings each test to the same point: the level is over, and the end screen and the
// hand offer are both open. The player then has two sets of buttons that can leave the level.
class EndScreenExitTest : public RunFixture {
 protected:
  // Level 4 is a hand-offer level: its end screens open the hand offer after 2.3 s.
  void EndLevel(bool win, int gained) {
    // Coins and level are stored before the scene is loaded, as the load builds the scene for the
    // stored level. A test that loops therefore begins each round at 100 coins on level 4.
    keys::Coin.Set(prefs(), 100);
    keys::Level.Set(prefs(), 4);
    Load();
    StartRun();
    gm().moneyGainedInLevel = gained;
    if (win) {
      gm().WinGame();
    } else {
      Tap(*world.FindByName(content::kGiveUpButton));  // the heads-up "Quit"
    }
    // Waits past the 2.3 s after which the offer opens; the ASSERT then confirms it is there to be
    // tapped.
    StepSeconds(2.6f);
    ASSERT_TRUE(HandOffer().activeInHierarchy());
  }
  GameObject& HandOffer() { return *gm().newHandPopUp; }
  void TapOffer(const char* button) { Tap(*HandOffer().FindChild(button)); }
  void TapEnd(const char* button) {
    GameObject* screen = gm().won() ? gm().winCanvas.get() : gm().failCanvas.get();
    Tap(*screen->FindChild(button));
  }
};

TEST_F(EndScreenExitTest, AWonLevelPaysItsPayoutOnceWhicheverWayItIsLeft) {
  // Wait is not a button: it lets 0.3 s pass between two presses, so that the second lands while
  // the payout is running.
  enum Press { Continue, NoThanks, TakeHand, ClaimAtX3, Wait };
  struct Case {
    const char* what;
    std::vector<Press> presses;
    int coin;          // after the advance, from 100 with 50 gained
    int handRejected;  // saved after the advance
    int hand;          // the hand number after the advance
  };
  // The payout is 50 however the level is left, giving 150, except at X3, where it is 50 * 3 and
  // the total 250. A no thanks is recorded even when the payout has begun, but not once the hand
  // has been taken.
  const Case cases[] = {
      {"continue", {Continue}, 150, 0, 0},
      {"no thanks", {NoThanks}, 150, 1, 0},
      {"continue, then no thanks during the payout", {Continue, Wait, NoThanks}, 150, 1, 0},
      {"no thanks, then continue during the payout", {NoThanks, Continue}, 150, 1, 0},
      // No thanks lands while the taken offer shrinks.
      {"the hand taken, then no thanks", {TakeHand, NoThanks, Continue}, 150, 0, 1},
      {"the multiplier at X3, then no thanks", {ClaimAtX3, NoThanks}, 250, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRemote(R"({"FreeReward": 1, "InterBefore": 2})");  // free offers, no interstitials
    // Prefs outlive the scene, so the hand's state from the previous case is cleared before the
    // next one loads.
    keys::HandRejected.Set(prefs(), 0);
    keys::CurrentHandNumber.Set(prefs(), 0);
    keys::GotHand.Set(prefs(), 0);
    EndLevel(true, 50);
    for (Press p : c.presses) {
      switch (p) {
        case Continue: TapEnd(content::kNextButton); break;
        case NoThanks: TapOffer(content::kOfferLoseButton); break;
        case TakeHand: TapOffer(content::kOfferGetButton); break;
        case ClaimAtX3:
          // The arrow is held still along with setting the multiplier, so that its swing cannot
          // choose another value before the tap.
          gm().bonusMultiplier = 3;
          gm().rewardedArrowAnimator->speed = 0;
          TapEnd(content::kNextRewardedButton);
          break;
        case Wait: StepSeconds(0.3f); break;
      }
    }
    StepSeconds(3);
    EXPECT_EQ(keys::Level.Get(prefs()), 5);
    EXPECT_EQ(keys::Coin.Get(prefs()), c.coin);
    EXPECT_EQ(keys::HandRejected.Get(prefs()), c.handRejected);
    EXPECT_EQ(keys::CurrentHandNumber.Get(prefs()), c.hand);
    EXPECT_FALSE(gm().won()) << "the next level's scene is up";
  }
}

TEST_F(EndScreenExitTest, AFailedLevelLeadsToTheNextFromBothWaysOutAndNeverPays) {
  SetRemote(R"({"InterBefore": 2})");  // no interstitial in the way of the next try
  for (const char* way : {content::kFailNextButton, content::kOfferLoseButton}) {
    SCOPED_TRACE(way);
    EndLevel(false, 50);
    ASSERT_TRUE(gm().failed());
    // The reference going false later is the proof that a new scene was built, which the level
    // number alone would not give.
    const Ref<GameManager> failedLevel(&gm());
    // On a lost level this must have no effect: the 50 gained is not added and the coins stay at
    // 100.
    gm().GiveReward();  // a stray multiplier outcome
    // This compares addresses, not text. It works because way was copied from these same constants
    // in the loop above.
    if (way == content::kFailNextButton) {
      TapEnd(way);
    } else {
      TapOffer(way);
    }
    StepSeconds(3);
    EXPECT_FALSE(failedLevel) << "the next level's scene was built";
    EXPECT_EQ(keys::Level.Get(prefs()), 5);
    EXPECT_EQ(keys::Coin.Get(prefs()), 100);
    EXPECT_EQ(keys::HandRejected.Get(prefs()), way == content::kOfferLoseButton ? 1 : 0);
    EXPECT_TRUE(gm().startCanvas->activeSelf());
  }
}

TEST_F(EndScreenExitTest, AnAdvertisementAskedForDuringThePayoutAnswersTheLevelThatAsked) {
  AdService& ads = *world.services().ads;
  ads.settings().closeWhenDone = true;
  SetRemote(R"({"InterBefore": 2})");
  EndLevel(true, 50);
  // Order matters here: the payout is started first, so the hand's advertisement opens while the
  // advance is already pending.
  TapEnd(content::kNextButton);
  TapOffer(content::kOfferGetButton);  // the hand, while the coins fly
  ASSERT_TRUE(ads.showing());
  const Ref<GameManager> asker(&gm());
  // Three seconds are enough to pay and advance when nothing is in the way. Here the coins arrive,
  // 100 + 50, but the level has to stay until the advertisement answers.
  StepSeconds(3);
  EXPECT_TRUE(asker) << "the payout waits for the advertisement";
  EXPECT_EQ(keys::Coin.Get(prefs()), 150);
  StepSeconds(ads.settings().rewardedSeconds);
  EXPECT_FALSE(asker) << "and advances once it has answered";
  EXPECT_EQ(keys::Level.Get(prefs()), 5);
  EXPECT_EQ(keys::CurrentHandNumber.Get(prefs()), 1);
  int handEvents = 0;
  for (const AnalyticsEvent& e : world.services().analyticsEvents->events()) {
    if (e.name != "Rw_Completed") continue;
    ++handEvents;
    // By now the stored level is 5, so a 4 in the event shows that the reward was handled before
    // the advance.
    EXPECT_EQ(e.level, 4) << "the hand was taken on the level that offered it";
  }
  EXPECT_EQ(handEvents, 1);
  EXPECT_EQ(keys::Coin.Get(prefs()), 150);
}

TEST_F(EndScreenExitTest, TwoWaysOutInOneFrameAdvanceOnceAndPayOnce) {
  levels = {StraightLevel(40), StraightLevel(40), StraightLevel(40), StraightLevel(40)};
  keys::Coin.Set(prefs(), 100);
  keys::Level.Set(prefs(), 3);
  Load();
  StartRun();
  gm().moneyGainedInLevel = 30;
  gm().WinGame();
  StepSeconds(1.3f);
  // Three exits are called with no step between them, so a guard that acted only on the next frame
  // would come too late. The result must be a single payout, 100 + 30 = 130, and a single advance.
  gm().NonRewardedButton();
  gm().NonRewardedButton();
  gm().MoneyMultiplierRewarded();
  StepSeconds(3);
  EXPECT_EQ(keys::Level.Get(prefs()), 4);
  EXPECT_EQ(keys::Coin.Get(prefs()), 130);
  // Read after the first advance, so that the check below measures only the pair of direct calls.
  const int position = keys::LevelPref.Get(prefs());

  // The two calls differ in their argument, and the stored values tell which one took effect: the
  // level rises by one, from 4 to 5, and no rejection is recorded.
  gm().NextLevel(false);
  gm().NextLevel(true);
  Step();
  EXPECT_EQ(keys::Level.Get(prefs()), 5);
  EXPECT_EQ(keys::LevelPref.Get(prefs()), position + 1) << "the level choice ran once";
  EXPECT_EQ(keys::HandRejected.Get(prefs()), 0) << "only the first call acted";
}

}  // namespace
}  // namespace facet::test
