#include "content/GateTemplates.h"

#include "combat/HoleParents.h"
#include "combat/IncreaserPrefab.h"
#include "combat/SingleDoorScript.h"
#include "combat/SingleHole.h"
#include "content/Layers.h"
#include "content/TemplateKit.h"
#include "content/Templates.h"
#include "platform/Physics.h"

namespace facet::content {
namespace {

using kit::Box;
using kit::Child;
using kit::Label;
using kit::Sprite;
using kit::Volume;

namespace colors {
constexpr Color kPost = Color::Hex(0xf1f3f5);
constexpr Color kLockBar = Color::Hex(0x212529);
constexpr Color kLockMarker = Color::Hex(0xffd43b);
constexpr Color kPadlock = Color::Hex(0xfab005);
constexpr Color kRamp = Color::Hex(0xfab005);
constexpr Color kRampEdge = Color::Hex(0xe67700);
constexpr Color kPropeller = Color::Hex(0xadb5bd);
constexpr Color kHole = Color::Hex(0x343a40);
constexpr Color kHoleDiamond = Color::Hex(0x74c0fc);
}  // namespace colors

constexpr float kHalfW = kGateWidth / 2;
constexpr float kLockBarWidth = 2.0f;

// Gate-local positions on the face canvas, in canvas units.
constexpr Vec3 OnCanvas(float x, float y, float z) { return {x / kGateCanvasScale, y / kGateCanvasScale, z}; }

// The climber ramp behind the gate: it stands up until the gate's lock opens, then tips down into
// a slope over the next stretch of road. Its probes look for gates under that stretch.
IncreaserPrefab& BuildRamp(GameObject& root) {
  GameObject& ramp = Child(root, "Ramp", {0, 0, 0.5f});
  auto& increaser = ramp.AddComponent<IncreaserPrefab>();
  increaser.rotAngle = kRampTippedAngle;
  increaser.doorLayer = LayerMask(layers::kDoor);
  // Turned a quarter about y, the tipping part's local z lies across the road and its local -x
  // runs up the course: -90 about z stands it up, kRampTippedAngle lays it down as a slope.
  GameObject& rot = Child(ramp, "RotObject");
  rot.SetLocalEulerAngles({0, 90, -80});
  increaser.rotObject = &rot;
  GameObject& surface =
      Box(rot, "Surface", {-kRampLength / 2, 0, 0}, {kRampLength, 0.2f, kGateWidth}, colors::kRamp);
  surface.SetLayer(layers::kIncrease);
  surface.AddComponent<BoxCollider>().SetTrigger(true);
  Box(rot, "EdgeLeft", {-kRampLength / 2, 0.15f, -kHalfW}, {kRampLength, 0.15f, 0.12f}, colors::kRampEdge);
  Box(rot, "EdgeRight", {-kRampLength / 2, 0.15f, kHalfW}, {kRampLength, 0.15f, 0.12f}, colors::kRampEdge);
  Volume(Child(ramp, "IncreaseEnter", {0, 1, 0.5f}), "IncreaseEnter", layers::kDefault,
         {kGateWidth, 2, 0.5f});
  static constexpr const char* kProbes[] = {"Probe0", "Probe1", "Probe2", "Probe3", "Probe4", "Probe5"};
  for (int i = 0; i < 6; ++i) {
    GameObject& probe = Child(ramp, kProbes[i], {0, 0, 1.5f + 1.5f * static_cast<float>(i)});
    increaser.raycastPoints.emplace_back(&probe);
  }
  return increaser;
}

// Posts and beam; the face that folds (upper sprite and lower strip); the face canvas with the
// number, the kind and the lock display; the gate's own volume (bullets and the vehicle); and the
// "DoorArea" on the road before it that the stack's diamonds touch.
void BuildGate(GameObject& root, bool pervane, bool climber) {
  root.SetTag("Door");
  root.SetLayer(layers::kDoor);
  auto& door = root.AddComponent<SingleDoorScript>();
  door.pervaneDoor = pervane;
  door.climberDoor = climber;
  door.doorSpriteColors.assign(std::begin(kGateFaceColors), std::end(kGateFaceColors));
  door.doorSpriteColorsBottomer.assign(std::begin(kGateFaceBottomColors), std::end(kGateFaceBottomColors));
  door.doorMaterialColors.assign(std::begin(kGateFrameColors), std::end(kGateFrameColors));
  root.AddComponent<BoxCollider>(Vec3{kGateWidth, kGateHeight, 0.4f}, Vec3{0, kGateHeight / 2, 0})
      .SetTrigger(true);

  Box(root, "LeftPost", {-kHalfW, kGateHeight / 2, 0}, {0.2f, kGateHeight, 0.2f}, colors::kPost);
  Box(root, "RightPost", {kHalfW, kGateHeight / 2, 0}, {0.2f, kGateHeight, 0.2f}, colors::kPost);
  GameObject& beam =
      Box(root, "Beam", {0, kGateHeight, 0}, {kGateWidth + 0.2f, 0.3f, 0.3f}, kGateFrameColors[0]);
  GameObject& capL = Box(root, "LeftCap", {-kHalfW, 0.1f, 0}, {0.32f, 0.2f, 0.32f}, kGateFrameColors[0]);
  GameObject& capR = Box(root, "RightCap", {kHalfW, 0.1f, 0}, {0.32f, 0.2f, 0.32f}, kGateFrameColors[0]);
  for (GameObject* o : {&beam, &capL, &capR})
    door.doorRenderers.emplace_back(o->GetComponent<MeshRenderer>());

  // The face hangs from the beam, so folding it away (scale 0) rolls it up under the beam.
  GameObject& head = Child(root, "GateHead", {0, kGateHeight - 0.15f, 0});
  door.gateHead = &head;
  door.doorRenderer = &Sprite(head, "Face", {0, -0.85f, 0}, {kGateWidth - 0.2f, 1.7f}, kGateFaceColors[0]);
  door.doorRendererBottom =
      &Sprite(head, "FaceBottom", {0, -2.05f, 0}, {kGateWidth - 0.2f, 0.7f}, kGateFaceBottomColors[0]);

  GameObject& canvas = Child(root, "GateCanvas", {0, 0, -0.3f});
  canvas.SetLocalScale(Vec3::One() * kGateCanvasScale);
  door.amountText =
      &Label(canvas, "AmountText", OnCanvas(0, 1.75f, 0), "+0", SingleDoorScript::kNumberFontSize);
  // Count and Power gates write their kind here; a Width gate keeps this one.
  door.typeText = &Label(canvas, "TypeText", OnCanvas(0, 0.75f, 0), "Width", 0.025f);

  // The lock display above the gate: bar, padlock and the marker that slides along the bar. The
  // bar holder is drawn at road scale, so the marker runs from -1 to 1 along it.
  GameObject& lock =
      Child(canvas, "LockCanvas", OnCanvas(0, kGateHeight + 0.6f, SingleDoorScript::kLockZOpen));
  door.lockCanvas = &lock;
  GameObject& bar = Child(lock, "LockBar");
  bar.SetLocalScale(Vec3::One() / kGateCanvasScale);
  Box(bar, "Back", {}, {kLockBarWidth, 0.2f, 0.05f}, colors::kLockBar);
  GameObject& padlock =
      Box(bar, "Padlock", {-kLockBarWidth / 2 - 0.3f, 0, 0}, {0.35f, 0.35f, 0.1f}, colors::kPadlock);
  Box(padlock, "Shackle", {0, 0.7f, 0}, {0.6f, 0.5f, 0.5f}, colors::kPadlock);
  door.lockTriangle =
      &Box(bar, "LockTriangle", {-kLockBarWidth / 2, 0, -0.04f}, {0.1f, 0.45f, 0.05f}, colors::kLockMarker);
  door.trianglePositions = {-kLockBarWidth / 2, kLockBarWidth / 2};

  GameObject& area = Child(root, "DoorArea", {0, 0, -1.5f});
  Volume(area, "DoorArea", layers::kDoor, {kGateWidth, 0.4f, 3});

  if (pervane) {
    GameObject& propeller = Child(root, "Pervane", {0, kGateHeight + 0.55f, 0.25f});
    door.pervaneObject = &propeller;
    Box(propeller, "Hub", {}, {0.3f, 0.3f, 0.3f}, colors::kPropeller, mesh::kSphere);
    Box(propeller, "Blade", {}, {1.8f, 0.12f, 0.05f}, colors::kPropeller);
    Box(propeller, "Blade2", {}, {0.12f, 1.8f, 0.05f}, colors::kPropeller);
  }
  if (climber) door.ic = &BuildRamp(root);
}

}  // namespace

Template DoorTemplate() {
  return {"Door", [](GameObject& root) { BuildGate(root, false, false); }};
}

Template PervaneDoorTemplate() {
  return {"PervaneDoor", [](GameObject& root) { BuildGate(root, true, false); }};
}

Template ClimberDoorTemplate() {
  return {"ClimberDoor", [](GameObject& root) { BuildGate(root, false, true); }};
}

Template HoleTemplate() {
  return {"Hole", [](GameObject& root) {
            root.SetTag("Hole");
            auto& hole = root.AddComponent<SingleHole>();
            // Grids turn holes by (-90, 90, 0): the hole's local z is then up, so it is built in
            // that frame, its ring (a cylinder along its own y) turned to lie flat on the road.
            // The hidden diamond comes first: it is the hole's first child.
            GameObject& diamond =
                Box(root, "Diamond", {0, 0, 0.2f}, {0.5f, 0.5f, 0.5f}, colors::kHoleDiamond, mesh::kDiamond);
            diamond.SetLocalEulerAngles({90, 0, 0});
            GameObject& ring =
                Box(root, "Ring", {0, 0, 0.01f}, {0.7f, 0.04f, 0.7f}, colors::kHole, mesh::kCylinder);
            ring.SetLocalEulerAngles({90, 0, 0});
            hole.rr = ring.GetComponent<MeshRenderer>();
            root.AddComponent<BoxCollider>(Vec3{0.7f, 0.7f, 0.4f}, Vec3{0, 0, 0.1f}).SetTrigger(true);
          }};
}

Template HoleGridTemplate(int x, int z, float spacing) {
  return {"HoleGrid", [x, z, spacing](GameObject& root) {
            auto& grid = root.AddComponent<HoleParents>();
            grid.x = x;
            grid.z = z;
            grid.xDif = spacing;
            grid.zDif = spacing;
            grid.holePrefab = HoleTemplate();
            grid.diz = true;
          }};
}

}  // namespace facet::content
