// The named textures materials and sprites can ask for, drawn procedurally at start: greys and
// whites that the material colour tints. "stripes" scrolls on conveyors and water through the
// material's texture offset.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace facet::gfx {

inline constexpr std::array<std::string_view, 5> kTextureNames = {"stripes", "checker", "dots", "grid",
                                                                  "circle"};

struct TextureImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row 0 first
  float repeatsPerUnit = 1;        // how often it repeats per world unit on a lit surface
};

// The image of a name in kTextureNames; empty when the name is unknown.
TextureImage MakeTexture(std::string_view name);

}  // namespace facet::gfx
