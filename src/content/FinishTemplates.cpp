/*
 * Builds the object trees for the finish, its line barrels, the in-game barrel, the final
 * collectables and the money pieces. Each template pairs a name with a builder that fills a given
 * root with shapes, labels and trigger volumes, then hands the gameplay components pointers to the
 * children they work on. The finish template nests the others: its barrel line holds the line
 * barrel's template and its arrangement holds the collectable's. Nothing here moves anything; the
 * components do that later, through the fields set here, so a child that is removed or renamed
 * must be checked against those fields.
 */
#include "content/FinishTemplates.h"

#include <string>

#include "content/Layers.h"
#include "content/Resources.h"
#include "content/TemplateKit.h"
#include "content/Templates.h"
#include "finish/FinalCollectable.h"
#include "finish/FinalDizilim.h"
#include "finish/FinishSingleLiner.h"
#include "finish/FinishWinner.h"
#include "finish/SingleVaril.h"
#include "level/Keys.h"
#include "platform/gfx/MeshNames.h"
#include "platform/render/DeformableMesh.h"

namespace facet::content {
namespace {

using kit::Box;
using kit::Child;
using kit::Label;
using kit::Volume;

namespace colors {
constexpr Color kFinishLine = Color::Hex(0x212529);
constexpr Color kFinalArea = Color::Hex(0xffe8cc);
constexpr Color kBarrel = Color::Hex(0xe8590c);
constexpr Color kLineBarrel = Color::Hex(0xd9480f);
constexpr Color kGaugeBack = Color::Hex(0x343a40);
constexpr Color kGaugeFill = Color::Hex(0x51cf66);
constexpr Color kCoin = Color::Hex(0xfcc419);
constexpr Color kReward = Color::Hex(0xcc5de8);
constexpr Color kRewardRibbon = Color::Hex(0xfff3bf);
constexpr Color kMarker = Color::Hex(0xf03e3e);
constexpr Color kPole = Color::Hex(0xf1f3f5);
constexpr Color kCollectable = Color::Hex(0xf783ac);
}  // namespace colors

// Makes `money` a pile of coins tagged "Money" with its trigger volume, as wide as `width`.
void DressMoney(GameObject& money, float width) {
  Volume(money, "Money", layers::kDefault, {width, 1, 1});
  for (int i = 0; i < 3; ++i) {
    static constexpr const char* kCoins[] = {"Coins0", "Coins1", "Coins2"};
    // A piece wider than 2 lies flat, its coins a third of the width apart: width 6 puts them at x
    // -2, 0 and 2. A narrower one stacks them at y -0.12, 0 and 0.12.
    const float x = width > 2 ? (static_cast<float>(i) - 1) * width / 3 : 0;
    const float y = width > 2 ? 0 : static_cast<float>(i) * 0.12f - 0.12f;
    Box(money, kCoins[i], {x, y, 0}, {0.5f, 0.1f, 0.5f}, colors::kCoin, mesh::kCylinder);
  }
}

// Adds a money piece as a child of something else, while MoneyTemplate dresses a root that already
// exists; both go through DressMoney, so they match in tag and volume.
GameObject& BuildMoney(GameObject& parent, const char* name, Vec3 position, float width) {
  GameObject& money = Child(parent, name, position);
  DressMoney(money, width);
  return money;
}

// The gauge on a barrel's front: a dark back the height of the full gauge and the fill, whose
// local z (turned to point up) grows from SingleVaril::kGaugeStart to maxScaler.
GameObject& BuildGauge(GameObject& parent, Vec3 position, float scale) {
  GameObject& holder = Child(parent, "Gauge", position);
  holder.SetLocalScale(Vec3::One() * scale);
  // Measured before the holder's scale: at 0.55 the full gauge is about 1.39 high. It must agree
  // with the scale at which SingleVaril stops the fill, or the fill ends short of the back or runs
  // past it.
  const float full = 2.518268f;
  Box(holder, "GaugeBack", {0, full / 2, 0.03f}, {0.34f, full + 0.08f, 0.05f}, colors::kGaugeBack);
  GameObject& fill = Child(holder, "FillVaril");
  fill.SetLocalEulerAngles({-90, 0, 0});
  fill.SetLocalScale({0.26f, 0.06f, SingleVaril::kGaugeStart});
  // Shifted by half its length, the box starts at the fill's origin, so scaling the fill's z
  // raises the top and leaves the foot in place.
  Box(fill, "Fill", {0, 0, 0.5f}, {1, 1, 1}, colors::kGaugeFill);
  return fill;
}

void BuildLineBarrel(GameObject& root) {
  root.SetTag("FinalVaril");
  root.SetLayer(layers::kFinal);
  auto& varil = root.AddComponent<SingleVaril>();
  // The volume sits on the root and not on Body, so the wobble of the drums does not change what
  // can be hit.
  root.AddComponent<BoxCollider>(Vec3{kRoadWidth, 2, 1.6f}, Vec3{0, 1, 0}).SetTrigger(true);
  Label(root, "PowerText", {0, 1.0f, -1.05f}, "0", 0.9f);
  // Three barrels side by side across the road: one wall that wobbles as one.
  GameObject& body = Child(root, "Body");
  varil.scaleVariler = &body;
  static constexpr const char* kDrums[] = {"Barrel0", "Barrel1", "Barrel2"};
  for (int i = 0; i < 3; ++i) {
    Box(body, kDrums[i], {(static_cast<float>(i) - 1) * 2.1f, 0.9f, 0}, {2.0f, 1.8f, 1.6f},
        colors::kLineBarrel, mesh::kBarrel);
  }
  varil.fillVaril = &BuildGauge(root, {1.45f, 0.25f, -0.95f}, 0.55f);
  varil.moneyInside = &BuildMoney(root, "Money", {0, 0.9f, 0}, kRoadWidth - 0.4f);
  // This is 2 past the barrel, midway to the next, and clear of both volumes, which reach only 0.8
  // either side of their barrels.
  varil.moneyFallPosition = &Child(root, "MoneyFallPosition", {0, 0.5f, kBarrelSpacing / 2});
}

void BuildInGameBarrel(GameObject& root) {
  root.SetTag("InGameVaril");
  auto& varil = root.AddComponent<SingleVaril>();
  varil.ingameVaril = true;
  Label(root, "PowerText", {0, 2.1f, -0.8f}, "0", 0.7f);
  GameObject& body = Child(root, "Body");
  varil.scaleVariler = &body;
  Box(body, "Barrel", {0, 0.8f, 0}, {1.4f, 1.6f, 1.4f}, colors::kBarrel, mesh::kBarrel);
  varil.fillVaril = &BuildGauge(root, {0.45f, 0.2f, -0.75f}, 0.5f);
  // The area is 3 long around z -1.5, so it covers the road from 3 before the barrel up to its
  // centre.
  Volume(Child(root, "InGameVarilArea", {0, 0, -1.5f}), "InGameVarilArea", layers::kDefault, {2.4f, 0.4f, 3});
  // The reward box inside: it opens the in-game reward once its barrel is emptied.
  GameObject& reward = Box(root, "Reward", {0, 0.8f, 0}, {0.6f, 0.6f, 0.6f}, colors::kReward);
  // Sizes here are in the reward's own space, which is scaled by 0.6: the volume comes out 0.96
  // wide, and the ribbon at 1.05 stands just proud of the box.
  Volume(reward, "InGameVarilReward", layers::kDefault, {1.6f, 1.6f, 1.6f});
  Box(reward, "Ribbon", {0, 0, 0}, {1.05f, 0.2f, 1.05f}, colors::kRewardRibbon);
  // The field that holds coins in a line barrel holds the reward box here, so a change to how
  // SingleVaril treats its contents has to suit both.
  varil.moneyInside = &reward;
  varil.moneyFallPosition = &Child(root, "MoneyFallPosition", {0, 0.4f, 3});
}

void BuildCollectable(GameObject& root) {
  auto& collectable = root.AddComponent<FinalCollectable>();
  root.AddComponent<BoxCollider>(Vec3{1.4f, 1.6f, 1.4f}, Vec3{0, 0.8f, 0}).SetTrigger(true);
  Label(root, "PowerText", {0, 1.95f, -0.75f}, "0", 0.5f);
  GameObject& body = Child(root, "Body", {0, 0.8f, 0});
  body.SetLocalScale({1.2f, 1.3f, 1.2f});
  auto& mesh = body.AddComponent<DeformableMesh>();
  mesh.mesh = mesh::kDiamond;
  mesh.material.color = colors::kCollectable;
  collectable._renderer = &mesh;
  collectable.moneysInside.emplace_back(&BuildMoney(root, "Money0", {-0.25f, 0.6f, 0}, 0.8f));
  collectable.moneysInside.emplace_back(&BuildMoney(root, "Money1", {0.25f, 0.6f, 0}, 0.8f));
}

// The best-score marker: a flag on a pole, with a stripe across the lane it stands in.
GameObject& BuildMarker(GameObject& root) {
  // A child of the finish root, not of the barrel line, so its local z counts from the finish line
  // and starts level with the first barrel.
  GameObject& marker = Child(root, "HighScoreSigner", {0, 0, kBarrelLineStart});
  Box(marker, "Stripe", {0, 0.03f, 0}, {1.6f, 0.05f, 0.3f}, colors::kMarker);
  Box(marker, "Pole", {0, 1.3f, 0}, {0.08f, 2.6f, 0.08f}, colors::kPole, mesh::kCylinder);
  Box(marker, "Flag", {0.4f, 2.3f, 0}, {0.8f, 0.5f, 0.04f}, colors::kMarker);
  Label(marker, "Best", {0.4f, 2.3f, -0.05f}, "BEST", 0.3f);
  return marker;
}

}  // namespace

Template MoneyTemplate() {
  return {"Money", [](GameObject& root) { DressMoney(root, 0.8f); }};
}

Template FinishVarilTemplate() { return {"FinishVaril", BuildLineBarrel}; }

Template InGameVarilTemplate() { return {"InGameVaril", BuildInGameBarrel}; }

Template FinalCollectableTemplate() { return {"FinalCollectable", BuildCollectable}; }

Template FinishTemplate() {
  // Read once, when the template is made, and captured by value, so every finish built from this
  // template gets the same text without another load.
  const std::string powers = LoadTextResource(keys::FinalVarilPowers.resource).text;
  return {
      "Finish", [powers](GameObject& root) {
        root.SetTag("FinishPrefab");
        GameObject& line =
            Box(root, "FinishLine", {0, 0.02f, 0}, {kRoadWidth, 1, 1}, colors::kFinishLine, mesh::kQuad);
        // The line's x scale is already the road's width, so a volume 1 wide spans the whole road;
        // using kRoadWidth here would apply it twice.
        Volume(line, "Finish", layers::kDefault, {1, 3, 0.5f}, {0, 1.5f, 0});
        // The final area: the road past the line, where prints fire the finish rays.
        GameObject& area = Child(root, "FinalAlani", {0, 0, kFinalAreaLength / 2});
        area.SetLayer(layers::kGround);
        area.SetTag("FinalAlani");
        // Centred half the area's length past the line, the box runs from the line to
        // kFinalAreaLength, and its top lies at road height, y 0.
        area.AddComponent<BoxCollider>(Vec3{kRoadWidth, 1, kFinalAreaLength}, Vec3{0, -0.5f, 0});
        Box(area, "Road", {0, -0.5f, 0}, {kRoadWidth, 1, kFinalAreaLength}, colors::kFinalArea, mesh::kRoad);

        // The final object: the arrangement across the road, and the "Winner" volume past it.
        GameObject& finalObject =
            Child(root, "FinalObject", {0, 0, kBarrelLineStart + FinishSingleLiner::kFinalObjectGap});
        // Starting at x -2 with a column step of 2 puts the three columns at -2, 0 and 2; change
        // the offset together with xDife to keep them centred.
        GameObject& arrangement = Child(finalObject, "FinalDizilim", {-2, 0, 0});
        auto& dizilim = arrangement.AddComponent<FinalDizilim>();
        dizilim.zDif = kArrangementRowSpacing;
        dizilim.xDife = 2;
        dizilim.zetAmount = kArrangementRows;
        dizilim.finalObjectPrefab = FinalCollectableTemplate();
        dizilim.startAmount = 10;
        dizilim.amountIncrease = 5;
        dizilim.amountIncreaseIncreaseAmount = 5;
        dizilim.carpan = 2;
        // This gives 3 * 5 + 4 = 19. With n barrels and a gap of 14, the volume stands at 16 + 4(n
        // - 1) + 14 + 19 = 45 + 4n: 23 barrels put it at 137, still on the final area, but 24 put
        // it at 141, past its end.
        const float winnerZ = kArrangementRowSpacing * (kArrangementRows - 1) + kWinnerBeyondArrangement;
        GameObject& winner = Child(finalObject, "Winner", {0, 1.5f, winnerZ});
        Volume(winner, "Winner", layers::kDefault, {kRoadWidth, 3, 1});
        winner.AddComponent<FinishWinner>();

        GameObject& barrels = Child(root, "BarrelLine", {0, 0, kBarrelLineStart});
        auto& liner = barrels.AddComponent<FinishSingleLiner>();
        liner.singleVaril = FinishVarilTemplate();
        liner.zDifference = kBarrelSpacing;
        liner.startVarilPosition = &barrels;
        liner.defaultPowers = {std::string(keys::FinalVarilPowers.resource), powers};
        liner.finalObjectPlacer = true;
        // The final object is a sibling of the barrel line, so a z measured along the line needs
        // kBarrelLineStart added to become its local z.
        liner.finalObject = &finalObject;
        liner.highScoreSigner = &BuildMarker(root);
      }};
}

}  // namespace facet::content
