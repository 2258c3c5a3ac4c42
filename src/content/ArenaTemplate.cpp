#include "content/ArenaTemplate.h"

#include <cmath>
#include <string>

#include "content/Layers.h"
#include "content/Resources.h"
#include "content/TemplateKit.h"
#include "content/Templates.h"
#include "content/Vehicle.h"
#include "level/Keys.h"
#include "minigame/MachineScript.h"
#include "minigame/MiniGameCollectTrigger.h"
#include "minigame/MiniGameEnterTrigger.h"
#include "minigame/MiniGameScript.h"
#include "minigame/MiniGameSetter.h"
#include "minigame/PolishTrigger.h"
#include "minigame/SingleDiamondMiniGame.h"
#include "minigame/WeaponSetter.h"
#include "minigame/WorldFillBar.h"
#include "platform/render/AnimationPlayer.h"
#include "platform/render/ParticleEffect.h"

namespace facet::content {
namespace {

namespace colors {
constexpr Color kKinds[MiniGameScript::kKinds] = {Color::Hex(0x74c0fc), Color::Hex(0xf06595),
                                                  Color::Hex(0xffd43b)};
constexpr Color kCollectable = Color::Hex(0xff922b);
constexpr Color kGantry = Color::Hex(0x5f3dc4);
constexpr Color kTray = Color::Hex(0x343a40);
constexpr Color kBarBack = Color::Hex(0x212529);
constexpr Color kBarFill = Color::Hex(0x51cf66);
constexpr Color kCover = Color::Hex(0xd0ebff, 0.35f);
constexpr Color kRail = Color::Hex(0x9775fa);
constexpr Color kNew = Color::Hex(0xff6b6b);
// The machine's shell by saved machine number.
constexpr Color kSkins[] = {Color::Hex(0x7048e8), Color::Hex(0x1c7ed6), Color::Hex(0x2b8a3e),
                            Color::Hex(0xe8590c)};
}  // namespace colors

using kit::Box;
using kit::Child;
using kit::Label;
using kit::Mesh;
using kit::Volume;

// At a scale of 370 a diamond's melt is worth nothing. Melting stretches a diamond up and along
// the course; it stands upright, so it never grows sideways into the neighbouring volume of a
// tool (two volumes melting it at once would outgrow the vehicle's pace).
constexpr float kFieldScale = PolishTrigger::kNoMeltScale;
constexpr float kFieldGem = 0.32f;  // a field diamond's size before melting
// The gathering points are scaled so that the won diamonds' line step (0.0004 of a point's own
// x) is a diamond's width apart; a point is turned so that its line runs up the course.
constexpr float kGatherScale = 1000;
constexpr Vec3 kGatherAngles{0, -90, 0};
constexpr float kWonGem = 0.3f;

// The machine stands on a gantry over the entry.
constexpr Vec3 kMachineAt{0, 4.3f, -0.6f};
constexpr float kIntakeDrop = 1.6f;  // the intake's middle below the machine
constexpr Vec3 kIntakeSize{kRoadWidth, 2.0f, 1.6f};
constexpr float kGantryHalfWidth = 3.6f;

MeshRenderer& Gem(GameObject& parent, float size, Color color) {
  GameObject& model = Child(parent, "Model");
  model.SetLocalScale(Vec3::One() * size);
  return Mesh(model, mesh::kDiamond, color);
}

void BuildFeedStrip(GameObject& root) {
  GameObject& strip = Child(root, "FeedStrip");
  static constexpr float kColumns[] = {-0.8f, 0, 0.8f};
  constexpr int kRows = 10;
  constexpr float kRowStep = (kFeedStripEnd - kFeedStripStart) / (kRows - 1);
  for (int row = 0; row < kRows; ++row) {
    const float z = kFeedStripStart + kRowStep * static_cast<float>(row);
    for (float x : kColumns) {
      root.world().Spawn(RoadCollectableTemplate(), &strip).SetLocalPosition({x, 0.3f, z});
    }
  }
}

// The machine's models of the vehicle's tools, side by side in its window, the shown one full size.
void BuildWeaponModels(GameObject& body, MachineScript& machine) {
  GameObject& window = Child(body, "Weapons", {0, -0.15f, -0.78f});
  for (int tool = 0; tool < kPolishToolCount; ++tool) {
    GameObject& model = Box(window, "Weapon" + std::to_string(tool), {},
                            {PolishToolWidth(tool) * 0.3f, 0.2f, 0.1f}, PolishToolColor(tool));
    machine.weaponsInside.emplace_back(&model);
  }
}

MachineScript& BuildMachine(GameObject& root) {
  GameObject& gantry = Child(root, "Gantry", {0, 0, kMachineAt.z});
  for (float side : {-1.0f, 1.0f}) {
    Box(gantry, side < 0 ? "PostLeft" : "PostRight", {side * kGantryHalfWidth, 1.9f, 0}, {0.3f, 3.8f, 0.3f},
        colors::kGantry, mesh::kCylinder);
  }
  Box(gantry, "Beam", {0, 3.75f, 0}, {2 * kGantryHalfWidth + 0.4f, 0.3f, 0.5f}, colors::kGantry);

  GameObject& o = Child(root, "Machine", kMachineAt);
  auto& machine = o.AddComponent<MachineScript>();
  machine.defaultWeaponPowers = LoadTextResource(keys::WeaponPowersNeeded.resource);
  machine.level = 0;  // before any feed the vehicle polishes with the first tool

  GameObject& body = Child(o, "Body");
  machine.machineRenderer = Ref<GameObject>(&body);
  GameObject& skins = Child(body, "Skins");
  auto& setter = skins.AddComponent<WeaponSetter>();
  for (std::size_t i = 0; i < std::size(colors::kSkins); ++i) {
    GameObject& skin = Box(skins, "Skin" + std::to_string(i), {}, {2.2f, 1.4f, 1.4f}, colors::kSkins[i]);
    setter.machinesInside.emplace_back(&skin);
  }
  BuildWeaponModels(body, machine);

  auto& level = Label(body, "LevelText", {0, 1.15f, -0.3f}, "Level 1", 0.45f);
  machine.levelText = Ref<TextLabel>(&level);
  GameObject& marker = Child(body, "NewText", {1.45f, 1.15f, -0.3f});
  auto& fresh = marker.AddComponent<TextLabel>();
  fresh.text = "NEW!";
  fresh.fontSize = 0.35f;
  fresh.color = colors::kNew;
  machine.newText = Ref<GameObject>(&marker);

  GameObject& barObject = Child(body, "FillBar", {0, 0.85f, -0.72f});
  Box(barObject, "Back", {0, 0, 0.01f}, {1.8f, 0.16f, 0.02f}, colors::kBarBack);
  GameObject& fill = Box(barObject, "Fill", {}, {1.8f, 0.12f, 0.03f}, colors::kBarFill);
  auto& bar = barObject.AddComponent<WorldFillBar>();
  bar.fill = Ref<GameObject>(&fill);
  bar.width = 1.8f;
  machine.fillBar = Ref<WorldFillBar>(&bar);

  GameObject& sparks = Child(o, "Particles", {0, 0.8f, -0.4f});
  Child(sparks, "Burst")
      .AddComponent<ParticleEffect>()
      .Set({.duration = 0.2f,
            .rate = 0,
            .burstCount = 12,
            .lifetime = 0.5f,
            .speed = 3,
            .spread = 60,
            .gravity = 6,
            .color = colors::kCollectable});
  machine.particleObj = Ref<GameObject>(&sparks);

  // The intake spans the road above the vehicle's head, where the flying bodies pass.
  GameObject& intake = Child(o, "CollectTrigger", {0, -kIntakeDrop, 0});
  Volume(intake, "Untagged", layers::kDefault, kIntakeSize);
  intake.AddComponent<MiniGameCollectTrigger>()._machineScripter = Ref<MachineScript>(&machine);
  return machine;
}

// The stock tray at the gantry's left end: 4 across, 3 deep, 3 high, one per body fed.
void BuildStock(GameObject& root, MiniGameScript& arena) {
  Box(root, "StockTray", {-2.45f, 3.97f, kMachineAt.z - 0.3f}, {1.3f, 0.08f, 1.0f}, colors::kTray);
  GameObject& origin = Child(root, "DiamondStartPosition", {-2.9f, 4.12f, kMachineAt.z - 0.6f});
  arena.diamondStartPoision = Ref<GameObject>(&origin);
  arena.singleDiamondPrefab = StockDiamondTemplate();
  arena.xDif = 0.3f;
  arena.yDif = 0.26f;
  arena.zDif = 0.3f;
  arena.xAmount = 4;
  arena.yAmount = 3;
  arena.zAmount = 3;
}

void BuildField(GameObject& root) {
  GameObject& field = Child(root, "Field", {-2.7f, 0.16f, kFieldStartZ});
  auto& setter = field.AddComponent<MiniGameSetter>();
  setter.miniGameDiamondPrefab = FieldDiamondTemplate();
  setter.miniGameDiamondMaterials = DiamondKindMaterials();
  setter.xAmount = 9;
  setter.zAmount = 20;
  setter.xDifs = {0.6f, 0.6f, 0.6f};
  setter.zDifs = {1.5f, 3, 12};  // each kind spreads over the same 30 units
  setter.scales = {kFieldScale, kFieldScale, kFieldScale};
}

void BuildGathering(GameObject& root, MiniGameScript& arena) {
  for (int kind = 0; kind < MiniGameScript::kKinds; ++kind) {
    const float x = 3.9f + 0.6f * static_cast<float>(kind);
    GameObject& point = Child(root, "Gather" + std::to_string(kind), {x, 0.25f, kFieldStartZ + 2});
    point.SetLocalEulerAngles(kGatherAngles);
    point.SetLocalScale(Vec3::One() * kGatherScale);
    arena.diamondPositions.emplace_back(&point);
    GameObject& at = Child(root, "Count" + std::to_string(kind), {x, 1.1f, kFieldStartZ + 1.4f});
    auto& label = at.AddComponent<TextLabel>();
    label.text = "X0";
    label.fontSize = 0.35f;
    label.color = colors::kKinds[kind];
    arena.collectedTexts.emplace_back(&label);
  }
}

// A sign over the entry that bobs until the vehicle enters.
GameObject& BuildSign(GameObject& root) {
  static constexpr Vec3 kAt{0, 5.6f, kMachineAt.z};
  GameObject& sign = Child(root, "Sign", kAt);
  Label(sign, "Text", {}, "POLISH!", 0.6f, colors::kKinds[2]);
  auto& player = sign.AddComponent<AnimationPlayer>();
  AnimationClip bob;
  bob.name = "Bob";
  bob.length = 1.6f;
  bob.loop = true;
  bob.pose = [](GameObject& o, float t) {
    o.SetLocalPosition(kAt + Vec3{0, 0.12f * std::sin(t / 1.6f * 2 * kPi), 0});
  };
  player.AddClip(bob);
  player.defaultClip = "Bob";
  return sign;
}

void BuildArena(GameObject& root) {
  auto& arena = root.AddComponent<MiniGameScript>();
  BuildFeedStrip(root);

  GameObject& entry = Child(root, "EnterTrigger", {0, 1.5f, 0});
  Volume(entry, "MiniGameEnterTrigger", layers::kDefault, {kRoadWidth, 3, 1});
  MachineScript& machine = BuildMachine(root);
  entry.AddComponent<MiniGameEnterTrigger>().mgs = Ref<MachineScript>(&machine);
  BuildStock(root, arena);

  GameObject& start = Child(root, "StartPosition", {0, 0, 2});
  arena.miniGameStartPosition = Ref<GameObject>(&start);
  BuildField(root);
  BuildGathering(root, arena);

  // The glass over the field and the sign leave as the vehicle enters; the rails and the exit
  // arch as it leaves.
  GameObject& cover = Box(root, "Cover", {0, 0.5f, kFieldStartZ + 14.5f}, {6.0f, 0.9f, 31}, colors::kCover);
  arena.closeObjects = {Ref<GameObject>(&cover), Ref<GameObject>(&BuildSign(root))};
  for (float side : {-1.0f, 1.0f}) {
    GameObject& rail = Box(root, side < 0 ? "RailLeft" : "RailRight", {side * 3.35f, 0.25f, kArenaLength / 2},
                           {0.2f, 0.5f, kArenaLength}, colors::kRail);
    arena.finalCloseObjects.emplace_back(&rail);
  }
  GameObject& arch =
      Box(root, "ExitArch", {0, 3.4f, kArenaLength}, {kRoadWidth + 0.4f, 0.3f, 0.3f}, colors::kGantry);
  arena.finalCloseObjects.emplace_back(&arch);

  GameObject& exit = Child(root, "ExitTrigger", {0, 1.5f, kArenaLength});
  Volume(exit, "MiniGameExitTrigger", layers::kDefault, {kRoadWidth, 3, 1});
}

}  // namespace

std::vector<Material> DiamondKindMaterials() {
  std::vector<Material> out;
  for (const Color& c : colors::kKinds) {
    Material m;
    m.color = c;
    out.push_back(m);
  }
  return out;
}

Template MiniGameTemplate() { return {"MiniGame", BuildArena}; }

Template FieldDiamondTemplate() {
  return {"MiniGameDiamond", [](GameObject& root) {
            root.SetTag("MiniGameDiamond");
            root.AddComponent<SingleDiamondMiniGame>();
            // Sizes in the diamond's own units: it is scaled to kFieldScale when placed.
            root.AddComponent<BoxCollider>(Vec3::One() * (kFieldGem / kFieldScale)).SetTrigger(true);
            Gem(root, kFieldGem / kFieldScale, colors::kKinds[0]);
          }};
}

Template StockDiamondTemplate() {
  return {"StockDiamond", [](GameObject& root) { Gem(root, 0.22f, colors::kCollectable); }};
}

Template WonDiamondTemplate() {
  return {"WonDiamond", [](GameObject& root) { Gem(root, kWonGem / kGatherScale, colors::kKinds[0]); }};
}

Template RoadCollectableTemplate() {
  return {"RoadCollectable", [](GameObject& root) {
            root.SetTag("RoadCollectable");
            root.AddComponent<SphereCollider>(0.25f).SetTrigger(true);
            Gem(root, 0.32f, colors::kCollectable);
          }};
}

}  // namespace facet::content
