// The glyphs of one font baked into one texture, and text laid out with them.
//
// The atlas holds signed distance fields rather than coverage: one bake at 64 px stays sharp on
// a 30 px score and on a gate number that fills half the screen, and the same field draws an
// outline. Baking takes the font file's bytes, so the desktop reads the system's font and the
// web build can bundle the file (or an atlas baked ahead of time: the atlas is plain data).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/render/TextAlign.h"

namespace facet::gfx {

// The system font the desktop window uses (Debian's fonts-dejavu-core).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Glyph {
  std::uint32_t codepoint = 0;
  float advance = 0;                     // pen advance, atlas pixels
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the quad around the pen on the baseline, y up, atlas pixels
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // its corners in the texture: (u0, v0) at (x0, y0)
};

struct FontAtlas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // one byte per texel, row 0 at v = 0; 128 on the outline
  float lineHeight = 0;              // ascent - descent, atlas pixels: the size the glyphs were baked at
  float ascent = 0;                  // above the baseline, atlas pixels
  float spread = 0;                  // atlas pixels from the outline to where the field reaches 0 or 255
  std::vector<Glyph> glyphs;         // sorted by codepoint

  struct Kern {
    std::uint32_t first, second;
    float amount;  // atlas pixels added between the pair
  };
  std::vector<Kern> kerning;  // sorted by (first, second)

  // The glyph of a codepoint, else the one of '?', else null.
  const Glyph* Find(std::uint32_t codepoint) const;
  float Kerning(std::uint32_t first, std::uint32_t second) const;
};

// What gets baked: printable ASCII and the few signs the game writes beyond it.
std::vector<std::uint32_t> DefaultCodepoints();

// Bakes the codepoints from a TrueType font's bytes at `pixelHeight` (ascent - descent) into a
// single-channel atlas. Empty, with a logged reason, when the bytes are not a font. Codepoints
// the font lacks are left out.
std::optional<FontAtlas> BakeFontAtlas(std::span<const std::uint8_t> ttf, float pixelHeight = 64,
                                       const std::vector<std::uint32_t>& codepoints = DefaultCodepoints());
// Reads a font file and bakes it; empty, with a logged reason, when the file is missing or bad.
std::optional<FontAtlas> LoadFontAtlas(const std::string& path, float pixelHeight = 64);

// The same bake a glyph at a time, for a page that must not freeze while it starts: each Step()
// bakes one glyph's distance field (the slow part) and says whether any are left; Finish()
// packs them into the atlas BakeFontAtlas would have made.
class FontBaker {
 public:
  FontBaker();
  FontBaker(const FontBaker&) = delete;
  FontBaker& operator=(const FontBaker&) = delete;
  ~FontBaker();

  // False, with a logged reason, when the bytes are not a font.
  bool Begin(std::vector<std::uint8_t> ttf, float pixelHeight = 64,
             const std::vector<std::uint32_t>& codepoints = DefaultCodepoints());
  // Reads the font file first; false, logged, when it is missing or not a font.
  bool BeginFile(const std::string& path, float pixelHeight = 64);
  bool Step();  // true while glyphs remain
  // Packs what was baked; empty when Begin failed.
  std::optional<FontAtlas> Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Decodes UTF-8; a malformed byte reads as U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<std::uint32_t>& out);

// One glyph of laid-out text: a quad in text units, y up, and its texture corners.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

struct TextBlock {
  Vec2 size;  // the box of the whole text: widest line x (lines x fontSize)
  int lines = 0;
};

// Lays text out with `fontSize` as the line height. Lines break at '\n' and each is aligned in
// the block as `align` says; the block's alignment point (AlignmentPoint(align)) sits on the
// origin. Quads are appended to `out` (spaces and unknown control codes add none).
TextBlock LayoutText(const FontAtlas& font, std::string_view utf8, float fontSize, TextAlign align,
                     std::vector<GlyphQuad>& out);

}  // namespace facet::gfx
