// The screen layer as quads: where images, fills and labels land, and how buttons look pressed
// and not interactable.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Input.h"
#include "platform/World.h"
#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/ScreenLayer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace facet::gfx {
namespace {

// The reference canvas on a 540 x 960 screen: one canvas unit is half a pixel.
struct Screen {
  World world;
  GameObject& root = world.CreateObject("canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  ScreenLayer layer;
  QuadList quads;

  // An image of `size` canvas units centred on the canvas.
  UiImage& Image(Vec2 size, Color color = Color::Hex(0x3d9bff), GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject("image", parent ? parent : &root);
    UiRect::Of(o).sizeDelta = size;
    auto& image = o.AddComponent<UiImage>();
    image.color = color;
    return image;
  }
  void Build(const FontAtlas* font = nullptr) {
    quads.Clear();
    layer.AppendCanvas(canvas, font, quads);
  }
  // The pixel box of quad i, without the pixel of room the smoothed edge gets.
  Rect QuadBox(std::size_t i) const {
    Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (std::size_t k = 0; k < 4; ++k) {
      const QuadVertex& v = quads.vertices[i * 4 + k];
      r.min = {std::min(r.min.x, v.x), std::min(r.min.y, v.y)};
      r.max = {std::max(r.max.x, v.x), std::max(r.max.y, v.y)};
    }
    return {r.min + Vec2{1, 1}, r.max - Vec2{1, 1}};
  }
  const QuadVertex& Vertex(std::size_t quad) const { return quads.vertices[quad * 4]; }
};

void ExpectRect(const Rect& r, Rect expected) {
  EXPECT_NEAR(r.min.x, expected.min.x, 0.01f);
  EXPECT_NEAR(r.min.y, expected.min.y, 0.01f);
  EXPECT_NEAR(r.max.x, expected.max.x, 0.01f);
  EXPECT_NEAR(r.max.y, expected.max.y, 0.01f);
}

TEST(ScreenLayerTest, ImagesFillTheirRectsAsTheirFillSays) {
  struct Case {
    FillMethod method;
    bool reversed;
    Rect expected;  // pixels; the image is 400 x 100 canvas units in the middle: 200 x 50 px
    float mode;
  };
  const Case cases[] = {
      {FillMethod::None, false, {{170, 455}, {370, 505}}, kModeShape},
      {FillMethod::Horizontal, false, {{170, 455}, {220, 505}}, kModeShape},
      {FillMethod::Horizontal, true, {{320, 455}, {370, 505}}, kModeShape},
      {FillMethod::Vertical, false, {{170, 455}, {370, 467.5f}}, kModeShape},
      {FillMethod::Vertical, true, {{170, 492.5f}, {370, 505}}, kModeShape},
      {FillMethod::Radial, false, {{170, 455}, {370, 505}}, kModeRadialClockwise + 0.25f},
      {FillMethod::Radial, true, {{170, 455}, {370, 505}}, kModeRadialAnticlockwise + 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method) * 2 + (c.reversed ? 1 : 0));
    Screen s;
    UiImage& image = s.Image({400, 100});
    image.fillMethod = c.method;
    image.fillReversed = c.reversed;
    image.fillAmount = 0.25f;
    s.Build();
    ASSERT_EQ(s.quads.quadCount(), 1u);
    ExpectRect(s.QuadBox(0), c.expected);
    EXPECT_FLOAT_EQ(s.Vertex(0).params[3], c.mode);
  }
  // Empty fills, fully transparent images and images scaled away draw nothing.
  Screen s;
  s.Image({400, 100}).fillAmount = 0;
  s.world.FindByName("image")->GetComponent<UiImage>()->fillMethod = FillMethod::Radial;
  s.Image({400, 100}, Color::Clear());
  s.Image({400, 100}).gameObject().SetLocalScale({0, 0, 1});
  s.Build();
  EXPECT_EQ(s.quads.quadCount(), 0u);
}

TEST(ScreenLayerTest, CornersRoundButBackdropsStaySquare) {
  EXPECT_EQ(CornerRadius({{0, 0}, {540, 960}}, 540, 0.5f), 0) << "a full-screen backdrop";
  EXPECT_EQ(CornerRadius({{0, 900}, {540, 960}}, 540, 0.5f), 0) << "a bar across the whole width";
  EXPECT_NEAR(CornerRadius({{0, 0}, {40, 20}}, 540, 0.5f), 4, 1e-4f) << "a fifth of a small element's side";
  EXPECT_NEAR(CornerRadius({{0, 0}, {400, 200}}, 540, 0.5f), 14, 1e-4f) << "capped on a big one";
  // A circle sprite is round whatever its size.
  Screen s;
  s.Image({200, 200}).sprite = "circle";
  s.Build();
  EXPECT_FLOAT_EQ(s.Vertex(0).params[2], 50);
}

TEST(ScreenLayerTest, PressedButtonsShrinkAndDarkenAndLockedOnesGreyOut) {
  Screen s;
  const Color blue = Color::Hex(0x3d9bff);
  UiImage& image = s.Image({400, 200}, blue);
  auto& button = image.gameObject().AddComponent<UiButton>();
  s.Image({100, 50}, Color::White(), &image.gameObject());  // its inside: an icon
  s.Build();
  const Rect up = s.QuadBox(0), iconUp = s.QuadBox(1);

  // The finger goes down on the button and stays there.
  s.world.input().QueuePointerDown({270, 480});
  s.world.Step();
  ASSERT_TRUE(button.pressed());
  s.Build();
  const Rect down = s.QuadBox(0), iconDown = s.QuadBox(1);
  EXPECT_NEAR(down.size().x + 2, (up.size().x + 2) * kPressedScale, 0.01f);
  EXPECT_NEAR(down.center().x, up.center().x, 0.01f);
  EXPECT_NEAR(iconDown.size().x + 2, (iconUp.size().x + 2) * kPressedScale, 0.01f)
      << "its inside goes with it";
  EXPECT_EQ(s.Vertex(0).color, ToBytes(PressedColor(blue)));
  EXPECT_LT(s.Vertex(1).color[0], 255) << "and darkens too";

  s.world.input().QueuePointerUp({270, 480});
  s.world.Step();
  button.interactable = false;
  s.Build();
  ExpectRect(s.QuadBox(0), up);
  EXPECT_EQ(s.Vertex(0).color, ToBytes(DisabledColor(blue)));

  // The looks themselves: darker keeps the hue; grey loses most of it.
  const Color pressed = PressedColor(blue), grey = DisabledColor(blue);
  EXPECT_LT(pressed.b, blue.b);
  EXPECT_NEAR(pressed.r / pressed.b, blue.r / blue.b, 1e-4f);
  EXPECT_LT(grey.b - grey.r, (blue.b - blue.r) * 0.3f);
  EXPECT_LT(grey.a, blue.a);
}

TEST(ScreenLayerTest, ATurnedElementTurnsWithItsInsideAboutItsPivot) {
  Screen s;
  UiImage& arrow = s.Image({400, 100});
  s.Image({100, 50}, Color::White(), &arrow.gameObject());
  arrow.gameObject().SetLocalEulerAngles({0, 0, 90});
  s.Build();
  ASSERT_EQ(s.quads.quadCount(), 2u);
  // 200 x 50 px, a quarter turn about its centre (the screen's): now 50 wide and 200 high.
  const Rect turned = s.QuadBox(0);
  EXPECT_NEAR(turned.size().x, 50, 0.01f);
  EXPECT_NEAR(turned.size().y, 200, 0.01f);
  EXPECT_NEAR(turned.center().x, 270, 0.01f);
  EXPECT_NEAR(turned.center().y, 480, 0.01f);
  EXPECT_NEAR(s.QuadBox(1).size().y, 50, 0.01f);
}

TEST(ScreenLayerTest, LabelsSitInTheirRectsAsAligned) {
  static const std::optional<FontAtlas> font = LoadFontAtlas(kDefaultFontPath);
  if (!font) GTEST_SKIP() << "no system font";
  struct Case {
    TextAlign align;
    float expectLeft, expectRight;  // pixels, where the glyphs may lie (with their field's padding)
  };
  // A 400 x 100 unit rect in the middle: x from 170 to 370 px.
  const Case cases[] = {
      {TextAlign::Left, 160, 280}, {TextAlign::Right, 260, 380}, {TextAlign::Center, 200, 340}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    Screen s;
    GameObject& o = s.world.CreateObject("label", &s.root);
    UiRect::Of(o).sizeDelta = {400, 100};
    auto& label = o.AddComponent<UiLabel>();
    label.text = "12$";
    label.fontSize = 60;  // 30 px
    label.alignment = c.align;
    s.Build(&*font);
    ASSERT_EQ(s.quads.quadCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const Rect g = s.QuadBox(i);
      EXPECT_GE(g.min.x, c.expectLeft);
      EXPECT_LE(g.max.x, c.expectRight);
      EXPECT_GT(g.min.y, 455 - 8);
      EXPECT_LT(g.max.y, 505 + 8);
      EXPECT_EQ(s.Vertex(i).params[3], kModeGlyph);
    }
    EXPECT_GT(s.Vertex(0).params[0], 0) << "white text gets its outline";
  }
}

}  // namespace
}  // namespace facet::gfx
