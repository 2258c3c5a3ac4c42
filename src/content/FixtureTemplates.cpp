#include "content/FixtureTemplates.h"

#include "content/CourseVolumes.h"
#include "content/GateTemplates.h"
#include "content/TemplateKit.h"
#include "level/LayoutCheck.h"

namespace facet::content {
namespace {

using kit::Box;

namespace colors {
constexpr Color kBlock = Color::Hex(0xf76707);
constexpr Color kBlockStripe = Color::Hex(0x212529);
constexpr Color kSlow = Color::Hex(0xe64980, 0.85f);
constexpr Color kFast = Color::Hex(0x37b24d, 0.85f);
}  // namespace colors

// The road under a zone: a flat surface a hair above the road, with stripes across it.
void Surface(GameObject& root, Color color) {
  GameObject& s = Box(root, "Surface", {0, 0.015f, 0}, {1, 1, 1}, color, mesh::kQuad);
  s.GetComponent<MeshRenderer>()->material.texture = "stripes";
}

}  // namespace

static_assert(kGateWidth == level::kLayoutGateWidth && kRampLength == level::kLayoutRampLength);

Template EngelTemplate() {
  return {"Engel", [](GameObject& root) {
            // A striped barrier on the road; its volume reaches a little above it, where the
            // vehicle's own volume rides.
            Box(root, "Block", {0, 0.5f, 0}, {1, 1, 1}, colors::kBlock);
            Box(root, "Stripe", {0, 0.75f, -0.51f}, {1, 0.18f, 0.02f}, colors::kBlockStripe);
            Box(root, "Stripe2", {0, 0.35f, -0.51f}, {1, 0.18f, 0.02f}, colors::kBlockStripe);
            AddObstacle(root, {1, 1.4f, 1}, {0, 0.7f, 0});
          }};
}

Template BackSpeederTemplate() {
  return {"BackSpeeder", [](GameObject& root) {
            Surface(root, colors::kSlow);
            AddSlowZone(root, {1, 2, 1}, {0, 1, 0});
          }};
}

Template SpeedUpTemplate() {
  return {"SpeedUp", [](GameObject& root) {
            Surface(root, colors::kFast);
            AddFastZone(root, {1, 2, 1}, {0, 1, 0});
          }};
}

Template CourseHoleGridTemplate() { return HoleGridTemplate(0, 0, 0.8f); }

}  // namespace facet::content
