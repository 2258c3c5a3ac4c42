// Quads for text and flat shapes: the screen layer, world labels and the frame-time overlay all
// become one list of these, drawn in order by one program with the font atlas bound, so a whole
// screen is a single draw call.
//
// A shape quad carries its own local coordinates and size, and the fragment program cuts the
// rounded corners and radial fills out of it with a distance function (smooth at any scale, no
// textures). A glyph quad samples the atlas's distance field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/GfxMath.h"
#include "platform/render/TextAlign.h"
#include "platform/ui/UiRect.h"

namespace facet::gfx {

// 40 bytes, as the GPU reads it.
struct QuadVertex {
  float x, y, z;
  float u, v;  // glyphs: atlas coordinates; shapes: position from the shape's centre, pixels
  std::array<std::uint8_t, 4> color;
  // Shapes: half width, half height, corner radius, mode (1: whole; 2 + f: radial fill f
  // clockwise; 4 + f: anticlockwise). Glyphs: outline width in field units, 0, 0, mode 0.
  std::array<float, 4> params;
};
static_assert(sizeof(QuadVertex) == 40);

inline constexpr float kModeGlyph = 0, kModeShape = 1, kModeRadialClockwise = 2, kModeRadialAnticlockwise = 4;

inline std::array<std::uint8_t, 4> ToBytes(Color c) {
  auto b = [](float v) { return static_cast<std::uint8_t>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// A 2D affine map of screen pixels: p' = (a x + b y + tx, c x + d y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  // This map after `inner`.
  Affine2 operator*(const Affine2& inner) const;
  static Affine2 RotationAbout(Vec2 pivot, float radians);
  static Affine2 ScaleAbout(Vec2 pivot, float s);
  // The same map for points in 3D with z = 0.
  Affine ToAffine() const;
};

struct QuadList {
  std::vector<QuadVertex> vertices;  // four per quad: bottom left, bottom right, top right, top left

  void Clear() { vertices.clear(); }
  std::size_t quadCount() const { return vertices.size() / 4; }

  // A rect, rounded by `radius` pixels, mapped by `transform`. The quad reaches a pixel past the
  // rect so its edge can be smoothed. `mode` is kModeShape or a radial mode plus the fill.
  void Rect(const facet::Rect& rect, const Affine2& transform, Color color, float radius,
            float mode = kModeShape);
  // Text laid out by LayoutText, placed by `placement` (text units, y up, alignment point at the
  // origin). Returns the block. No font, no quads.
  TextBlock Text(const FontAtlas* font, std::string_view utf8, float fontSize, TextAlign align, Color color,
                 float outline, const Affine& placement);
  // Glyphs laid out before (LayoutText), placed by `placement`: what Text appends after laying out.
  void Glyphs(std::span<const GlyphQuad> glyphs, Color color, float outline, const Affine& placement);

 private:
  std::vector<GlyphQuad> glyphs_;  // scratch
};

// Text quads kept from frame to frame. Quads are a function of the text, the font, the size, the
// alignment, the colour, the outline and the placement alone, so a label none of them changed for
// is copied from the last frame, and one that only moved (a coin flying up) is placed again from
// its kept layout instead of laid out glyph by glyph. Entries are found by an owner (the label),
// but only the inputs decide whether one still holds.
class TextCache {
 public:
  // Appends to `out` exactly what out.Text(font, utf8, ...) appends.
  void Text(QuadList& out, const void* owner, const FontAtlas* font, std::string_view utf8, float fontSize,
            TextAlign align, Color color, float outline, const Affine& placement);
  // Ends a frame: entries no label asked for lately are dropped.
  void EndFrame();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    const void* owner = nullptr;
    const FontAtlas* font = nullptr;
    const void* table = nullptr;  // the font's glyph table: a font replaced in place is another font
    std::string text;
    float fontSize = 0, outline = 0;
    TextAlign align = TextAlign::Center;
    Color color;
    Affine placement;
    std::vector<GlyphQuad> glyphs;  // laid out from the text, font, size and alignment
    std::vector<QuadVertex> vertices;
  };
  std::vector<Entry> entries_;  // labels ask in much the same order every frame
  std::size_t next_ = 0;        // where the next label's entry is looked for first
  std::size_t asked_ = 0;       // entries asked for this frame
};

}  // namespace facet::gfx
