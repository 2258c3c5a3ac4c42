// The boost offers: where the bigger start shows, the numbers both boosts ask with, what their
// grants change, and the routing of every offer's reward number.
#include <gtest/gtest.h>

#include "content/OfferScreens.h"
#include "flow/AdManager.h"
#include "level/Keys.h"
#include "meta/CollectablePopUp.h"
#include "meta/DoubleShotPopUp.h"
#include "meta/MachineStartLevelPopUp.h"
#include "meta/NewDiamondPopUp.h"
#include "meta/NewHandPopUp.h"
#include "meta/NewRollerPopUp.h"
#include "meta/OfferTestSupport.h"
#include "meta/RewardRoutes.h"
#include "meta/StartWithMore.h"
#include "meta/UpgradeManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// Builds the offer alone, without the level scene, so the remote document, the saved level and the
// shipped list are the only inputs to what shows.
class StartWithMoreTest : public SceneFixture {
 protected:
  // MakeLive keeps the object switched off while the lambda runs, so the form, the preset and the
  // level list are in place before the offer goes live. Setting them on the returned reference
  // would come too late for the show-or-hide choice.
  StartWithMore& Make(bool side, const char* levels, bool preset = false) {
    return MakeLive<StartWithMore>(world, side ? "Side" : "PopUp", [&](StartWithMore& o) {
      o.sideUI = side;
      o.openPopUpLevel = preset;
      o.defaultStartWithMoreLevels = {"levels", levels};
    });
  }
};

// Builds both forms from the same remote document, level and shipped list in each case, so a row
// states what the pair does together. In the rows with [3,7], level 3 gives only the pop-up, and 4
// only the side button unless a remote list replaces the shipped one.
TEST_F(StartWithMoreTest, ThePopUpShowsOnListedLevelsAndTheSideButtonAfterTheFirst) {
  struct Case {
    const char* remote;
    const char* shipped;
    int level;
    bool popUp, side;
  };
  const Case cases[] = {
      {"{}", R"({"levels":[3,7]})", 1, false, false},
      {"{}", R"({"levels":[3,7]})", 3, true, false},  // the first entry itself: the pop-up
      {"{}", R"({"levels":[3,7]})", 4, false, true},
      {"{}", R"({"levels":[3,7]})", 7, true, false},
      {"{}", R"({"levels":[3,7]})", 8, false, true},
      {R"({"SideAddMore": 0})", R"({"levels":[3,7]})", 8, false, false},
      {R"({"AddMoreLevels": {"levels": [5]}})", R"({"levels":[3,7]})", 4, false, false},  // remote first
      {"{}", R"({"levels":[]})", 9, false, false},  // no first entry: nothing anywhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.remote << " level " << c.level);
    // The document and the level must be set before Make: the checks below run without a step in
    // between, so the offer has already chosen by the time it is returned.
    ASSERT_TRUE(world.services().remoteConfig->LoadDocument(c.remote));
    keys::Level.Set(*world.services().prefs, c.level);
    StartWithMore& popUp = Make(false, c.shipped);
    StartWithMore& side = Make(true, c.shipped);
    EXPECT_EQ(popUp.gameObject().activeSelf(), c.popUp);
    EXPECT_EQ(side.gameObject().activeSelf(), c.side);
    // Both pointers are checked in the hidden cases too: an offer registers its form, side in
    // instanceOne and pop-up in instanceTwo, whether or not it shows.
    EXPECT_EQ(StartWithMore::instanceOne, &side);
    EXPECT_EQ(StartWithMore::instanceTwo, &popUp);
    // Both go before the next case, so two copies of one form are not alive at once to compete for
    // the same static pointer.
    world.DestroyNow(popUp.gameObject());
    world.DestroyNow(side.gameObject());
  }
  // Level 1 is neither in the list nor past its first entry, 3, so only openPopUpLevel can account
  // for the pop-up showing.
  keys::Level.Set(*world.services().prefs, 1);
  EXPECT_TRUE(Make(false, R"({"levels":[3]})", true).gameObject().activeSelf());  // forced by the scene
}

// The level scene, with the gateway.
class BoostGrantTest : public RunFixture {
 protected:
  // Reads the static pointer on each call, so it follows the scene that the latest Load() built; a
  // reference kept across a Load() would not.
  StartWithMore& MorePopUp() { return *StartWithMore::instanceTwo; }
};

TEST_F(BoostGrantTest, EachFormAsksWithItsOwnNumberAndAFailureChangesNothing) {
  keys::Level.Set(prefs(), 5);  // the double shot's pop-up level; the service is not up yet
  // Lists level 5 for the bigger start as well, which puts both pop-ups on one level and lets one
  // scene test both.
  SetRemote(R"({"AddMoreLevels": {"levels": [5]}})");
  Load();
  auto& shotPopUp = *DoubleShotPopUp::instanceTwo;
  auto& more = *StartWithMore::instanceTwo;
  ASSERT_TRUE(shotPopUp.gameObject().activeSelf());
  ASSERT_TRUE(more.gameObject().activeSelf());
  const int diamonds = stack().currentDiamondAmountInside;
  struct Case {
    std::function<void()> ask;
    int number;
  };
  const Case cases[] = {
      {[&] { shotPopUp.CallRew(); }, 2},
      {[&] { more.CallRew(); }, 9},
  };
  for (const Case& c : cases) {
    // The number is read straight after the call, with no step between: asking stores it at once.
    // The second ask overwrites the 2 of the first with 9, so neither case needs a reset.
    c.ask();
    EXPECT_EQ(keys::Reward.Get(prefs()), c.number);
  }
  // Gives the failed requests half a second to come back. Afterwards both panels must still be
  // open, the stack's count the same and the second roller closed.
  StepSeconds(0.5f);
  EXPECT_TRUE(shotPopUp.gameObject().activeSelf());
  EXPECT_TRUE(more.gameObject().activeSelf());
  EXPECT_EQ(stack().currentDiamondAmountInside, diamonds);
  EXPECT_FALSE(runner().doubleRoller);

  // The form is settled when the scene is built, so the new level takes effect only through the
  // Load() below.
  keys::Level.Set(prefs(), 9);  // past both first levels: the side buttons
  SetRemote(R"({"AddMoreLevels": {"levels": [5]}})");
  Load();
  ASSERT_TRUE(DoubleShotPopUp::instanceOne->gameObject().activeSelf());
  ASSERT_TRUE(StartWithMore::instanceOne->gameObject().activeSelf());
  // The side forms ask with 1 and 8, one below their pop-ups' 2 and 9. These are the same numbers
  // that RewardRoutesTest uses as positions in its table of receivers.
  DoubleShotPopUp::instanceOne->CallRew();
  EXPECT_EQ(keys::Reward.Get(prefs()), 1);
  StartWithMore::instanceOne->CallRew();
  EXPECT_EQ(keys::Reward.Get(prefs()), 8);
}

TEST_F(BoostGrantTest, TheDoubleShotOpensTheSecondRollerAndReportsItsForm) {
  // Level 7 brings up the side button and level 5 the pop-up; the same grant is then checked on
  // each form.
  for (const bool side : {true, false}) {
    SCOPED_TRACE(side ? "side" : "pop-up");
    keys::Level.Set(prefs(), side ? 7 : 5);
    Load();
    DoubleShotPopUp& offer = *(side ? DoubleShotPopUp::instanceOne : DoubleShotPopUp::instanceTwo);
    StepSeconds(0.3f);
    offer.GiveReward();
    // Either flag will do: the roller may have opened already, or its opening may be held in
    // openAfterMiniGame.
    EXPECT_TRUE(runner().doubleRoller || runner().openAfterMiniGame);
    const auto events = Events(world, "Rw_Completed");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].params, Params().Add("DoubleShoot", std::string(side ? "SideUI" : "PopUp")));
    // The closing has two stages: 0.15 s after the grant the offer is larger than its normal size,
    // and by 0.4 s it is switched off.
    StepSeconds(0.15f);
    EXPECT_GT(offer.gameObject().localScale().x, 1.0f);
    StepSeconds(0.25f);
    EXPECT_FALSE(offer.gameObject().activeSelf());
    // The next pass expects exactly one completed event, so the one from this pass has to go
    // first.
    world.services().analyticsEvents->Clear();
  }
}

TEST_F(BoostGrantTest, TheBiggerStartAddsThreeDiamondsWithinTheStacksBounds) {
  // This test does not set the level key, so the list names level 1, the level the scene opens on.
  SetRemote(R"({"AddMoreLevels": {"levels": [1]}})");
  Load();
  ASSERT_TRUE(MorePopUp().gameObject().activeSelf());
  const int before = stack().currentDiamondAmountInside;
  MorePopUp().GiveReward();
  // The count changes inside GiveReward, before any step. The closing of the offer and the
  // diamonds on show are checked only after half a second.
  EXPECT_EQ(stack().currentDiamondAmountInside, before + 3);
  StepSeconds(0.5f);
  EXPECT_FALSE(MorePopUp().gameObject().activeSelf());
  EXPECT_EQ(ShownDiamonds(), before + 3);

  Load();
  // Fills the stack to two below its limit, so that a grant of three cannot fit. With 20 slots and
  // 5 diamonds, 13 are added to make 18, and the grant must then stop at 20, not reach 21.
  stack().AddDiamond(stack().slotCount() - 2 - stack().currentDiamondAmountInside, nullptr, false);
  MorePopUp().GiveReward();
  EXPECT_EQ(stack().currentDiamondAmountInside, stack().slotCount());
}

TEST_F(BoostGrantTest, TheStartScreensMiddleStaysTheStartButtonWhileOffersShow) {
  // Level 3 shows the diamond offer; 2 the bigger start; 5 the double shot.
  for (int level : {2, 3, 5}) {
    SCOPED_TRACE(level);
    keys::Level.Set(prefs(), level);
    Load();
    StepSeconds(0.3f);
    GameObject* start = gm().startCanvas->FindChild(content::kStartButton);
    const Vec2 middle{world.screen().width / 2, world.screen().height / 2};
    // Asks what a press on the exact centre of the screen would reach. It must be the start button
    // itself, so an offer's panel or picture lying across the middle fails the test.
    GameObject* hit = Canvas::HitTest(world, middle);
    // The message gives the parent as well, because the offers use the same names for their
    // buttons and the hit's own name may not tell which offer is in the way.
    EXPECT_EQ(hit, start) << (hit ? hit->name() : "nothing") << " under "
                          << (hit && hit->parent() ? hit->parent()->name() : "");
    StartRun();
    EXPECT_FALSE(gm().startCanvas->activeSelf());  // the start screen's offers go with it
  }
}

// Every point of a button but its rim reaches that button, not one drawn over it.
void ExpectTakesEveryPress(World& world, const GameObject& button) {
  const Rect r = button.GetComponent<UiRect>()->ScreenRect();
  // Tries nine points, leaving out 3% at the sides and 10% at top and bottom. On a button 200 wide
  // and 100 high that means x at 6, 100 and 194 and y at 10, 50 and 90.
  for (float fx : {0.03f, 0.5f, 0.97f}) {
    for (float fy : {0.1f, 0.5f, 0.9f}) {
      const Vec2 at{r.min.x + fx * r.size().x, r.min.y + fy * r.size().y};
      // The hit may be a label or picture inside the button, so the loop climbs to the nearest
      // object with a UiButton. A hit with no button above it ends as null and fails the
      // comparison.
      const GameObject* hit = Canvas::HitTest(world, at);
      while (hit && !hit->GetComponent<UiButton>()) hit = hit->parent();
      EXPECT_EQ(hit, &button) << button.name() << " at (" << fx << ", " << fy << ") gives "
                              << (hit ? hit->name() : "nothing");
    }
  }
}

TEST_F(BoostGrantTest, OffersAndSettingsTakeThePressesOnThemOverTheSideButton) {
  // Levels 7 and 9 show the roller upgrade and the diamond offer, with the side double shot.
  const std::pair<int, const char*> offers[] = {{7, content::kCollectablePopUp},
                                                {9, content::kNewDiamondPopUp}};
  for (const auto& [level, name] : offers) {
    SCOPED_TRACE(name);
    keys::Level.Set(prefs(), level);
    Load();
    StepSeconds(0.3f);
    // Without the side button on screen there would be nothing to compete for the presses, and the
    // checks below would prove little.
    ASSERT_TRUE(gm().doubleShootSideUI->activeInHierarchy());
    GameObject* offer = world.FindByName(name);
    ASSERT_TRUE(offer && offer->activeInHierarchy());
    for (const char* button :
         {content::kOfferGetButton, content::kOfferLoseButton, content::kOfferCloseButton}) {
      ExpectTakesEveryPress(world, *offer->FindChild(button));
    }
  }
  // The settings opened over the offer.
  Tap(*world.FindByName(content::kSettingsButton));
  // The scene is still that of the last pass, level 9, so the toggles are tried with the diamond
  // offer and the side button both present.
  for (const char* toggle : {content::kSoundToggle, content::kMusicToggle}) {
    ExpectTakesEveryPress(world, *world.FindByName(toggle));
  }
}

bool Meet(const Rect& a, const Rect& b) {
  // The comparisons are strict, so rectangles that only share an edge do not meet: spans 0 to 10
  // and 10 to 20 fail on 10 < 10.
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The band a label's letters fill: its rect's width, one line of its size about its middle.
Rect TextBand(const UiLabel& label) {
  const Rect r = label.gameObject().GetComponent<UiRect>()->ScreenRect();
  // The font size is in the rect's own units, and screen height over sizeDelta.y turns it into
  // screen units. Size 40 in a rect 100 high drawn 50 high gives half = 40 * 50 / 100 / 2 = 10, a
  // band of 20. The rect needs a sizeDelta.y other than zero.
  const float half = label.fontSize * r.size().y / UiRect::Of(label.gameObject()).sizeDelta.y / 2;
  return {{r.min.x, r.center().y - half}, {r.max.x, r.center().y + half}};
}

TEST_F(BoostGrantTest, AnOffersWordsStayClearOfItsButtonsAndOfEachOther) {
  Load();
  for (const char* name : {content::kNewDiamondPopUp, content::kNewRollerPopUp, content::kCollectablePopUp,
                           content::kMachinePopUp, content::kStartWithMorePopUp, content::kDoubleShotPopUp,
                           content::kNewHandPopUp}) {
    SCOPED_TRACE(name);
    // The search includes inactive objects because offers that are not due on this level are
    // switched off; each is then switched on by hand.
    GameObject& panel = *world.FindByName(name, /*includeInactive=*/true);
    panel.SetActive(true);
    // Offers open and close by scaling, and a panel caught at a small scale would give small rects
    // that hide an overlap.
    panel.SetLocalScale(Vec3::One());
    std::vector<const GameObject*> buttons;
    for (const char* b : {content::kOfferGetButton, content::kOfferLoseButton}) {
      // A panel that lacks one of the two buttons is checked against the one it has.
      if (const GameObject* o = panel.FindChild(b)) buttons.push_back(o);
    }
    for (const UiLabel* label : panel.GetComponentsInChildren<UiLabel>()) {
      if (label->gameObject().GetComponentInParent<UiButton>()) continue;  // a button's own words
      for (const GameObject* b : buttons) {
        EXPECT_FALSE(Meet(TextBand(*label), b->GetComponent<UiRect>()->ScreenRect()))
            << "\"" << label->text << "\" runs into " << b->name();
      }
    }
  }
  // The hand offer's rows: each amount beside its caption, and the hand above them all.
  GameObject& hand = *gm().newHandPopUp;
  // The loop above left the hand offer switched on at full scale, so its rects can be measured
  // here. Whole rects are compared, not just the bands of letters.
  for (const char* row : {"Power", "Range", "Rate"}) {
    const GameObject& card = *hand.FindChild(row);
    EXPECT_FALSE(Meet(card.FindChild("Caption")->GetComponent<UiRect>()->ScreenRect(),
                      card.FindChild("Amount")->GetComponent<UiRect>()->ScreenRect()))
        << row;
    EXPECT_FALSE(Meet(hand.FindChild("Hand")->GetComponent<UiRect>()->ScreenRect(),
                      card.GetComponent<UiRect>()->ScreenRect()))
        << row;
  }
}

TEST_F(BoostGrantTest, TheShopsButtonsBuyThroughThePointer) {
  keys::Coin.Set(prefs(), 1000);
  Load();
  const int before = stack().currentDiamondAmountInside;
  // The first count upgrade costs 100 of the 1000 coins. The diamond, the saved level, the saved
  // coins and the label on screen must all follow from the one tap.
  Tap(*world.FindByName(content::kCountUpgradeButton));
  EXPECT_EQ(stack().currentDiamondAmountInside, before + 1);
  EXPECT_EQ(keys::CountLevel.Get(prefs()), 1);
  EXPECT_EQ(keys::Coin.Get(prefs()), 900);
  EXPECT_EQ(gm().coinText->text, "900");
  Tap(*world.FindByName(content::kPowerUpgradeButton));
  EXPECT_EQ(keys::PowerLevel.Get(prefs()), 1);
  EXPECT_FLOAT_EQ(keys::Power.Get(prefs()), 1.1f);
  EXPECT_FALSE(gm().started);  // buying never starts the run
}

TEST_F(BoostGrantTest, TheCountUpgradeIsSoldOutOnceEveryStartFillsTheDrum) {
  // This first scene serves only to learn the drum's slot count; the second Load() builds the
  // start from the numbers saved below.
  Load();
  const int slots = stack().slotCount();
  keys::Coin.Set(prefs(), 100000);
  // A start lays one diamond more than the saved amount. With 20 slots, 18 saved gives 19 at the
  // start, which leaves room for a single purchase.
  keys::StartDiamondAmount.Set(prefs(), slots - 2);
  keys::CountLevel.Set(prefs(), slots - 2);
  Load();
  const GameObject& count = *world.FindByName(content::kCountUpgradeButton);
  const UiLabel& price = *count.FindChild("Price")->GetComponent<UiLabel>();
  EXPECT_NE(price.text, "MAX");
  Tap(count);  // the last diamond the drum has room for
  EXPECT_EQ(stack().currentDiamondAmountInside, slots);
  EXPECT_EQ(keys::CountLevel.Get(prefs()), slots - 1);
  const int coins = keys::Coin.Get(prefs());

  // The first pass looks at the screen where the last upgrade was bought; the Load() at its end
  // gives the second pass a newly built one.
  for (int scene = 0; scene < 2; ++scene) {  // this start screen, and every later one
    SCOPED_TRACE(scene);
    EXPECT_EQ(
        world.FindByName(content::kCountUpgradeButton)->FindChild("Price")->GetComponent<UiLabel>()->text,
        "MAX");
    // No offer asks with -1, so if the tap requested an advertisement, the key would change and
    // show it.
    keys::Reward.Set(prefs(), -1);
    Tap(*world.FindByName(content::kCountUpgradeButton));
    EXPECT_EQ(keys::Coin.Get(prefs()), coins);
    EXPECT_EQ(keys::CountLevel.Get(prefs()), slots - 1);  // the locks grow no stronger
    EXPECT_EQ(keys::StartDiamondAmount.Get(prefs()), slots - 1);
    EXPECT_EQ(keys::Reward.Get(prefs()), -1);  // nor is it offered for an advertisement
    Load();
  }
  // A purchase that goes through here also shows that the coins were sufficient, so the refusals
  // above came from the full drum and not from the price.
  Tap(*world.FindByName(content::kPowerUpgradeButton));  // the power upgrade sells on
  EXPECT_LT(keys::Coin.Get(prefs()), coins);
}

// Three diamonds more have nowhere to go once the drum is full from the start: the bigger start is
// not offered for an advertisement that would add nothing.
TEST_F(BoostGrantTest, TheBiggerStartIsNotOfferedOnceEveryStartFillsTheDrum) {
  Load();
  const int slots = stack().slotCount();
  // Plenty of coins and a saved start one short of full: a single count upgrade is then enough to
  // fill the drum.
  keys::Coin.Set(prefs(), 100000);
  keys::StartDiamondAmount.Set(prefs(), slots - 2);
  keys::CountLevel.Set(prefs(), slots - 2);
  keys::Level.Set(prefs(), 5);  // a side-button level
  Load();
  StepSeconds(0.3f);
  GameObject& side = StartWithMore::instanceOne->gameObject();
  ASSERT_TRUE(side.activeInHierarchy());  // one diamond still has room
  Tap(*world.FindByName(content::kCountUpgradeButton));
  ASSERT_EQ(stack().currentDiamondAmountInside, slots);
  // The side button is allowed a moment to leave after the purchase; the later scenes below must
  // not show it in the first place.
  StepSeconds(0.3f);
  EXPECT_FALSE(side.activeSelf());  // it went with the last count upgrade
  for (int level : {5, 10}) {       // a later side-button level, and a pop-up level
    SCOPED_TRACE(level);
    // The upgrade is saved, so these starts fill the drum by themselves, and both forms must stay
    // hidden at either level.
    keys::Level.Set(prefs(), level);
    Load();
    EXPECT_FALSE(StartWithMore::instanceOne->gameObject().activeSelf());
    EXPECT_FALSE(MorePopUp().gameObject().activeSelf());
  }
}

TEST(RewardRoutesTest, EveryNumberReachesItsOffersInstance) {
  World world;
  // The tag carries the offer's type into the lambda as a value. Returning CanReward* gives the
  // same pointer type as the receivers, so the two compare directly.
  auto make = [&](auto tag, auto setup) -> CanReward* {
    using T = typename decltype(tag)::type;
    return &MakeLive<T>(world, "Offer", setup);
  };
  auto none = [](auto&) {};
  CanReward* shop = make(std::type_identity<UpgradeManager>{}, none);
  CanReward* shotSide =
      make(std::type_identity<DoubleShotPopUp>{}, [](DoubleShotPopUp& o) { o.sideUI = true; });
  CanReward* shotPopUp = make(std::type_identity<DoubleShotPopUp>{}, none);
  CanReward* hand =
      make(std::type_identity<NewHandPopUp>{}, [](NewHandPopUp& o) { o.finalOfferScreen = true; });
  // Made after the offer screen, so if it registered itself too, number 4 would lead to it and the
  // check below would fail.
  make(std::type_identity<NewHandPopUp>{}, none);  // a progress display is no offer screen
  CanReward* machine = make(std::type_identity<MachineStartLevelPopUp>{}, none);
  CanReward* diamond = make(std::type_identity<NewDiamondPopUp>{}, none);
  CanReward* roller = make(std::type_identity<NewRollerPopUp>{}, none);
  CanReward* moreSide = make(std::type_identity<StartWithMore>{}, [](StartWithMore& o) { o.sideUI = true; });
  CanReward* morePopUp = make(std::type_identity<StartWithMore>{}, none);
  CanReward* collectable = make(std::type_identity<CollectablePopUp>{}, none);
  world.Step();  // the offers that are not due switch off; they stay registered

  // The position in this list is the reward number: 8 is the bigger start's side button, for
  // example. Number 3 has no receiver among these offers.
  const std::vector<CanReward*> completion = {shop,    shotSide, shotPopUp, nullptr,   hand,       machine,
                                              diamond, roller,   moreSide,  morePopUp, collectable};
  for (int n = 0; n < static_cast<int>(completion.size()); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(OfferCompletionReceiver(n), completion[static_cast<std::size_t>(n)]);
    // Failures are passed on only for numbers up to 4, and 3 is null there as well; from 5 on a
    // failure reaches no offer.
    EXPECT_EQ(OfferFailureReceiver(n), n <= 4 ? completion[static_cast<std::size_t>(n)] : nullptr);
  }
  EXPECT_EQ(OfferCompletionReceiver(11), nullptr);
  EXPECT_EQ(OfferCompletionReceiver(-1), nullptr);

  // The shop was the first object created, so it is the front root, and its number, 0, must now
  // lead nowhere.
  world.DestroyNow(*world.roots().front());  // a destroyed offer is no longer reached
  EXPECT_EQ(OfferCompletionReceiver(0), nullptr);
}

}  // namespace
}  // namespace facet::test
