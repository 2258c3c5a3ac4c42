#include "content/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/BulletScript.h"
#include "combat/ShootingScript.h"
#include "content/ArenaTemplate.h"
#include "content/Layers.h"
#include "content/Looks.h"
#include "content/OfferScreens.h"
#include "content/Resources.h"
#include "content/TemplateKit.h"
#include "level/Keys.h"
#include "minigame/CollectTrigger.h"
#include "minigame/PipeScript.h"
#include "minigame/PlayerMiniGameScript.h"
#include "minigame/PolishTrigger.h"
#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "platform/gfx/MeshNames.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Services.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"
#include "runner/RollerParent.h"
#include "runner/SingleDiamond.h"

namespace facet::content {
namespace {

namespace colors {
constexpr Color kDiamond = Color::Hex(0x74c0fc);
constexpr Color kFrame = Color::Hex(0x495057);
constexpr Color kHead = Color::Hex(0xfab005);
constexpr Color kBullet = Color::Hex(0xffe066);
constexpr Color kReward = Color::Hex(0xfcc419);
constexpr Color kPipe = Color::Hex(0x99e9f2, 0.45f);  // a glass tube: the course shows through
constexpr Color kTools[kPolishToolCount] = {Color::Hex(0x20c997), Color::Hex(0x15aabf), Color::Hex(0x339af0),
                                            Color::Hex(0x5c7cfa), Color::Hex(0x845ef7), Color::Hex(0xcc5de8),
                                            Color::Hex(0xf06595), Color::Hex(0xff922b)};
}  // namespace colors

// The polishing tools: their volumes reach down to the field from the vehicle's origin.
constexpr float kToolZ = 1.0f;
constexpr float kToolVolumeY = -0.45f;
// Stronger tools are deeper too: a diamond stays under them longer and melts more.
constexpr float ToolDepth(int tool) { return 0.6f + 0.1f * static_cast<float>(tool); }
// Scale per second at a melt speed of 1: one pass under the first tool makes a common diamond
// worth about 4 (of the 116 its bar needs with that tool).
constexpr float kPolishSpeed = 4200;
constexpr int kPolishCoins = 1;

// The pipe's scale at rest, and one world unit inside it.
constexpr float kPipeScale = PlayerController::kPipeScale;
constexpr float kPipeUnit = 1 / kPipeScale;
constexpr float kIntakeBack = -2.7f;  // the intake behind the vehicle's origin, clear of the second roller

// The diamonds sit in a holder this small, so that they are authored at scale 150 as the stack
// expects of a shown diamond.
constexpr float kHolderScale = 0.0016f;

using kit::Box;
using kit::Child;
using kit::Mesh;

// The model of a stack diamond: the base type is its own mesh, every later type a variant.
DropObject& AddModel(GameObject& o) {
  DressDiamondModel(o, 0);
  auto& model = o.AddComponent<DropObject>();
  for (int type = 1; type < kDiamondLooks; ++type) {
    GameObject& variant = Child(o, "Type" + std::to_string(type));
    DressDiamondModel(variant, type);
    variant.SetActive(false);
    model.diamondsInside.emplace_back(&variant);
  }
  return model;
}

// One roller k of a stack: its drum body and the holder of its 16 diamonds (child 0 of the
// roller's models, as RollerParent expects). The diamonds wear the owned type themselves, so the
// drum shows each of them whatever the type; no later child stands in for them.
void BuildRoller(GameObject& drum, int k, PlayerController& stack) {
  static constexpr float kSide[kRollerCount] = {0, 1, -1};
  GameObject& roller = Child(drum, "Roller" + std::to_string(k), {0, 0, kSide[k] * kRollerSpacing});
  GameObject& working = Child(roller, "Working");
  // The drum body lies along the drum's z (world x); the drum mesh lies along its own x.
  // The drum's look follows the saved roller number (the unlock offers' roller models).
  GameObject& body = AddRollerModels(working, false);
  body.SetLocalScale({0.82f, 0.62f, 0.62f});
  body.SetLocalEulerAngles({0, 90, 0});
  GameObject& holder = Child(working, "Slots");
  holder.SetLocalScale(Vec3::One() * kHolderScale);
  for (int j = 0; j < kDiamondsPerRoller; ++j) {
    const int ring = j % 2;
    const float angle = static_cast<float>(j / 2) * 45.0f + static_cast<float>(ring) * 22.5f;
    const float a = angle * kDegToRad;
    const float r = kDiamondRing / kHolderScale;
    const float side = (ring == 0 ? -0.2f : 0.2f) / kHolderScale;
    GameObject& d = Child(holder, "Diamond" + std::to_string(k * kDiamondsPerRoller + j),
                          {r * std::cos(a), r * std::sin(a), side});
    d.SetLocalEulerAngles({0, 0, angle - 90});  // the tip points away from the axis
    d.SetLocalScale(Vec3::One() * PlayerController::kDiamondScale);
    d.SetLayer(layers::kPlayer);
    Mesh(d, mesh::kDiamond, colors::kDiamond);  // the placeholder; the model takes its place
    d.AddComponent<SingleDiamond>();
    auto& volume = d.AddComponent<SphereCollider>(0.5f);
    volume.SetTrigger(true);
    GameObject& model = Child(d, "Model");
    AddModel(model);
    stack.diamondsInside.emplace_back(&d);
  }
  roller.AddComponent<RollerParent>();
  stack.rollersInside.emplace_back(&roller);
}

// The hands: one variant per hand number, each a glove on the right of the drum in the hand's
// colour, and the left glove, its mirror image, in as many variants under the left hand.
GameObject& BuildHands(GameObject& parent, PlayerController& stack) {
  GameObject& hands = Child(parent, "Hands");
  GameObject& left = Child(parent, "LeftHand");
  for (int i = 0; i < kHandVariants; ++i) {
    const Color c = HandColor(i);
    GameObject& variant = Child(hands, "Hand" + std::to_string(i));
    Box(variant, "Glove", {1.75f, 0.05f, 0.1f}, {0.6f, 0.6f, 0.6f}, c, mesh::kHand);
    GameObject& mirror = Box(left, "LeftGlove" + std::to_string(i), {-1.75f, 0.05f, 0.1f},
                             {-0.6f, 0.6f, 0.6f}, c, mesh::kHand);
    if (i != 0) {
      variant.SetActive(false);
      mirror.SetActive(false);
    }
    stack.handsInside.emplace_back(&variant);
  }
  stack.leftHand = Ref<GameObject>(&left);
  return hands;
}

// A stack on a drum: the drum (spun by the runner), its rollers and diamonds, the roller head.
GameObject& BuildStack(GameObject& parent, PlayerController& stack) {
  GameObject& drum = Child(parent, "Drum", {0, kDrumAxisHeight - kRideHeight, 0});
  drum.SetLocalEulerAngles({0, 90, 0});  // the drum's z is world x: it turns about the lanes' axis
  for (int k = 0; k < kRollerCount; ++k) BuildRoller(drum, k, stack);
  // The head caps the row of rollers on the right; it slides out as the row grows.
  GameObject& mount = Child(parent, "HeadMount", {0, kDrumAxisHeight - kRideHeight, 0});
  mount.SetLocalEulerAngles({0, 90, 0});
  GameObject& head = Box(mount, "RollerHead", {0, 0, 0.5f}, {0.3f, 0.3f, 0.12f}, colors::kHead);
  stack.rollerHead = Ref<GameObject>(&head);
  stack.rollerHeadPositionZ = {0.5f, 1.45f, 1.45f};
  return drum;
}

MovementValues Runner() {
  return {.MovementType = "Runner",
          .Sensitivity = kRunnerSensitivity,
          .Speed = kRunnerSpeed,
          .clamp = {-kRunnerClamp, kRunnerClamp}};
}

MovementValues MiniGame() {
  return {.MovementType = "MiniGame", .Sensitivity = 7, .Speed = 5, .clamp = {-2.6f, 2.6f}};
}

void SetStackValues(PlayerController& stack) {
  stack.finalLayer = LayerMask(layers::kFinal);
  stack.basilamazAlani = LayerMask(layers::kBasilamaz);
  stack.multiplierZone = LayerMask(layers::kMultiplier);
  stack.doublerLayer = LayerMask(layers::kDoubler);
  stack.powerUpgradeAmounter = 0.1f;
  stack.difXStart = 0.45f;
}

// The mini-game form: a frame, one polishing tool per machine level (all put away until the
// arena picks one) and the point the won diamonds jump out from.
GameObject& BuildMiniGameForm(GameObject& root, PlayerMiniGameScript& polishing) {
  GameObject& form = Child(root, "MiniGameParts");
  Box(form, "Frame", {0, 0.05f, -0.2f}, {0.9f, 0.35f, 1.0f}, colors::kFrame);
  polishing.defaultErimeHizlari = LoadTextResource(keys::MiniGameMeltSpeeds.resource);
  polishing.miniGameDiamond = WonDiamondTemplate();
  polishing.miniGameDiamondMaterials = DiamondKindMaterials();
  GameObject& instAt = Child(form, "DiamondInstPosition", {0, 1.0f, 0.4f});
  polishing.diamondInstPosition = Ref<GameObject>(&instAt);
  for (int t = 0; t < kPolishToolCount; ++t) {
    GameObject& tool = Child(form, "Tool" + std::to_string(t));
    const float width = PolishToolWidth(t);
    Box(tool, "Arm", {0, -0.05f, 0.55f}, {0.2f, 0.12f, 0.5f}, colors::kFrame);
    const float depth = ToolDepth(t);
    Box(tool, "Head", {0, -0.3f, kToolZ}, {width, 0.1f, depth}, PolishToolColor(t));
    // One volume across the head: volumes side by side would each melt and count a diamond
    // that straddles their seam.
    GameObject& volume = Child(tool, "Polish", {0, kToolVolumeY, kToolZ});
    volume.AddComponent<BoxCollider>(Vec3{width, 0.5f, depth}).SetTrigger(true);
    auto& polish = volume.AddComponent<PolishTrigger>();
    polish.polishSpeed = kPolishSpeed;
    polish.moneyAmounter = kPolishCoins;
    polishing.pts.emplace_back(&polish);
    tool.SetActive(false);
    polishing.miniGameObjects.emplace_back(&tool);
  }
  form.SetActive(false);
  return form;
}

// The pipe rides behind the vehicle at kPipeScale, as the stack pops it back after an arena;
// its parts are placed in world units through kPipeUnit. The intake sits low behind the vehicle,
// the path climbs over it and ends at the spout just ahead of it, so a launched body overtakes
// the vehicle at once.
GameObject& BuildPipe(GameObject& root) {
  constexpr float u = kPipeUnit;
  GameObject& pipe = Child(root, "Pipe");
  pipe.SetLocalScale(Vec3::One() * kPipeScale);
  auto& feed = pipe.AddComponent<PipeScript>();
  feed.target = Ref<GameObject>(&root);
  feed.xFollowSpeeder = 6;
  struct Part {
    const char* name;
    Vec3 at, size;
    const char* meshName;
  };
  static constexpr Part kParts[] = {
      {"Mouth", {0, -0.45f, kIntakeBack}, {2.4f, 0.1f, 0.6f}, mesh::kBox},
      {"Riser", {0, 0.45f, kIntakeBack + 0.1f}, {0.2f, 1.6f, 0.2f}, mesh::kCylinder},
      {"Arch", {0, 1.75f, -1.2f}, {0.18f, 0.18f, 2.9f}, mesh::kBox},
      {"Spout", {0, 1.7f, 0.6f}, {0.26f, 0.2f, 0.6f}, mesh::kBox},
  };
  for (const Part& part : kParts) {
    GameObject& o = Box(pipe, part.name, part.at * u, part.size * u, colors::kPipe, part.meshName);
    feed.posTransforms.emplace_back(&o);
  }
  GameObject& intake = Child(pipe, "Intake", Vec3{0, -0.4f, kIntakeBack} * u);
  intake.AddComponent<BoxCollider>(Vec3{2.4f, 0.7f, 0.9f} * u).SetTrigger(true);
  auto& ct = intake.AddComponent<CollectTrigger>();
  // From the intake: up the riser, over the vehicle, out of the spout.
  static constexpr Vec3 kPath[] = {{0, 1.0f, 0.1f}, {0, 2.15f, 1.6f}, {0, 2.1f, 0.9f - kIntakeBack}};
  for (int i = 0; i < 3; ++i) {
    GameObject& point = Child(intake, "Path" + std::to_string(i), kPath[i] * u);
    ct.path.emplace_back(&point);
  }
  GameObject& inside = Child(intake, "ObjectInside");
  inside.SetLocalScale(Vec3::One() * (0.75f * u));
  ct.objectInside = Ref<GameObject>(&inside);
  feed.ct = Ref<CollectTrigger>(&ct);
  return pipe;
}

void BuildVehicle(GameObject& root) {
  root.SetName("Player");
  root.SetTag("Player");
  root.SetLayer(layers::kPlayer);
  auto& body = root.AddComponent<RigidBody>();
  body.isKinematic = true;
  body.useGravity = false;
  root.AddComponent<BoxCollider>(Vec3{1.0f, 1.2f, 1.0f}, Vec3{0, 0.1f, 0}).SetTrigger(true);

  auto& movement = root.AddComponent<PlayerMovement>();
  auto& stack = root.AddComponent<PlayerController>();
  auto& gun = root.AddComponent<ShootingScript>();
  SetStackValues(stack);

  GameObject& main = Child(root, "Main");
  Box(main, "Frame", {0, 0.05f, -0.55f}, {0.9f, 0.08f, 0.3f}, colors::kFrame);
  GameObject& drum = BuildStack(main, stack);
  movement.rollerParent = Ref<GameObject>(&drum);
  GameObject& hands = BuildHands(main, stack);
  stack.mainObject = Ref<GameObject>(&main);

  GameObject& form = BuildMiniGameForm(root, root.AddComponent<PlayerMiniGameScript>());
  stack.miniGameObjects = Ref<GameObject>(&form);
  stack.pipe = Ref<GameObject>(&BuildPipe(root));

  GameObject& muzzle = Child(root, "Muzzle", {0, 0.35f, 0.9f});
  gun.shootPosition = Ref<GameObject>(&muzzle);
  gun.shootForce = 1500;  // one step's push on a bullet of mass 1: 25 units a second
  gun.originalBulletColor = colors::kBullet;
  gun.rateIncreaseAmount = 0.2f;
  gun.rangeIncreaseAmount = 1;
  gun.powerIncreaseAmount = 0.2f;
  for (GameObject* gloves : {&hands, stack.leftHand.get()}) {
    for (MeshRenderer* r : gloves->GetComponentsInChildren<MeshRenderer>(true))
      gun.handRenderers.emplace_back(r);
  }

  GameObject& rewardEffect = Child(root, "InGameRwParticle", {0, 0.5f, 0});
  rewardEffect.AddComponent<ParticleEffect>().Set(
      {.loop = true, .rate = 30, .lifetime = 0.6f, .speed = 2.5f, .spread = 60, .color = colors::kReward});
  rewardEffect.SetActive(false);
  stack.inGameRwParticle = Ref<GameObject>(&rewardEffect);

  // The second roller rides behind, with a stack and hands of its own; the main runner spins it.
  GameObject& second = Child(root, "SecondRoller", {0, 0, -kSecondRollerBack});
  auto& secondMovement = second.AddComponent<PlayerMovement>();
  secondMovement.isSecondRoller = true;
  auto& secondStack = second.AddComponent<PlayerController>();
  secondStack.isSecondRoller = true;
  SetStackValues(secondStack);
  GameObject& secondDrum = BuildStack(second, secondStack);
  GameObject& secondHands = BuildHands(second, secondStack);
  second.SetActive(false);
  movement.secondRoller = Ref<GameObject>(&second);
  movement.secondRollerRotObject = Ref<GameObject>(&secondDrum);
  stack.secondRoller = Ref<PlayerController>(&secondStack);
  stack.secondHands = Ref<GameObject>(&secondHands);

  movement._movementList = {Runner(), MiniGame()};
  movement.runnerSpeedSlow = 4.5f;
  movement.runnerSpeedFast = 13;
  movement.forwardVector = Vec3::Forward();
  movement.rollSpeeder = kRollSpeed;
  movement.fallSpeed = 0.35f;
  movement.increaseLayer = LayerMask(layers::kIncrease);
  movement.pervaneLayer = LayerMask(layers::kPervane);
  movement.putY = 0.02f;
}

}  // namespace

Color PolishToolColor(int tool) { return colors::kTools[std::clamp(tool, 0, kPolishToolCount - 1)]; }

Template VehicleTemplate() { return {"Vehicle", BuildVehicle}; }

// A print is built with the model of the owned type only: prints never change type, and every
// object left switched off would be looked at by the world in every frame, thousands of times
// over on a long road. The variants before the owned one stay empty places in the list.
Template PrintTemplate() {
  return {"Print", [](GameObject& root) {
            DressDiamondModel(root, 0);
            auto& model = root.AddComponent<DropObject>();
            const int owned =
                std::min(keys::CurrentDiamondNum.Get(*root.world().services().prefs), kDiamondLooks - 1);
            if (owned < 1) return;
            model.diamondsInside.resize(static_cast<std::size_t>(owned - 1));
            GameObject& variant = Child(root, "Type" + std::to_string(owned));
            DressDiamondModel(variant, owned);
            model.diamondsInside.emplace_back(&variant);
          }};
}

Template BulletTemplate() {
  return {"Bullet", [](GameObject& root) {
            root.SetTag("Bullet");
            root.SetLayer(layers::kBullet);
            Mesh(root, mesh::kSphere, colors::kBullet);
            auto& volume = root.AddComponent<SphereCollider>(0.5f);
            volume.SetTrigger(true);
            auto& body = root.AddComponent<RigidBody>();
            body.useGravity = false;
            body.mass = 1;
            root.AddComponent<BulletScript>();
            root.SetLocalScale(Vec3::One() * ShootingScript::kBulletScale);
          }};
}

}  // namespace facet::content
