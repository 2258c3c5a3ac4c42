// What a grant promises, the vehicle wears: every diamond type, roller and hand the offers can
// grant changes what the vehicle shows to what the offer pictured, and the prints follow.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "content/Looks.h"
#include "content/OfferScreens.h"
#include "level/Keys.h"
#include "meta/CollectablePopUp.h"
#include "meta/MachineObjectSetter.h"
#include "meta/NewDiamondPopUp.h"
#include "meta/NewHandPopUp.h"
#include "meta/NewRollerPopUp.h"
#include "platform/gfx/MeshNames.h"
#include "platform/ui/UiImage.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// What one visible mesh looks like.
struct Look {
  std::string mesh;
  Color color;
  std::string texture;
  Vec3 scale;
  bool operator==(const Look&) const = default;
};

std::vector<Look> VisibleLooks(const GameObject& o) {
  std::vector<Look> looks;
  for (const MeshRenderer* r : o.GetComponentsInChildren<MeshRenderer>()) {
    if (r->enabled())
      looks.push_back({r->mesh, r->material.color, r->material.texture, r->gameObject().localScale()});
  }
  return looks;
}

// The one visible mesh of a diamond model or a print.
Look ModelLook(const GameObject& o) {
  const std::vector<Look> looks = VisibleLooks(o);
  EXPECT_EQ(looks.size(), 1u) << o.name();
  return looks.empty() ? Look{} : looks.front();
}

class LooksTest : public RunFixture {};

TEST_F(LooksTest, EveryDiamondGrantDressesTheDrumAndItsPrintsAsItsOfferPictured) {
  keys::StartDiamondAmount.Set(prefs(), 19);
  Load();
  StartRun();
  NewDiamondPopUp& offer = *NewDiamondPopUp::instance;
  std::vector<Look> seen;
  for (int type = 0; type < content::kDiamondLooks; ++type) {
    SCOPED_TRACE(testing::Message() << "diamond type " << type);
    Color promised = content::DiamondLookOf(0).color;
    if (type > 0) {
      offer.Set();
      promised = offer.diamondImage->color;
      offer.GiveReward();
    }
    ASSERT_EQ(keys::CurrentDiamondNum.Get(prefs()), type);
    StepSeconds(0.3f);
    EXPECT_EQ(stack().VisibleDiamondModels(), 20);
    const Look look = ModelLook(*stack().diamondsInside[0]->child(0));
    EXPECT_EQ(look.color, promised);
    for (const Look& before : seen) EXPECT_FALSE(look == before);
    seen.push_back(look);
    // The newest print wears the same mesh, colour and pattern.
    ASSERT_FALSE(Prints().empty());
    const Look print = ModelLook(*Prints().back());
    EXPECT_EQ(std::tie(print.mesh, print.color, print.texture),
              std::tie(look.mesh, look.color, look.texture));
  }
}

TEST_F(LooksTest, EveryRollerGrantDressesTheDrumAsItsOffersPictured) {
  Load();
  NewRollerPopUp& offer = *NewRollerPopUp::instance;
  CollectablePopUp& upgrade = *CollectablePopUp::instance;
  const GameObject& drum =
      stack().rollersInside[0]->GetComponentInChildren<MachineObjectSetter>()->gameObject();
  std::vector<std::vector<Look>> seen;
  for (int roller = 0; roller < content::kRollerLooks; ++roller) {
    SCOPED_TRACE(testing::Message() << "roller " << roller);
    Color promised = content::RollerColor(0);
    if (roller > 0) {
      offer.Set();
      upgrade.Set();
      promised = offer.rollerImage->color;
      EXPECT_EQ(upgrade.afterImage->color, promised);
      offer.GiveReward();
    }
    ASSERT_EQ(keys::CurrentRollerNum.Get(prefs()), roller);
    Step();
    const std::vector<Look> looks = VisibleLooks(drum);
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(looks.front().color, promised);  // the body
    // Rollers 7 to 9 have gems set round their face by the dresser.
    const auto gems =
        std::count_if(looks.begin(), looks.end(), [](const Look& l) { return l.mesh == mesh::kDiamond; });
    EXPECT_EQ(gems, roller >= 7 && roller <= 9 ? 8 : 0);
    for (const std::vector<Look>& before : seen) EXPECT_FALSE(looks == before);
    seen.push_back(looks);
  }
}

TEST_F(LooksTest, TheTakenHandLooksLikeItsOfferPictureOnBothSides) {
  Load();
  auto gloves = [&] {
    std::vector<Look> looks = VisibleLooks(*stack().leftHand);
    for (const Ref<GameObject>& hand : stack().handsInside) {
      for (const Look& l : VisibleLooks(*hand)) looks.push_back(l);
    }
    return looks;
  };
  std::vector<Color> seen{content::HandColor(0)};
  Color promised;
  for (int hand = 0; hand <= NewHandPopUp::kLastOfferedHand; ++hand) {
    SCOPED_TRACE(testing::Message() << "offer at hand " << hand);
    keys::CurrentHandNumber.Set(prefs(), hand);
    gm().OpenNewHandPopUp();
    NewHandPopUp& offer = *NewHandPopUp::instance;
    promised = offer.handImage->color;
    offer.GiveReward();
    stack().SetHands();  // as the next level's vehicle does
    const std::vector<Look> shown = gloves();
    ASSERT_EQ(shown.size(), 2u);  // one glove on each side
    for (const Look& glove : shown) EXPECT_EQ(glove.color, promised);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), promised), 0);
    seen.push_back(promised);
  }
  // The last hand, on the vehicle of the next level.
  world.LoadSceneNow(kLevelScene);
  Step();
  ASSERT_EQ(keys::CurrentHandNumber.Get(prefs()), NewHandPopUp::kLastOfferedHand + 1);
  const std::vector<Look> shown = gloves();
  ASSERT_EQ(shown.size(), 2u);
  for (const Look& glove : shown) EXPECT_EQ(glove.color, promised);
}

// A damaged or hand-edited save with an owned item below 0 wears the start look, with a warning
// that names the key: the drum showed no diamond and the vehicle no hands.
TEST_F(LooksTest, AnOwnedItemBelowZeroInTheSaveWearsTheStartLook) {
  LogCapture log(LogLevel::Warning);
  prefs().SetInt("CurrentDiamondNum", -1);
  prefs().SetInt("CurrentHandNumber", -2);
  keys::StartDiamondAmount.Set(prefs(), 19);
  Load();
  StartRun();
  StepSeconds(0.3f);
  EXPECT_EQ(stack().VisibleDiamondModels(), 20);
  EXPECT_EQ(ModelLook(*stack().diamondsInside[0]).color, content::DiamondLookOf(0).color);
  std::vector<Look> gloves = VisibleLooks(*stack().leftHand);
  for (const Ref<GameObject>& hand : stack().handsInside) {
    for (const Look& l : VisibleLooks(*hand)) gloves.push_back(l);
  }
  ASSERT_EQ(gloves.size(), 2u);
  for (const Look& glove : gloves) EXPECT_EQ(glove.color, content::HandColor(0));
  for (const char* key : {"CurrentDiamondNum", "CurrentHandNumber"}) {
    EXPECT_EQ(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [key](const LogCapture::Line& l) { return l.text.find(key) != std::string::npos; }),
        1)
        << key;  // once, however often it is read
  }
}

}  // namespace
}  // namespace facet::test
