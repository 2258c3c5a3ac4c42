/*
 * Bakes a TrueType font into one distance-field texture and lays out text with it. FontBaker works
 * in stages: Begin reads the font and its metrics, each Step renders at most one glyph, and Finish
 * renders the rest, packs the bitmaps and collects the kerning. The baker's state lives in impl_,
 * which is null before a successful Begin and again after Finish. Codepoints are sorted at the
 * start and stay in that order through to the atlas, which the binary searches of Find and Kerning
 * rely on. LayoutText decodes UTF-8 and turns it into quads using those lookups.
 */
#include "platform/gfx/FontAtlas.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace facet::gfx {
namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kPadding = 8;  // texels of distance field around each glyph
constexpr int kGap = 1;      // between glyphs, so filtering never reads a neighbour

// 300 gives 512, 512 stays 512, and anything below 2 gives 1.
int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

}  // namespace

// Needs glyphs in ascending codepoint order. A missing character is shown as '?'; the result is
// null only when the atlas lacks that as well, so callers must test it.
const Glyph* FontAtlas::Find(std::uint32_t codepoint) const {
  auto lookup = [&](std::uint32_t cp) -> const Glyph* {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), cp,
                               [](const Glyph& g, std::uint32_t c) { return g.codepoint < c; });
    return it != glyphs.end() && it->codepoint == cp ? &*it : nullptr;
  };
  if (const Glyph* g = lookup(codepoint)) return g;
  return lookup('?');
}

// Needs the pairs ordered by first, then second codepoint. A pair that is not listed has no
// kerning and gives 0.
float FontAtlas::Kerning(std::uint32_t first, std::uint32_t second) const {
  auto it = std::lower_bound(kerning.begin(), kerning.end(), std::pair{first, second},
                             [](const Kern& k, std::pair<std::uint32_t, std::uint32_t> p) {
                               return k.first != p.first ? k.first < p.first : k.second < p.second;
                             });
  return it != kerning.end() && it->first == first && it->second == second ? it->amount : 0;
}

std::vector<std::uint32_t> DefaultCodepoints() {
  std::vector<std::uint32_t> cps;
  // Printable ASCII, which includes the '?' that Find falls back on.
  for (std::uint32_t c = 32; c <= 126; ++c) cps.push_back(c);
  // × − … • ★ ✓ € £ ° and the arrows of a tutorial hand.
  for (std::uint32_t c : {0xD7u, 0x2212u, 0x2026u, 0x2022u, 0x2605u, 0x2713u, 0x20ACu, 0xA3u, 0xB0u, 0x2190u,
                          0x2192u, 0x2191u, 0x2193u}) {
    cps.push_back(c);
  }
  return cps;
}

struct FontBaker::Impl {
  std::vector<std::uint8_t> ttf;  // the font info points into it
  stbtt_fontinfo info{};
  float scale = 0;
  FontAtlas atlas;
  struct Bitmap {
    Glyph glyph;
    int w = 0, h = 0;
    // Owned here until Finish has copied it into the atlas; Finish then sets it to null, so the
    // destructor does not free it twice.
    unsigned char* pixels = nullptr;
  };
  std::vector<Bitmap> bitmaps;
  std::vector<std::uint32_t> codepoints;  // sorted, unique
  std::size_t next = 0;

  ~Impl() {
    for (Bitmap& b : bitmaps) stbtt_FreeSDF(b.pixels, nullptr);
  }
};

FontBaker::FontBaker() = default;
FontBaker::~FontBaker() = default;

bool FontBaker::Begin(std::vector<std::uint8_t> ttf, float pixelHeight,
                      const std::vector<std::uint32_t>& codepoints) {
  impl_ = std::make_unique<Impl>();
  Impl& k = *impl_;
  // Moved into place before stbtt_InitFont, because the font info keeps a pointer to these bytes.
  k.ttf = std::move(ttf);
  // stb_truetype is not told the length of the data, so input too short for a font header is
  // turned away before it reads any.
  if (k.ttf.size() < 12 || stbtt_GetNumberOfFonts(k.ttf.data()) < 1 ||
      !stbtt_InitFont(&k.info, k.ttf.data(), stbtt_GetFontOffsetForIndex(k.ttf.data(), 0))) {
    log::Error("font: the data ({} bytes) is not a TrueType font", k.ttf.size());
    impl_.reset();
    return false;
  }
  k.scale = stbtt_ScaleForPixelHeight(&k.info, pixelHeight);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&k.info, &ascent, &descent, &lineGap);
  // The descent is negative below the baseline, so subtracting it adds: 800 - (-200) is 1000 font
  // units. At a pixel height of 50 the scale is 0.05 and the line height comes out as 50 again.
  k.atlas.lineHeight = static_cast<float>(ascent - descent) * k.scale;
  k.atlas.ascent = static_cast<float>(ascent) * k.scale;
  k.atlas.spread = kPadding;
  k.codepoints = codepoints;
  // Sorting gives the atlas its search order, and dropping duplicates keeps a glyph from being
  // baked twice.
  std::sort(k.codepoints.begin(), k.codepoints.end());
  k.codepoints.erase(std::unique(k.codepoints.begin(), k.codepoints.end()), k.codepoints.end());
  return true;
}

bool FontBaker::BeginFile(const std::string& path, float pixelHeight) {
  // Dropped first, so that after a failed read Step and Finish do not carry on with an earlier
  // font.
  impl_.reset();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    log::Error("font: cannot read {}; text will not be drawn", path);
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (Begin(std::move(bytes), pixelHeight)) return true;
  log::Error("font: {} is not a usable font; text will not be drawn", path);
  return false;
}

// Characters the font lacks are skipped within the same call. Returns whether codepoints are left
// to look at, so the call that bakes the last glyph already returns false; it is also false when
// no bake is under way.
bool FontBaker::Step() {
  if (!impl_) return false;
  Impl& k = *impl_;
  while (k.next < k.codepoints.size()) {
    const std::uint32_t cp = k.codepoints[k.next++];
    const int index = stbtt_FindGlyphIndex(&k.info, static_cast<int>(cp));
    if (index == 0 && cp != 0) continue;  // the font has no such glyph
    Impl::Bitmap b;
    b.glyph.codepoint = cp;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&k.info, index, &advance, &bearing);
    b.glyph.advance = static_cast<float>(advance) * k.scale;
    int xoff = 0, yoff = 0;
    // 128 over 8 texels is 16 per texel: the outline itself reads 128, a point 4 texels outside it
    // 64, and the edge of the padding 0.
    const float distScale = 128.0f / kPadding;  // the field falls from 128 to 0 over the padding
    b.pixels = stbtt_GetGlyphSDF(&k.info, k.scale, index, kPadding, 128, distScale, &b.w, &b.h, &xoff, &yoff);
    // A glyph without an outline, such as the space, has no bitmap but is still kept for its
    // advance.
    if (b.pixels) {
      b.glyph.x0 = static_cast<float>(xoff);
      b.glyph.x1 = static_cast<float>(xoff + b.w);
      // stb_truetype counts y downwards from the baseline and the quads count upwards: yoff -20
      // with a height of 26 gives y1 = 20 and y0 = -6.
      b.glyph.y1 = static_cast<float>(-yoff);
      b.glyph.y0 = static_cast<float>(-(yoff + b.h));
    }
    k.bitmaps.push_back(b);
    break;
  }
  return k.next < k.codepoints.size();
}

// Can be called at any point after Begin. It uses up the bake, so a second call returns nothing.
std::optional<FontAtlas> FontBaker::Finish() {
  if (!impl_) return std::nullopt;
  while (Step()) {
  }
  Impl& k = *impl_;
  FontAtlas& atlas = k.atlas;
  auto& bitmaps = k.bitmaps;

  // Shelf packing, tallest first, so rows waste little.
  std::vector<std::size_t> order(bitmaps.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Only the indices are sorted; the bitmaps must stay in codepoint order, since the atlas glyphs
  // are appended from them below.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return bitmaps[a].h > bitmaps[b].h; });
  struct Place {
    int x, y;
  };
  std::vector<Place> places(bitmaps.size(), {0, 0});
  int x = kGap, y = kGap, rowHeight = 0;
  for (std::size_t i : order) {
    const Impl::Bitmap& b = bitmaps[i];
    if (!b.pixels) continue;
    // With x at 1000, a bitmap 30 wide would need 1031 texels, so it opens a new shelf below the
    // tallest bitmap of this one.
    if (x + b.w + kGap > kAtlasWidth) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    places[i] = {x, y};
    x += b.w + kGap;
    rowHeight = std::max(rowHeight, b.h);
  }
  atlas.width = kAtlasWidth;
  atlas.height = NextPowerOfTwo(y + rowHeight + kGap);
  // Zero is the field's farthest outside value, so gaps and unused space draw as empty.
  atlas.pixels.assign(static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height), 0);

  const auto W = static_cast<float>(atlas.width), H = static_cast<float>(atlas.height);
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    Impl::Bitmap& b = bitmaps[i];
    if (b.pixels) {
      const Place p = places[i];
      for (int row = 0; row < b.h; ++row) {
        // Copied row by row, because the bitmap's rows are b.w bytes long and the atlas's are
        // atlas.width.
        std::memcpy(&atlas.pixels[static_cast<std::size_t>((p.y + row) * atlas.width + p.x)],
                    b.pixels + static_cast<std::ptrdiff_t>(row) * b.w, static_cast<std::size_t>(b.w));
      }
      b.glyph.u0 = static_cast<float>(p.x) / W;
      b.glyph.u1 = static_cast<float>(p.x + b.w) / W;
      b.glyph.v1 = static_cast<float>(p.y) / H;  // the bitmap's top row is the quad's top
      b.glyph.v0 = static_cast<float>(p.y + b.h) / H;
      stbtt_FreeSDF(b.pixels, nullptr);
      b.pixels = nullptr;
    }
    atlas.glyphs.push_back(b.glyph);
  }

  // Tries every ordered pair, so 100 glyphs cost 10,000 lookups, and keeps only those that kern.
  // Walking the sorted glyphs in both loops leaves the list in the order Kerning searches by.
  for (const Glyph& a : atlas.glyphs) {
    for (const Glyph& c : atlas.glyphs) {
      const int kern = stbtt_GetCodepointKernAdvance(&k.info, static_cast<int>(a.codepoint),
                                                     static_cast<int>(c.codepoint));
      if (kern != 0) atlas.kerning.push_back({a.codepoint, c.codepoint, static_cast<float>(kern) * k.scale});
    }
  }
  // Moved out before the reset, because the atlas is a member of the state being freed.
  FontAtlas out = std::move(atlas);
  impl_.reset();
  return out;
}

std::optional<FontAtlas> BakeFontAtlas(std::span<const std::uint8_t> ttf, float pixelHeight,
                                       const std::vector<std::uint32_t>& codepoints) {
  FontBaker baker;
  if (!baker.Begin({ttf.begin(), ttf.end()}, pixelHeight, codepoints)) return std::nullopt;
  return baker.Finish();
}

std::optional<FontAtlas> LoadFontAtlas(const std::string& path, float pixelHeight) {
  FontBaker baker;
  if (!baker.BeginFile(path, pixelHeight)) return std::nullopt;
  return baker.Finish();
}

// Appends to `out` without clearing it. The lead byte tells how many bytes follow and each of
// those adds six bits: C3 97 becomes 3 << 6 | 0x17 = 0xD7, the multiplication sign.
void DecodeUtf8(std::string_view text, std::vector<std::uint32_t>& out) {
  constexpr std::uint32_t kBad = 0xFFFD;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      out.push_back(kBad);
      ++i;
      continue;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) {  // cut off at the end
      // One replacement character stands for the whole remainder, and decoding ends.
      out.push_back(kBad);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(kBad);
      // Steps over the lead byte alone, so the byte that broke the sequence is read afresh: C3 41
      // 20 gives U+FFFD, then 'A', then a space.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
}

// Walks the text twice, first to measure the lines and then to place the quads. Both walks must
// treat kerning, advances and missing glyphs alike, or lines would be aligned by a wrong width.
// Quads are appended to `out`; empty text counts as one line of zero width.
TextBlock LayoutText(const FontAtlas& font, std::string_view utf8, float fontSize, TextAlign align,
                     std::vector<GlyphQuad>& out) {
  TextBlock block;
  // Also keeps the division for the scale below from meeting a zero line height.
  if (font.lineHeight <= 0 || fontSize <= 0) return block;
  // One decode buffer and one line-width list for the program: labels are laid out every frame.
  static thread_local std::vector<std::uint32_t> cps;
  static thread_local std::vector<float> widths;
  cps.clear();
  widths.clear();
  DecodeUtf8(utf8, cps);
  const float s = fontSize / font.lineHeight;

  // Line widths first: each line is aligned within the widest.
  float width = 0;
  std::uint32_t prev = 0;
  for (std::uint32_t cp : cps) {
    if (cp == '\n') {
      widths.push_back(width);
      width = 0;
      prev = 0;
      continue;
    }
    const Glyph* g = font.Find(cp);
    if (!g) continue;
    // Kerning uses the codepoint of the glyph found, so a character replaced by '?' is kerned as
    // '?'. prev is 0 at the start of a line, where there is nothing to kern against.
    if (prev) width += font.Kerning(prev, g->codepoint) * s;
    width += g->advance * s;
    prev = g->codepoint;
  }
  widths.push_back(width);
  block.lines = static_cast<int>(widths.size());
  block.size = {*std::max_element(widths.begin(), widths.end()), fontSize * static_cast<float>(block.lines)};

  const Vec2 a = AlignmentPoint(align);
  const Vec2 origin{-a.x * block.size.x, -a.y * block.size.y};  // the block's bottom left
  std::size_t line = 0;
  auto lineStart = [&](std::size_t l) { return origin.x + a.x * (block.size.x - widths[l]); };
  float penX = lineStart(0);
  // The first baseline lies one ascent below the block's top; each later line is fontSize lower.
  float baseline = origin.y + block.size.y - font.ascent * s;
  prev = 0;
  for (std::uint32_t cp : cps) {
    if (cp == '\n') {
      ++line;
      penX = lineStart(line);
      baseline -= fontSize;
      prev = 0;
      continue;
    }
    const Glyph* g = font.Find(cp);
    if (!g) continue;
    if (prev) penX += font.Kerning(prev, g->codepoint) * s;
    // A glyph without width, such as the space, adds no quad and only moves the pen.
    if (g->x1 > g->x0) {
      out.push_back({penX + g->x0 * s, baseline + g->y0 * s, penX + g->x1 * s, baseline + g->y1 * s, g->u0,
                     g->v0, g->u1, g->v1});
    }
    penX += g->advance * s;
    prev = g->codepoint;
  }
  return block;
}

}  // namespace facet::gfx
