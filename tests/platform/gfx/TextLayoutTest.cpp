// Text: the atlas baked from the system font, and laid-out text where its alignment says.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/gfx/FontAtlas.h"
#include "support/ServicesTestSupport.h"

namespace facet::gfx {
namespace {

// Baked once for the whole suite: a bake takes a moment.
const FontAtlas* Font() {
  static const std::optional<FontAtlas> atlas = LoadFontAtlas(kDefaultFontPath);
  return atlas ? &*atlas : nullptr;
}

#define REQUIRE_FONT() \
  if (!Font()) GTEST_SKIP() << kDefaultFontPath << " is missing (fonts-dejavu-core)"

struct Box {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};
Box Bounds(const std::vector<GlyphQuad>& quads) {
  Box b;
  for (const GlyphQuad& q : quads) {
    b.minX = std::min(b.minX, q.x0), b.maxX = std::max(b.maxX, q.x1);
    b.minY = std::min(b.minY, q.y0), b.maxY = std::max(b.maxY, q.y1);
  }
  return b;
}

TEST(FontAtlasTest, BakesTheGameGlyphsIntoOneAtlas) {
  REQUIRE_FONT();
  const FontAtlas& f = *Font();
  EXPECT_NEAR(f.lineHeight, 64, 0.5f);
  EXPECT_EQ(f.pixels.size(), static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
  for (std::uint32_t cp : {std::uint32_t{'0'}, std::uint32_t{'9'}, std::uint32_t{'$'}, std::uint32_t{'+'},
                           std::uint32_t{'%'}, std::uint32_t{'?'}, 0xD7u /* × */, 0x2212u /* − */}) {
    const Glyph* g = f.Find(cp);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->codepoint, cp);
    EXPECT_GT(g->advance, 0);
    EXPECT_GT(g->x1, g->x0);
    // Inside the atlas, and the field is on at the glyph's heart: its middle texel is inside.
    EXPECT_TRUE(g->u0 >= 0 && g->u1 <= 1 && g->v1 >= 0 && g->v0 <= 1);
  }
  const Glyph* zero = f.Find('0');
  const int cx = static_cast<int>((zero->u0 + zero->u1) * 0.5f * static_cast<float>(f.width));
  const int cy = static_cast<int>((zero->v0 + zero->v1) * 0.5f * static_cast<float>(f.height));
  EXPECT_LT(f.pixels[static_cast<std::size_t>(cy * f.width + cx)], 128) << "the hole of the 0 is outside";
  const Glyph* dot = f.Find('.');
  const int dx = static_cast<int>((dot->u0 + dot->u1) * 0.5f * static_cast<float>(f.width));
  const int dy = static_cast<int>((dot->v0 + dot->v1) * 0.5f * static_cast<float>(f.height));
  EXPECT_GT(f.pixels[static_cast<std::size_t>(dy * f.width + dx)], 128) << "a full stop is solid";
  // A codepoint the atlas lacks shows as '?', never as nothing or a crash.
  EXPECT_EQ(f.Find(0x4E2D)->codepoint, std::uint32_t{'?'});
}

TEST(FontAtlasTest, AMissingOrBrokenFontGivesNoAtlasAndSaysWhy) {
  test::LogCapture log;
  EXPECT_FALSE(LoadFontAtlas("/no/such/font.ttf"));
  const std::vector<std::uint8_t> junk(4096, 0x5a);
  EXPECT_FALSE(BakeFontAtlas(junk));
  EXPECT_FALSE(BakeFontAtlas({}));
  EXPECT_GE(log.Count(LogLevel::Error), 3);
}

TEST(FontAtlasTest, ABakeAGlyphAtATimeMakesTheAtlasOfABakeAtOnce) {
  REQUIRE_FONT();
  std::ifstream file(kDefaultFontPath, std::ios::binary);
  const std::vector<std::uint8_t> ttf((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
  const std::vector<std::uint32_t> codepoints{'V', 'A', '1',
                                              '?', 'A', 0x4E2D};  // unsorted, twice, one missing
  const std::optional<FontAtlas> whole = BakeFontAtlas(ttf, 64, codepoints);
  FontBaker baker;
  ASSERT_TRUE(baker.Begin(ttf, 64, codepoints));
  int steps = 1;
  while (baker.Step()) ++steps;
  EXPECT_EQ(steps, 5) << "one step a distinct codepoint";
  const std::optional<FontAtlas> sliced = baker.Finish();
  ASSERT_TRUE(whole && sliced);
  EXPECT_EQ(sliced->pixels, whole->pixels);
  ASSERT_EQ(sliced->glyphs.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sliced->glyphs[i].codepoint, whole->glyphs[i].codepoint);
    EXPECT_EQ(sliced->glyphs[i].u0, whole->glyphs[i].u0);
    EXPECT_EQ(sliced->glyphs[i].advance, whole->glyphs[i].advance);
  }
  EXPECT_NE(sliced->Kerning('A', 'V'), 0.0f);
  EXPECT_EQ(sliced->Kerning('A', 'V'), whole->Kerning('A', 'V'));

  test::LogCapture log;
  FontBaker broken;
  EXPECT_FALSE(broken.BeginFile("/no/such/font.ttf"));
  EXPECT_FALSE(broken.Step());
  EXPECT_FALSE(broken.Finish());
}

TEST(TextLayoutTest, GlyphsAdvanceByTheFontsMetricsAtTheLineHeight) {
  REQUIRE_FONT();
  const FontAtlas& f = *Font();
  std::vector<GlyphQuad> quads;
  const float size = 32;
  const float s = size / f.lineHeight;
  const TextBlock one = LayoutText(f, "8", size, TextAlign::Left, quads);
  EXPECT_NEAR(one.size.x, f.Find('8')->advance * s, 1e-3f);
  EXPECT_NEAR(one.size.y, size, 1e-4f);
  quads.clear();
  const TextBlock three = LayoutText(f, "888", size, TextAlign::Left, quads);
  EXPECT_NEAR(three.size.x, 3 * one.size.x, 1e-3f);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_NEAR(quads[1].x0 - quads[0].x0, f.Find('8')->advance * s, 1e-3f);
  // Kerned pairs close up ("AV" sits tighter than A and V apart), and spaces draw nothing.
  quads.clear();
  const TextBlock av = LayoutText(f, "AV", size, TextAlign::Left, quads);
  ASSERT_LT(f.Kerning('A', 'V'), 0) << "the font kerns this pair";
  EXPECT_NEAR(av.size.x, (f.Find('A')->advance + f.Find('V')->advance + f.Kerning('A', 'V')) * s, 1e-3f);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_NEAR(quads[1].x0, (f.Find('A')->advance + f.Kerning('A', 'V') + f.Find('V')->x0) * s, 1e-3f);
  quads.clear();
  LayoutText(f, "+ 3", size, TextAlign::Left, quads);
  EXPECT_EQ(quads.size(), 2u);
}

TEST(TextLayoutTest, TheAlignmentPointOfTheBlockSitsOnTheOrigin) {
  REQUIRE_FONT();
  const FontAtlas& f = *Font();
  const float size = 40;
  struct Case {
    TextAlign align;
    float left, bottom;  // where the block's box lies, in blocks: left edge x / width, bottom y / height
  };
  const Case cases[] = {
      {TextAlign::TopLeft, 0, -1},   {TextAlign::Top, -0.5f, -1},       {TextAlign::TopRight, -1, -1},
      {TextAlign::Left, 0, -0.5f},   {TextAlign::Center, -0.5f, -0.5f}, {TextAlign::Right, -1, -0.5f},
      {TextAlign::BottomLeft, 0, 0}, {TextAlign::Bottom, -0.5f, 0},     {TextAlign::BottomRight, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    std::vector<GlyphQuad> quads;
    const TextBlock block = LayoutText(f, "+3", size, c.align, quads);
    const Box box = Bounds(quads);
    const float left = c.left * block.size.x, bottom = c.bottom * block.size.y;
    // Glyph quads reach past their ink by the distance field's padding.
    const float pad = f.spread * size / f.lineHeight;
    // The glyphs lie inside the block, starting at its left edge and within its line.
    EXPECT_GE(box.minX, left - pad - 0.5f);
    EXPECT_LE(box.minX, left + size * 0.2f - pad);
    EXPECT_LE(box.maxX, left + block.size.x + pad + 0.5f);
    EXPECT_GE(box.minY, bottom - pad - 0.5f);
    EXPECT_LE(box.maxY, bottom + block.size.y + pad + 0.5f);
  }
  // A centred number is centred: equal room to the left and the right of its ink.
  std::vector<GlyphQuad> quads;
  LayoutText(f, "0", size, TextAlign::Center, quads);
  const Box ink = Bounds(quads);
  EXPECT_NEAR(ink.minX, -ink.maxX, size * 0.05f);
}

TEST(TextLayoutTest, LinesStackDownAndAlignEachOnItsOwn) {
  REQUIRE_FONT();
  const FontAtlas& f = *Font();
  const float size = 20;
  std::vector<GlyphQuad> quads;
  const TextBlock block = LayoutText(f, "1\n2222", size, TextAlign::TopRight, quads);
  EXPECT_EQ(block.lines, 2);
  EXPECT_NEAR(block.size.y, 2 * size, 1e-4f);
  ASSERT_EQ(quads.size(), 5u);
  // The lone "1" is pushed to the right edge, and sits one line above the "2"s.
  const float s = size / f.lineHeight;
  EXPECT_NEAR(quads[0].x0 - f.Find('1')->x0 * s, -f.Find('1')->advance * s, 1e-3f);
  const float baseline0 = quads[0].y0 - f.Find('1')->y0 * s, baseline1 = quads[1].y0 - f.Find('2')->y0 * s;
  EXPECT_NEAR(baseline0 - baseline1, size, 1e-3f);
}

TEST(TextLayoutTest, Utf8DecodesTheGameSignsAndSurvivesBrokenBytes) {
  std::vector<std::uint32_t> out;
  DecodeUtf8(
      "\xc3\x97"
      "2 \xe2\x88\x92"
      "5 9$",
      out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0xD7, '2', ' ', 0x2212, '5', ' ', '9', '$'}));
  out.clear();
  DecodeUtf8(
      "a\xff"
      "b\xe2\x88",
      out);  // a stray byte, and a sign cut off at the end
  EXPECT_EQ(out, (std::vector<std::uint32_t>{'a', 0xFFFD, 'b', 0xFFFD}));
}

}  // namespace
}  // namespace facet::gfx
