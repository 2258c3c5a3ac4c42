/*
 * Returns level pieces as templates: a name paired with a function that fills an empty root object
 * with meshes, trigger volumes and behaviours. Calling a template function builds nothing in the
 * world; objects appear when the stored function runs on a root, and since it captures nothing,
 * each run makes an independent copy. The road and the zones are one unit square and take their
 * real size from the root's scale, while the doubler and the propeller carry their own dimensions.
 * The tags and layers set here are what tell one piece from another.
 */
#include "content/Templates.h"

#include "ambient/TextureMover.h"
#include "combat/InGamePropeller.h"
#include "content/Layers.h"
#include "content/TemplateKit.h"
#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "runner/Doubler.h"

namespace facet::content {
namespace {

namespace colors {
constexpr Color kRoad = Color::Hex(0xc9ced6);
constexpr Color kBasilamaz = Color::Hex(0xff8787, 0.7f);
constexpr Color kMultiplier = Color::Hex(0x69db7c, 0.7f);
constexpr Color kReverse = Color::Hex(0xda77f2, 0.7f);
constexpr Color kDoubler = Color::Hex(0x3bc9db);
constexpr Color kPropeller = Color::Hex(0xadb5bd);
}  // namespace colors

using kit::Box;
using kit::Child;
using kit::Volume;

// A flat zone one unit square, scaled by the level: what lies under the vehicle's downward rays.
// A speed zone's stripes flow the way it pushes the drum: forward on a multiplier zone, back on
// a reverse zone (`flow` in texture repeats per second; 0 for still ground).
void Zone(GameObject& root, const char* tag, int layer, Color color, float flow = 0) {
  // Sits on the root itself, so this call sets the root's tag and layer. The box spans y -0.05 to
  // 0.15, straddling the ground plane.
  Volume(root, tag, layer, {1, 0.2f, 1}, {0, 0.05f, 0});
  // Raised by 0.01 so it does not flicker against a road surface at the same height.
  GameObject& surface = Box(root, "Surface", {0, 0.01f, 0}, {1, 1, 1}, color, mesh::kQuad);
  if (flow != 0) {
    surface.GetComponent<MeshRenderer>()->material.texture = "stripes";
    surface.AddComponent<TextureMover>().textureMoveSpeed = {0, flow};
  }
}

// At 0.8 repeats per second a stripe moves one full repeat in 1.25 s.
constexpr float kZoneFlow = 0.8f;

}  // namespace

Template PlatformTemplate() {
  return {"Platform", [](GameObject& root) {
            root.SetTag("Ground");
            root.SetLayer(layers::kGround);
            // Centre -0.5 with height 1 puts the top face at the root's y = 0, and it stays there
            // whatever the root's vertical scale.
            root.AddComponent<BoxCollider>(Vec3{1, 1, 1}, Vec3{0, -0.5f, 0});
            Box(root, "Road", {0, -0.5f, 0}, {1, 1, 1}, colors::kRoad);
          }};
}

Template BasilamazTemplate() {
  return {"Basilamaz",
          [](GameObject& root) { Zone(root, "Basilamaz", layers::kBasilamaz, colors::kBasilamaz); }};
}

Template MultiplierTemplate() {
  return {"Multiplier", [](GameObject& root) {
            Zone(root, "MultiplierZone", layers::kMultiplier, colors::kMultiplier, kZoneFlow);
          }};
}

// Shares its layer with the multiplier zone, so a layer mask finds both and only the tag separates
// them.
Template ReverseMultiplierTemplate() {
  return {"ReverseMultiplier", [](GameObject& root) {
            Zone(root, "ReverseMultiplier", layers::kMultiplier, colors::kReverse, -kZoneFlow);
          }};
}

Template TumsekMultiplierTemplate() {
  return {"TumsekMultiplier", [](GameObject& root) {
            root.SetTag("TumsekMultiplier");
            // A child, because Zone overwrites the tag of the object it is given and the root must
            // keep its own.
            GameObject& zone = Child(root, "Zone");
            Zone(zone, "MultiplierZone", layers::kMultiplier, colors::kMultiplier, kZoneFlow);
            GameObject& bump = Box(root, "Bump", {0, 0.15f, 0}, {1, 0.3f, 1}, colors::kMultiplier);
            bump.SetLayer(layers::kIncrease);
            bump.AddComponent<BoxCollider>().SetTrigger(true);
            // A thin gate across the near edge, z -0.55 to -0.45 before the root's scale.
            Volume(Child(root, "IncreaseEnter", {0, 0.5f, -0.5f}), "IncreaseEnter", layers::kDefault,
                   {1, 1, 0.1f});
          }};
}

Template DoublerTemplate() {
  return {"Doubler", [](GameObject& root) {
            root.AddComponent<Doubler>().doorMask = LayerMask(layers::kDoor);  // its points: Point0-5
            Volume(root, "Doubler", layers::kDoubler, {2.8f, 0.2f, 4}, {0, 0.05f, 0});
            Box(root, "Body", {0, 0.05f, 0}, {2.8f, 0.1f, 4}, colors::kDoubler);
            static constexpr const char* kPoints[] = {"Point0", "Point1", "Point2",
                                                      "Point3", "Point4", "Point5"};
            static constexpr Vec3 kAt[] = {{0, 0.2f, 0},       {0, 0.6f, 1.5f},     {-0.6f, 1.0f, 2.5f},
                                           {0.6f, 1.0f, 2.5f}, {-1.0f, 0.8f, 3.5f}, {1.0f, 0.8f, 3.5f}};
            // Names and positions pair by index, so both arrays must keep six entries in matching
            // order. Points 2 to 5 lie beyond the body, which ends at z = 2.
            for (int i = 0; i < 6; ++i) Child(root, kPoints[i], kAt[i]);
          }};
}

Template PropellerTemplate() {
  return {"Propeller", [](GameObject& root) {
            root.AddComponent<InGamePropeller>();
            Box(root, "Hub", {}, {0.4f, 0.4f, 0.4f}, colors::kPropeller, mesh::kSphere);
            Box(root, "Blade", {}, {0.12f, 2.2f, 0.05f}, colors::kPropeller);
            Box(root, "Pole", {0, -1.2f, 0}, {0.15f, 2.4f, 0.15f}, colors::kPropeller, mesh::kCylinder);
            // The wind reaches across the road; the ground under it slows the vehicle.
            Volume(Child(root, "PervaneZone", {1.75f, -1.2f, 0}), "PervaneZone", layers::kDefault,
                   {3.5f, 2.4f, 6});
            // The root is the hub, 2.4 above the road: this slab spans y -2.405 to -2.355, just
            // around road level.
            GameObject& ground = Child(root, "PervaneGround", {1.75f, -2.38f, 0});
            Volume(ground, "PervaneGround", layers::kPervane, {3.5f, 0.05f, 6});
          }};
}

}  // namespace facet::content
