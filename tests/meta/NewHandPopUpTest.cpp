// The hand offer: the progress toward the next hand, the offer screen and its reward, alone and
// in the level scene's end-screen cycle.
#include <gtest/gtest.h>

#include "content/OfferScreens.h"
#include "level/Keys.h"
#include "meta/NewHandPopUp.h"
#include "meta/OfferTestSupport.h"
#include "meta/UpgradeManager.h"
#include "platform/render/SpriteSizes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// Builds the hand offer by hand with two small sprite lists, so sizes, texts and timing can be
// checked without the level scene.
class NewHandPopUpTest : public SceneFixture {
 protected:
  PrefsStore& prefs() { return *world.services().prefs; }

  NewHandPopUp& Display(bool offerScreen = false) {
    // The sizes must be known before SetImages, which works out the hand image's size from its
    // sprite's size and divideAmount.
    SpriteSizes::Set("hand_a", {200, 100});
    SpriteSizes::Set("hand_b", {300, 120});
    return MakeLive<NewHandPopUp>(world, "Hand", [&](NewHandPopUp& p) {
      p.finalOfferScreen = offerScreen;
      p.handSprites = {{"hand_a"}, {"hand_b"}};
      // The same two names in reverse order, so at any hand number the sprite tells which of the
      // two lists it was taken from.
      p.blackHandSprites = {{"hand_b"}, {"hand_a"}};
      p.divideAmount = {2, 4, 1};
      auto label = [&](const char* name) {
        return Ref<UiLabel>(&world.CreateObject(name).AddComponent<UiLabel>());
      };
      p.handImage = Ref<UiImage>(&world.CreateObject("Colour").AddComponent<UiImage>());
      p.blackHandImage = Ref<UiImage>(&world.CreateObject("Silhouette").AddComponent<UiImage>());
      p.percentageText = label("Percentage");
      p.powerAddText = label("PowerAdd");
      p.rateAddText = label("RateAdd");
      p.rangeAddText = label("RangeAdd");
      // All six amounts differ, so a label fed from the wrong list or the wrong hand shows a wrong
      // number.
      p.hpu = {.powerAddAmount = {1, 7}, .rangeAddAmount = {2, 8}, .rateAddAmount = {3, 9}};
    });
  }
};

TEST_F(NewHandPopUpTest, TheSilhouetteFillsWithTheProgressSinceTheLastOffer) {
  struct Case {
    int frequency, level;
    float fill;
    const char* text;
  };
  // The fill is the level's remainder by the frequency, over the frequency: level 6 at 4 gives 2 /
  // 4 = 0.5. A remainder of zero counts as full, not empty, as with level 8.
  const Case cases[] = {
      {4, 1, 0.25f, "%25"}, {4, 6, 0.5f, "%50"},
      {4, 8, 1, "%100"},    {1, 3, 1, "%100"},  // every level is an offer level
      {0, 5, 1, "%100"},                        // the remainder is the level itself, clamped full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frequency " << c.frequency << ", level " << c.level);
    ASSERT_TRUE(world.services().remoteConfig->LoadDocument(
        "{\"NewHandFrequency\": " + std::to_string(c.frequency) + "}"));
    keys::Level.Set(prefs(), c.level);
    // Hand number 1 picks the second entry of each list: hand_b in colour and hand_a for the
    // silhouette.
    keys::CurrentHandNumber.Set(prefs(), 1);
    NewHandPopUp& display = Display();
    display.SetImages();
    EXPECT_EQ(display.blackHandImage->sprite, "hand_a");
    EXPECT_EQ(UiRect::Of(display.handImage->gameObject()).sizeDelta, (Vec2{150, 30}));  // 300x120 / (2, 4)
    EXPECT_FLOAT_EQ(display.blackHandImage->fillAmount, 0);
    // The fill starts from zero and must have ended after 1.3 s; the last 0.05 s is slack for the
    // step size.
    StepSeconds(0.3f + 1.0f + 0.05f);
    EXPECT_FLOAT_EQ(display.blackHandImage->fillAmount, c.fill);
    EXPECT_EQ(display.percentageText->text, c.text);
    // A full bar pops once it is full; a partial one does not.
    GameObject& silhouette = display.blackHandImage->gameObject();
    StepSeconds(0.15f);
    // Compares two truth values, so the test fails both when a full bar does not pop and when a
    // partial one does.
    EXPECT_EQ(silhouette.localScale().x > 1.01f, c.fill >= 1);
    StepSeconds(0.6f);
    EXPECT_NEAR(silhouette.localScale().x, 1.0f, 1e-4f);
    world.DestroyNow(display.gameObject());
  }
}

TEST_F(NewHandPopUpTest, TheOfferScreenShowsTheNextHandsAmountsOneAfterAnother) {
  keys::CurrentHandNumber.Set(prefs(), 1);
  // Set beforehand so that the zero below can only come from SetForOfferScreen clearing it.
  keys::GotHand.Set(prefs(), 1);
  NewHandPopUp& offer = Display(true);
  EXPECT_EQ(NewHandPopUp::instance, &offer);
  offer.SetForOfferScreen();
  EXPECT_EQ(keys::GotHand.Get(prefs()), 0);
  EXPECT_EQ(offer.handImage->sprite, "hand_b");
  EXPECT_EQ(offer.powerAddText->text, "+7");
  EXPECT_EQ(offer.rangeAddText->text, "+8");
  EXPECT_EQ(offer.rateAddText->text, "+9");
  // Power, then range, then rate, 0.2 s apart.
  auto shown = [](const Ref<UiLabel>& l) { return l->gameObject().localScale().x > 0.01f; };
  // The checks fall between the starts: at 0.25 s only power may show, at 0.45 s range has joined
  // it, and rate is still to come.
  StepSeconds(0.25f);
  EXPECT_TRUE(shown(offer.powerAddText));
  EXPECT_FALSE(shown(offer.rangeAddText));
  StepSeconds(0.2f);
  EXPECT_TRUE(shown(offer.rangeAddText));
  EXPECT_FALSE(shown(offer.rateAddText));
  StepSeconds(1);
  EXPECT_NEAR(offer.rateAddText->gameObject().localScale().x, 1.0f, 1e-4f);
}

TEST_F(NewHandPopUpTest, TakingTheHandMovesToTheNextAndHidesTheShopsProgress) {
  keys::Level.Set(prefs(), 8);
  // A number far beyond the two sprites: the grant must count on to 25 and not wrap or stop at the
  // list's length.
  keys::CurrentHandNumber.Set(prefs(), 24);
  keys::HandRejected.Set(prefs(), 1);
  NewHandPopUp& offer = Display(true);
  UpgradeManager& shop = MakeLive<UpgradeManager>(world, "Shop", [](UpgradeManager&) {});
  // A second NewHandPopUp on the shop's own object plays the shop's progress display. It borrows
  // the offer's label and image, so the two activeSelf checks after the grant show whether that
  // display was hidden.
  auto& shopDisplay = shop.gameObject().AddComponent<NewHandPopUp>();
  shopDisplay.percentageText = offer.percentageText;
  shopDisplay.handImage = offer.handImage;

  offer.RewardedFailed();  // the screen stays as it is
  EXPECT_EQ(keys::CurrentHandNumber.Get(prefs()), 24);

  offer.GiveReward();
  EXPECT_EQ(keys::CurrentHandNumber.Get(prefs()), 25);
  EXPECT_EQ(keys::GotHand.Get(prefs()), 1);
  EXPECT_EQ(keys::HandRejected.Get(prefs()), 0);
  EXPECT_FALSE(offer.percentageText->gameObject().activeSelf());
  EXPECT_FALSE(offer.handImage->gameObject().activeSelf());
  const auto events = Events(world, "Rw_Completed");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, 8);
  // The level appears twice in the event, once as its own field and once as the value of the
  // NewHand parameter.
  EXPECT_EQ(events[0].params, Params().Add("NewHand", 8));
  StepSeconds(0.25f);
  EXPECT_NEAR(offer.gameObject().localScale().x, 0.0f, 1e-4f);
}

// The level scene: the win screen's cycle opens the offer on hand-offer levels only.
class HandCycleTest : public RunFixture {
 protected:
  // Wins the level at `level` and waits for the end screen's sequence to finish.
  void WinLevel(int level) {
    // The level has to be saved before Load() builds the scene from it, and the run started before
    // it is won.
    keys::Level.Set(prefs(), level);
    Load();
    StartRun();
    gm().WinGame();
    StepSeconds(2.6f);
  }
  GameObject& OfferScreen() { return *gm().newHandPopUp; }
  // Being active is not enough, since an offer closes by shrinking; the scale tells an open screen
  // from one that has shrunk away.
  bool OfferOpen() { return OfferScreen().activeInHierarchy() && OfferScreen().localScale().x > 0.5f; }
};

TEST_F(HandCycleTest, AtFrequencyFourTheOfferComesEveryFourthLevelUntilTaken) {
  // Level 6 leaves a remainder of 2 at frequency four and brings no offer, while level 8 divides
  // evenly and does.
  WinLevel(6);
  EXPECT_FALSE(OfferOpen());
  EXPECT_EQ(keys::GotHand.Get(prefs()), 0);

  WinLevel(8);
  ASSERT_TRUE(OfferOpen());
  // With FreeReward on, the tap grants the hand directly, which is why the new hand number is
  // checked without a step.
  SetRemote(R"({"FreeReward": 1})");
  Tap(*OfferScreen().FindChild(content::kOfferGetButton));
  EXPECT_EQ(keys::CurrentHandNumber.Get(prefs()), 1);
  EXPECT_EQ(keys::GotHand.Get(prefs()), 1);
  StepSeconds(0.3f);
  EXPECT_LT(OfferScreen().localScale().x, 0.01f);
}

TEST_F(HandCycleTest, AtFrequencyOneTheOfferFollowsEveryLevelUntilOneIsTaken) {
  SetRemote(R"({"NewHandFrequency": 1})");
  WinLevel(3);
  ASSERT_TRUE(OfferOpen());
  Tap(*OfferScreen().FindChild(content::kOfferCloseButton));  // closed unwatched
  // Closing leaves the flag at zero, so the next offer level, 4 here, makes the offer again.
  EXPECT_EQ(keys::GotHand.Get(prefs()), 0);
  WinLevel(4);
  ASSERT_TRUE(OfferOpen());
  NewHandPopUp::instance->GiveReward();
  // At frequency one each level is an offer level, so the flag set on level 4 still stands on 5
  // and holds the offer back.
  WinLevel(5);  // only a level that is not an offer level clears the flag
  EXPECT_FALSE(OfferOpen());
  EXPECT_EQ(keys::CurrentHandNumber.Get(prefs()), 1);
}

TEST_F(HandCycleTest, AtFrequencyZeroNoOfferIsMadeAndNoThanksGoesOn) {
  SetRemote(R"({"NewHandFrequency": 0})");
  WinLevel(4);
  EXPECT_FALSE(OfferOpen());

  // The empty document drops the zero, and the default frequency makes level 4 an offer level
  // again.
  SetRemote(R"({})");
  WinLevel(4);
  ASSERT_TRUE(OfferOpen());
  Tap(*OfferScreen().FindChild(content::kOfferLoseButton));
  EXPECT_EQ(keys::HandRejected.Get(prefs()), 1);
  // Declining must not block the end screen: the level moves from 4 to 5 with no further tap.
  StepSeconds(2.5f);  // the payout, then the advance
  EXPECT_EQ(keys::Level.Get(prefs()), 5);
}

TEST_F(HandCycleTest, TheContinueButtonStaysReachableUnderTheOffer) {
  WinLevel(4);
  ASSERT_TRUE(OfferOpen());
  GameObject& next = gm().nextButton->gameObject();
  // The hit must be the button itself at its centre; a part of the offer lying over it would be
  // returned instead.
  EXPECT_EQ(Canvas::HitTest(world, next.GetComponent<UiRect>()->ScreenRect().center()), &next);
}

}  // namespace
}  // namespace facet::test
