/*
 * Draws small greyscale images on the CPU, one pattern for each known name. MakeTexture picks a
 * pattern function and a repeat rate, and Paint runs that function over the texel centres to fill
 * the RGBA bytes. Every pattern but the circle is opaque and puts its shape in the grey; the
 * circle stays white and puts its shape in alpha.
 */
#include "platform/gfx/Textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace facet::gfx {
namespace {

constexpr int kSize = 64;

// Fills an image from a function of the texel centre in 0..1, giving (grey, alpha) in 0..1.
TextureImage Paint(float repeatsPerUnit, const std::function<std::pair<float, float>(float, float)>& f) {
  TextureImage t;
  t.width = t.height = kSize;
  t.repeatsPerUnit = repeatsPerUnit;
  t.rgba.resize(static_cast<std::size_t>(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      auto [grey, alpha] = f((static_cast<float>(x) + 0.5f) / kSize, (static_cast<float>(y) + 0.5f) / kSize);
      auto byte = [](float v) {
        // The clamp comes before the cast because converting an out-of-range float to a byte is
        // undefined; adding 0.5 rounds, so 0.72 becomes 184.
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
      };
      std::uint8_t* p = &t.rgba[static_cast<std::size_t>((y * kSize + x) * 4)];
      p[0] = p[1] = p[2] = byte(grey);
      p[3] = byte(alpha);
    }
  }
  return t;
}

// A soft-edged step: 1 inside [0, width), 0 elsewhere, over one period of 1.
float Band(float t, float width) {
  const float edge = 0.04f;
  // Wrapping first lets a band straddle the tile border.
  t -= std::floor(t);
  float rise = std::clamp(t / edge, 0.0f, 1.0f);
  float fall = std::clamp((width - t) / edge, 0.0f, 1.0f);
  return std::min(rise, fall);
}

}  // namespace

TextureImage MakeTexture(std::string_view name) {
  if (name == "stripes") {
    return Paint(1, [](float, float v) { return std::pair{1.0f - 0.2f * Band(v, 0.5f), 1.0f}; });
  }
  if (name == "checker") {
    // Half a repeat per unit stretches the tile over 2 world units, so each square is 1 unit wide.
    return Paint(0.5f, [](float u, float v) {
      bool odd = (u < 0.5f) != (v < 0.5f);
      return std::pair{odd ? 0.72f : 1.0f, 1.0f};
    });
  }
  if (name == "dots") {
    return Paint(2, [](float u, float v) {
      float d = std::hypot(u - 0.5f, v - 0.5f);
      return std::pair{1.0f - 0.3f * std::clamp((0.3f - d) / 0.04f, 0.0f, 1.0f), 1.0f};
    });
  }
  if (name == "grid") {
    return Paint(1, [](float u, float v) {
      // The 0.03 shift centres the line on the tile border, so neighbouring tiles each draw half.
      // The band is narrower than its two soft edges together, so it peaks at 0.03 / 0.04 = 0.75,
      // not 1.
      float line = std::max(Band(u + 0.03f, 0.06f), Band(v + 0.03f, 0.06f));
      return std::pair{1.0f - 0.3f * line, 1.0f};
    });
  }
  if (name == "circle") {
    return Paint(1, [](float u, float v) {
      float d = std::hypot(u - 0.5f, v - 0.5f);
      return std::pair{1.0f, std::clamp((0.5f - d) / 0.03f, 0.0f, 1.0f)};
    });
  }
  return {};
}

}  // namespace facet::gfx
