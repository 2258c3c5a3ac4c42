#include "content/Looks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "content/TemplateKit.h"
#include "platform/gfx/MeshNames.h"

namespace facet::content {
namespace {

// Each type differs from every other in its colour, and most in their shape as well.
constexpr DiamondLook kDiamonds[] = {
    {mesh::kDiamond, Color::Hex(0x74c0fc), {1, 1, 1}, "", false},              // 0: the base gem
    {mesh::kSphere, Color::Hex(0xf06595), {1, 1, 1}, "", true},                // 1: a pearl
    {mesh::kBox, Color::Hex(0xffd43b), {0.8f, 0.8f, 0.8f}, "", false},         // 2: a cube
    {mesh::kDiamond, Color::Hex(0x51cf66), {0.75f, 1.45f, 0.75f}, "", false},  // 3: a tall emerald
    {mesh::kCylinder, Color::Hex(0x9775fa), {0.95f, 0.45f, 0.95f}, "", true},  // 4: a disc
    {mesh::kDiamond, Color::Hex(0xff922b), {1.35f, 0.7f, 1.35f}, "", false},   // 5: a flat cut
    {mesh::kSphere, Color::Hex(0x20c997), {1, 1, 1}, "dots", true},            // 6: a spotted pearl
    {mesh::kBox, Color::Hex(0xfa5252), {0.55f, 1.25f, 0.55f}, "", false},      // 7: a ruby bar
    {mesh::kDiamond, Color::Hex(0xf1f3f5), {1, 1, 1}, "stripes", false},       // 8: a striped crystal
    {mesh::kCylinder, Color::Hex(0x3bc9db), {0.6f, 1.3f, 0.6f}, "", true},     // 9: a column
    {mesh::kSphere, Color::Hex(0x4c6ef5), {1.3f, 0.65f, 1.3f}, "", true},      // 10: a sapphire drop
    {mesh::kDiamond, Color::Hex(0x94d82d), {1, 1, 1}, "checker", false},       // 11: a chequered gem
    {mesh::kBox, Color::Hex(0xcc5de8), {0.8f, 0.8f, 0.8f}, "grid", false},     // 12: a caged amethyst
    {mesh::kDiamond, Color::Hex(0xfab005), {1.25f, 1.25f, 1.25f}, "", false},  // 13: the golden gem
};
static_assert(std::size(kDiamonds) == kDiamondLooks);

// Roller 0 is the vehicle's own drum.
constexpr Color kRollers[] = {
    Color::Hex(0xffb347), Color::Hex(0xe64980), Color::Hex(0x4dabf7), Color::Hex(0x51cf66),
    Color::Hex(0xcc5de8), Color::Hex(0xfcc419), Color::Hex(0x20c997), Color::Hex(0xff6b6b),
    Color::Hex(0x5c7cfa), Color::Hex(0xa9e34b), Color::Hex(0xf783ac), Color::Hex(0x66d9e8),
    Color::Hex(0xe8590c), Color::Hex(0x7950f2), Color::Hex(0x868e96), Color::Hex(0x2b8a3e),
    Color::Hex(0xc2255c), Color::Hex(0x1864ab), Color::Hex(0xf8f9fa),
};
static_assert(std::size(kRollers) == kRollerLooks);

// A colour round the hue circle, bright and a little soft.
Color Hue(float turns) {
  const float h = (turns - std::floor(turns)) * 6;
  const float x = 1 - std::fabs(std::fmod(h, 2.0f) - 1);
  const float c = 0.75f, m = 0.2f;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c, g = c * x; break;
    case 1: r = c * x, g = c; break;
    case 2: g = c, b = c * x; break;
    case 3: g = c * x, b = c; break;
    case 4: r = c * x, b = c; break;
    default: r = c, b = c * x; break;
  }
  return {r + m, g + m, b + m, 1};
}

template <typename T, std::size_t N>
const T& Clamped(const T (&list)[N], int i) {
  return list[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(N) - 1))];
}

}  // namespace

const DiamondLook& DiamondLookOf(int type) { return Clamped(kDiamonds, type); }

void DressDiamondModel(GameObject& o, int type) {
  const DiamondLook& look = DiamondLookOf(type);
  MeshRenderer& r = kit::Mesh(o, look.mesh, look.color);
  r.material.texture = look.texture;
  o.SetLocalScale(look.scale);
}

std::vector<SpriteLook> DiamondPictures() {
  std::vector<SpriteLook> pictures;
  for (const DiamondLook& look : kDiamonds) pictures.push_back({look.round ? "circle" : "", look.color});
  return pictures;
}

Color RollerColor(int roller) { return Clamped(kRollers, roller); }

// Each hand has its colour; the golden ratio spreads neighbours far apart on the circle, and
// every other hand is a shade darker so that no two of the 26 look alike.
Color HandColor(int hand) {
  const int h = std::clamp(hand, 0, kHandLooks - 1);
  Color c = Hue(0.08f + 0.618034f * static_cast<float>(h));
  if (h % 2 == 1) c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, 1};
  return c;
}

}  // namespace facet::content
