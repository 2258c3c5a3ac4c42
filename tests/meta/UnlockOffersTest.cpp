// The four unlock offers: their level lists, caps and got flags, what they show, their reward
// numbers and what a grant changes.
#include <gtest/gtest.h>

#include <functional>

#include "content/Looks.h"
#include "content/OfferScreens.h"
#include "level/Keys.h"
#include "meta/CollectablePopUp.h"
#include "meta/MachineObjectSetter.h"
#include "meta/MachineStartLevelPopUp.h"
#include "meta/NewDiamondPopUp.h"
#include "meta/NewRollerPopUp.h"
#include "meta/OfferTestSupport.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// One member of the family, as the table of cases needs it.
struct Member {
  const char* name;
  keys::IntKey counter, flag;
  int lastOffered;        // the highest counter that is still offered
  const char* levels;     // the remote key of its list
  std::string analytics;  // the "Rw_Completed" parameter; empty: no event
  std::function<UnlockOffer&(World&)> make;
};

template <typename Offer>
std::function<UnlockOffer&(World&)> Maker(std::function<void(Offer&, World&)> setup) {
  return [setup](World& w) -> UnlockOffer& {
    return MakeLive<Offer>(w, "Offer", [&](Offer& o) {
      GameObject& button = w.CreateObject("Get", nullptr);
      o.GetButton = Ref<UiButton>(&button.AddComponent<UiButton>());
      setup(o, w);
    });
  };
}

Ref<UiLabel> NewLabel(World& w) { return Ref<UiLabel>(&w.CreateObject("Label").AddComponent<UiLabel>()); }
Ref<UiImage> NewImage(World& w) { return Ref<UiImage>(&w.CreateObject("Image").AddComponent<UiImage>()); }

std::vector<Member> Family() {
  std::vector<SpriteLook> images;
  for (int i = 0; i < 6; ++i) images.push_back({"roller" + std::to_string(i)});
  return {
      {"diamond", keys::CurrentDiamondNum, keys::GotNewDiamond, 12, "NewDiamondLevels", "New_Diamond",
       Maker<NewDiamondPopUp>([](NewDiamondPopUp& o, World& w) {
         o.powerAddText = NewLabel(w);
         o.diamondAddAmountText = {"amounts", R"({"powerAddAmount":[0,2,4,6,8]})"};
       })},
      {"roller", keys::CurrentRollerNum, keys::GotRoller, 17, "NewRollerLevels", "NewRoller",
       Maker<NewRollerPopUp>([](NewRollerPopUp& o, World& w) {
         o.powerAddText = NewLabel(w);
         o.hpu.powerAddAmount = {0, 3, 5};
       })},
      {"collectable", keys::CurrentRollerNum, keys::GotRoller, 4, "RollerUpgradeLevels", "",
       Maker<CollectablePopUp>([images](CollectablePopUp& o, World& w) {
         o.objectImages = images;  // six images: counters 0 to 4 have a next one
         o.beforeImage = NewImage(w);
         o.afterImage = NewImage(w);
         o.beforeText = NewLabel(w);
         o.afterText = NewLabel(w);
       })},
      {"machine", keys::CurrentMachineNum, keys::GotMachine, 15, "NewMachineLevels", "Start_Machine",
       Maker<MachineStartLevelPopUp>([](MachineStartLevelPopUp& o, World& w) {
         o.beforeText = NewLabel(w);
         o.afterText = NewLabel(w);
       })},
  };
}

class UnlockOffersTest : public SceneFixture {
 protected:
  PrefsStore& prefs() { return *world.services().prefs; }
  // The offer's list holds 12 and 20.
  void ListLevels(const Member& m) {
    const std::string key = m.levels;
    const std::string array = key == "NewRollerLevels"    ? "popUpLevels"
                              : key == "NewDiamondLevels" ? "levels"
                                                          : "popUpLevel";
    ASSERT_TRUE(
        world.services().remoteConfig->LoadDocument("{\"" + key + "\": {\"" + array + "\": [12, 20]}}"));
  }
};

TEST_F(UnlockOffersTest, EachOfferShowsOnItsLevelsWithinItsCapOncePerLevel) {
  struct Case {
    int level, counter, flag;  // counter relative to the cap: 0 is the cap itself
    bool shown;
    int flagAfter;
  };
  const Case cases[] = {
      {12, 0, 0, true, 0},                         // listed, at the cap, not taken
      {20, -3, 0, true, 0}, {12, 0, 1, false, 1},  // taken on this level number already
      {13, 0, 1, false, 0},                        // the first level outside the list clears the flag
      {12, 1, 0, false, 0},                        // past the cap: never offered
      {13, 1, 1, false, 1},                        // ... and the flag is left alone
  };
  for (const Member& m : Family()) {
    ListLevels(m);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << m.name << ": level " << c.level << ", counter " << c.counter << ", flag " << c.flag);
      keys::Level.Set(prefs(), c.level);
      m.counter.Set(prefs(), m.lastOffered + c.counter);
      m.flag.Set(prefs(), c.flag);
      UnlockOffer& offer = m.make(world);
      Step();
      EXPECT_EQ(offer.gameObject().activeSelf(), c.shown);
      EXPECT_EQ(m.flag.Get(prefs()), c.flagAfter);
      if (c.shown) {
        StepSeconds(0.25f);
        EXPECT_NEAR(offer.gameObject().localScale().x, 1.0f, 1e-4f);
      }
      world.DestroyNow(offer.gameObject());
    }
  }
}

TEST_F(UnlockOffersTest, AGrantRaisesTheCounterMarksTheLevelAndReports) {
  for (const Member& m : Family()) {
    SCOPED_TRACE(m.name);
    ListLevels(m);
    keys::Level.Set(prefs(), 20);
    m.counter.Set(prefs(), 2);
    m.flag.Set(prefs(), 0);
    UnlockOffer& offer = m.make(world);
    Step();
    ASSERT_TRUE(offer.gameObject().activeSelf());

    offer.RewardedFailed();  // a failed advertisement leaves the offer as it was
    EXPECT_EQ(m.counter.Get(prefs()), 2);
    EXPECT_TRUE(offer.GetButton->enabled());

    offer.GiveReward();
    EXPECT_EQ(m.counter.Get(prefs()), 3);
    // The roller upgrade marks the roller flag it tests, so the level does not offer it again.
    EXPECT_EQ(m.flag.Get(prefs()), 1);
    const auto events = Events(world, "Rw_Completed");
    if (m.analytics.empty()) {
      EXPECT_TRUE(events.empty());
    } else {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].params, Params().Add(m.analytics, 20));
    }
    const bool machine = std::string(m.name) == "machine";
    EXPECT_EQ(offer.GetButton->enabled(), machine);  // the machine offer leaves its button alone
    StepSeconds(0.35f);
    EXPECT_NEAR(offer.gameObject().localScale().x, 0.0f, 1e-4f);
    EXPECT_EQ(offer.gameObject().activeSelf(), !machine);  // the others shrink but stay switched on

    m.make(world);  // the same level built again
    Step();
    EXPECT_EQ(world.FindAll<UnlockOffer>().size(), machine ? 0u : 1u);
    world.services().analyticsEvents->Clear();
    for (UnlockOffer* o : world.FindAll<UnlockOffer>(true)) world.DestroyNow(o->gameObject());
  }
}

TEST_F(UnlockOffersTest, TheScreensShowTheNextUnlock) {
  keys::Level.Set(prefs(), 3);
  ASSERT_TRUE(world.services().remoteConfig->LoadDocument(
      R"({"NewDiamondLevels": {"levels": [3]}, "NewRollerLevels": {"popUpLevels": [3]},
          "RollerUpgradeLevels": {"popUpLevel": [3]}, "NewMachineLevels": {"popUpLevel": [3]}})"));
  std::vector<Member> family = Family();
  struct Case {
    int member, counter;
    std::vector<std::string> texts;  // the labels, as the member's shows them
  };
  const Case cases[] = {
      {0, 3, {"+6"}},
      {0, 7, {"+8"}},  // past the amounts: the last one
      {1, 1, {"+3"}},
      {1, 9, {"+5"}},
      {2, 2, {"Level3", "Level4"}},
      {3, 15, {"Level16", "Level17"}},  // no space between word and number
  };
  for (const Case& c : cases) {
    const Member& m = family[static_cast<std::size_t>(c.member)];
    SCOPED_TRACE(::testing::Message() << m.name << " at " << c.counter);
    m.counter.Set(prefs(), c.counter);
    UnlockOffer& offer = m.make(world);
    Step();
    std::vector<std::string> texts;
    if (auto* d = dynamic_cast<NewDiamondPopUp*>(&offer)) texts = {d->powerAddText->text};
    if (auto* r = dynamic_cast<NewRollerPopUp*>(&offer)) texts = {r->powerAddText->text};
    if (auto* k = dynamic_cast<CollectablePopUp*>(&offer)) {
      texts = {k->beforeText->text, k->afterText->text};
      EXPECT_EQ(k->beforeImage->sprite, "roller2");
      EXPECT_EQ(k->afterImage->sprite, "roller3");
    }
    if (auto* mm = dynamic_cast<MachineStartLevelPopUp*>(&offer))
      texts = {mm->beforeText->text, mm->afterText->text};
    EXPECT_EQ(texts, c.texts);
    world.DestroyNow(offer.gameObject());
  }
}

TEST_F(UnlockOffersTest, TheAmountLabelPopsAfterTheScreenStartsGrowing) {
  keys::Level.Set(prefs(), 12);
  ListLevels(Family()[0]);
  auto& offer = dynamic_cast<NewDiamondPopUp&>(Family()[0].make(world));
  Step();
  GameObject& label = offer.powerAddText->gameObject();
  StepSeconds(0.15f);
  EXPECT_LT(label.localScale().x, 0.01f);
  StepSeconds(0.2f);
  EXPECT_GT(label.localScale().x, 1.0f);
  StepSeconds(0.4f);
  EXPECT_NEAR(label.localScale().x, 1.0f, 1e-4f);
}

TEST_F(UnlockOffersTest, TheRollerModelsFollowTheSavedRoller) {
  struct Case {
    int roller;
    bool showcase;
    int shownModel;  // -1: the object's own renderer
  };
  const int modelCount = content::kRollerLooks - 1;  // one per roller after the first
  const Case cases[] = {
      {0, false, -1}, {0, true, 0}, {2, false, 1}, {2, true, 2}, {40, false, modelCount - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "roller " << c.roller << (c.showcase ? ", showcase" : ""));
    keys::CurrentRollerNum.Set(prefs(), c.roller);
    GameObject& holder = world.CreateObject("Vehicle");
    GameObject& models = content::AddRollerModels(holder, c.showcase);
    Step();
    auto& setter = *models.GetComponent<MachineObjectSetter>();
    ASSERT_EQ(setter.objectsInside.size(), static_cast<std::size_t>(modelCount));
    for (int i = 0; i < modelCount; ++i)
      EXPECT_EQ(setter.objectsInside[i]->activeSelf(), i == c.shownModel) << i;
    EXPECT_EQ(models.GetComponent<MeshRenderer>()->enabled(), c.shownModel < 0);
    world.DestroyNow(holder);
  }
  MakeLive<MachineObjectSetter>(world, "Empty", [](MachineObjectSetter&) {
  }).SetObjects();  // nothing to dress
}

// The level scene: the roller offer re-dresses the setters and the diamond offer the stack.
class UnlockGrantTest : public RunFixture {};

TEST_F(UnlockGrantTest, GrantsRedressTheVehicleAtOnce) {
  SetRemote(R"({"NewDiamondLevels": {"levels": [1]}, "NewRollerLevels": {"popUpLevels": [1]}})");
  course = [](World& w) { content::AddRollerModels(w.CreateObject("Showcase"), false); };
  Load();
  ASSERT_TRUE(NewRollerPopUp::instance->gameObject().activeSelf());
  NewRollerPopUp::instance->GiveReward();
  auto* setter = world.Find<MachineObjectSetter>();
  ASSERT_NE(setter, nullptr);
  EXPECT_TRUE(setter->objectsInside[0]->activeSelf());

  NewDiamondPopUp::instance->GiveReward();
  GameObject* model = stack().diamondsInside[0]->child(0);
  auto* drop = model->GetComponent<DropObject>();
  ASSERT_NE(drop, nullptr);
  EXPECT_TRUE(drop->diamondsInside[0]->activeSelf());  // type 1
}

}  // namespace
}  // namespace facet::test
