#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/SpriteSizes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace facet {
namespace {

void ExpectRectNear(const Rect& actual, const Rect& expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.min.x, expected.min.x, tolerance);
  EXPECT_NEAR(actual.min.y, expected.min.y, tolerance);
  EXPECT_NEAR(actual.max.x, expected.max.x, tolerance);
  EXPECT_NEAR(actual.max.y, expected.max.y, tolerance);
}

// A world with one canvas on the default 540 x 960 screen (half the reference), so canvas
// units and pixels differ by a factor of two.
struct UiScene {
  World w;
  GameObject& root = w.CreateObject("canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  std::vector<std::string> clicks;

  // An element centred on a canvas point of its parent's rect (anchors at the parent's centre).
  UiRect& Element(const std::string& name, Vec2 center, Vec2 size, GameObject* parent = nullptr) {
    GameObject& o = w.CreateObject(name, parent ? parent : &root);
    auto& rect = o.AddComponent<UiRect>();
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(center);
    return rect;
  }
  // A button recording its clicks by name; `center` is relative to the canvas centre.
  UiButton& Button(const std::string& name, Vec2 center, Vec2 size = {200, 100},
                   GameObject* parent = nullptr) {
    auto& b = Element(name, center, size, parent).gameObject().AddComponent<UiButton>();
    b.onClick = [this, name] { clicks.push_back(name); };
    return b;
  }
  // Screen pixels of a point given relative to the canvas centre, in canvas units.
  Vec2 Px(Vec2 fromCenter) const { return (canvas.size() * 0.5f + fromCenter) * canvas.scaleFactor(); }

  void Down(Vec2 p) {
    w.input().QueuePointerDown(Px(p));
    w.Step();
  }
  void Move(Vec2 p) {
    w.input().QueuePointerMove(Px(p));
    w.Step();
  }
  void Up(Vec2 p) {
    w.input().QueuePointerUp(Px(p));
    w.Step();
  }
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }
};

TEST(UiLayoutTest, AnchoredElementsFollowTheScreenEdgesAtEverySize) {
  struct Case {
    float width, height;
    float scale;      // pixels per canvas unit
    Vec2 canvasSize;  // the whole screen in canvas units
  };
  const Case cases[] = {
      {1080, 1920, 1, {1080, 1920}},               // the reference
      {540, 960, 0.5f, {1080, 1920}},              // same shape, half the pixels
      {1080, 2400, 1, {1080, 2400}},               // a tall phone: taller canvas
      {1536, 2048, 2048.0f / 1920, {1440, 1920}},  // a tablet: wider canvas
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    UiScene s;
    s.w.screen() = {c.width, c.height};
    // A badge in the top right corner, 20 in from the right and 30 down from the top.
    auto& badge = s.Element("badge", {-20, -30}, {200, 100});
    badge.AnchorAt({1, 1}, {200, 100});
    // A bar along the bottom, 50 in from each side, 40 up.
    auto& bar = s.Element("bar", {0, 40}, {-100, 150});
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.pivot = {0.5f, 0};

    EXPECT_NEAR(s.canvas.scaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(s.canvas.size().x, c.canvasSize.x, 0.01f);
    EXPECT_NEAR(s.canvas.size().y, c.canvasSize.y, 0.01f);
    const Vec2 top = c.canvasSize;
    ExpectRectNear(badge.CanvasRect(), {{top.x - 220, top.y - 130}, {top.x - 20, top.y - 30}});
    ExpectRectNear(badge.ScreenRect(),
                   {Vec2{top.x - 220, top.y - 130} * c.scale, Vec2{top.x - 20, top.y - 30} * c.scale});
    ExpectRectNear(bar.CanvasRect(), {{50, 40}, {top.x - 50, 190}});
    ExpectRectNear(bar.ScreenRect(), {Vec2{50, 40} * c.scale, Vec2{top.x - 50, 190} * c.scale});
  }
}

TEST(UiLayoutTest, StretchedRectFillsItsParentAndScalesWithIt) {
  UiScene s;                                               // canvas 1080 x 1920
  auto& panel = s.Element("panel", {100, 0}, {600, 400});  // (340, 760) .. (940, 1160)
  // A plain object without a rect in between fills the panel.
  GameObject& group = s.w.CreateObject("group", &panel.gameObject());
  GameObject& inner = s.w.CreateObject("inner", &group);
  auto& fill = inner.AddComponent<UiRect>();
  fill.Stretch(10, 20, 30, 40);
  ExpectRectNear(fill.CanvasRect(), {{350, 780}, {910, 1120}});
  EXPECT_NEAR(fill.size().x, 560, 1e-3f);

  // The panel's scale shrinks it and its children about its pivot (640, 960).
  panel.gameObject().SetLocalScale({0.5f, 0.5f, 1});
  ExpectRectNear(fill.CanvasRect(), {{495, 870}, {775, 1040}});
  EXPECT_NEAR(fill.size().x, 560, 1e-3f);  // its own size is unscaled

  // A screen growing in from zero: the canvas's own scale about the screen centre.
  s.root.SetLocalScale({0, 0, 1});
  ExpectRectNear(fill.ScreenRect(), {{270, 480}, {270, 480}});
}

TEST(UiButtonTest, TapThroughTheInputQueueClicksOnce) {
  UiScene s;
  UiButton& ok = s.Button("ok", {0, -300});

  s.Down({50, -280});
  EXPECT_TRUE(ok.pressed());
  EXPECT_TRUE(Canvas::PointerOverUi(s.w));
  EXPECT_TRUE(s.clicks.empty());
  s.Up({50, -280});
  EXPECT_FALSE(ok.pressed());
  EXPECT_EQ(s.clicks, std::vector<std::string>{"ok"});
  s.w.StepFrames(5);
  EXPECT_EQ(s.clicks.size(), 1u);

  s.Tap({0, 300});  // far from the button
  EXPECT_EQ(s.clicks.size(), 1u);
  EXPECT_FALSE(Canvas::PointerOverUi(s.w));
}

TEST(UiButtonTest, OnlyAPressAndReleaseOnAUsableButtonClicks) {
  enum class Kind { Down, Move, Up };
  using Gesture = std::vector<std::pair<Kind, Vec2>>;
  using Change = std::function<void(UiScene&, UiButton&)>;
  struct Case {
    const char* name;
    Change setup;
    Gesture gesture;
    int clicks;
    Change afterDown = nullptr;
  };
  const Vec2 on{0, 0}, off{0, 400}, edge{95, 45};  // the button is 200 x 100 at the centre
  const Gesture tap{{Kind::Down, on}, {Kind::Up, on}};
  const Gesture tapEdge{{Kind::Down, edge}, {Kind::Up, edge}};
  const Change none = [](UiScene&, UiButton&) {};
  const Change disable = [](UiScene&, UiButton& b) { b.SetEnabled(false); };
  const Change lock = [](UiScene&, UiButton& b) { b.interactable = false; };
  const Change hide = [](UiScene&, UiButton& b) { b.gameObject().SetActive(false); };
  const Change hideCanvas = [](UiScene& s, UiButton&) { s.root.SetActive(false); };
  const Change shrink = [](UiScene&, UiButton& b) { b.gameObject().SetLocalScale({0, 0, 0}); };
  const Change halfGrown = [](UiScene&, UiButton& b) { b.gameObject().SetLocalScale({0.5f, 0.5f, 1}); };
  const Case cases[] = {
      {"tap", none, tap, 1},
      {"tap near the edge", none, tapEdge, 1},
      {"disabled component", disable, tap, 0},
      {"not interactable", lock, tap, 0},
      {"inactive object", hide, tap, 0},
      {"inactive canvas", hideCanvas, tap, 0},
      {"scaled to zero", shrink, tap, 0},
      {"half grown, tapped outside its scaled rect", halfGrown, tapEdge, 0},
      {"moves off before release", none, {{Kind::Down, on}, {Kind::Move, off}, {Kind::Up, off}}, 0},
      {"moves off and back",
       none,
       {{Kind::Down, on}, {Kind::Move, off}, {Kind::Move, on}, {Kind::Up, on}},
       1},
      {"press elsewhere, release on it", none, {{Kind::Down, off}, {Kind::Move, on}, {Kind::Up, on}}, 0},
      {"made not interactable while held", none, tap, 0, lock},
      {"hidden while held", none, tap, 0, hide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    UiButton& b = s.Button("b", {0, 0});
    c.setup(s, b);
    bool first = true;
    for (auto [kind, p] : c.gesture) {
      if (kind == Kind::Down) s.Down(p);
      if (kind == Kind::Move) s.Move(p);
      if (kind == Kind::Up) s.Up(p);
      if (first && c.afterDown) c.afterDown(s, b);
      first = false;
    }
    EXPECT_EQ(static_cast<int>(s.clicks.size()), c.clicks);
    EXPECT_FALSE(b.pressed());
  }
}

TEST(UiButtonTest, TheTopmostElementTakesThePress) {
  UiScene s;
  s.Button("under", {0, 0});
  s.Button("over", {50, 0});  // later sibling, overlaps the right half of "under"
  UiButton& parent = s.Button("parent", {0, 500}, {400, 200});
  s.Button("child", {100, 0}, {100, 100}, &parent.gameObject());

  s.Tap({25, 0});
  s.Tap({-75, 0});
  s.Tap({100, 500});   // on the child
  s.Tap({-100, 500});  // on the parent only
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"over", "under", "child", "parent"}));

  // A label on top lets presses through; an image on top stops them; so does a button that
  // is not interactable, which does nothing.
  s.clicks.clear();
  s.Button("below label", {0, -500});
  s.Element("label", {0, -500}, {400, 400}).gameObject().AddComponent<UiLabel>().text = "tap";
  s.Tap({0, -500});
  EXPECT_EQ(s.clicks, std::vector<std::string>{"below label"});

  s.clicks.clear();
  s.Element("panel", {0, 0}, {100, 100}).gameObject().AddComponent<UiImage>();
  s.Down({0, 0});
  EXPECT_TRUE(Canvas::PointerOverUi(s.w));
  s.Up({0, 0});
  s.Button("grey", {-75, 0}).interactable = false;
  s.Tap({-75, 0});
  EXPECT_TRUE(s.clicks.empty());

  // A canvas with a higher sort order lies above one made later.
  GameObject& popupRoot = s.w.CreateObject("popup");
  popupRoot.AddComponent<Canvas>().sortOrder = 1;
  s.Button("popup button", {0, 800}, {200, 100}, &popupRoot);
  GameObject& hudRoot = s.w.CreateObject("hud");
  hudRoot.AddComponent<Canvas>();
  s.Button("hud button", {0, 800}, {200, 100}, &hudRoot);
  s.Tap({0, 800});
  EXPECT_EQ(s.clicks, std::vector<std::string>{"popup button"});

  // Of equal sort orders, the canvas later in scene order lies above, whenever it was made.
  s.clicks.clear();
  GameObject& holder = s.w.CreateObject("holder");
  GameObject& under = s.w.CreateObject("under");
  under.AddComponent<Canvas>().sortOrder = 2;
  s.Button("under button", {0, -800}, {200, 100}, &under);
  GameObject& over = s.w.CreateObject("over");
  over.AddComponent<Canvas>().sortOrder = 2;
  s.Button("over button", {0, -800}, {200, 100}, &over);
  s.Tap({0, -800});
  under.SetParent(&holder, /*keepWorld=*/false);  // out of the roots and back: last of them now
  under.SetParent(nullptr, /*keepWorld=*/false);
  s.Tap({0, -800});
  under.SetParent(&holder, /*keepWorld=*/false);  // inside `holder`, which was made first
  s.Tap({0, -800});
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"over button", "under button", "over button"}));
}

TEST(UiRectTest, PlacesElementsAtWorldPointsAndKeepsThemWhenMoved) {
  UiScene s;
  GameObject& cam = s.w.CreateObject("camera");
  cam.SetTag("MainCamera");
  Camera& camera = cam.AddComponent<Camera>();
  cam.SetPosition({0, 5, -10});

  // The label sits in a shifted, scaled panel; its pivot still lands on the world point.
  auto& panel = s.Element("panel", {-200, 300}, {400, 400});
  panel.gameObject().SetLocalScale({0.5f, 0.5f, 1});
  auto& label = s.Element("gain", {0, 0}, {100, 50}, &panel.gameObject());
  const Vec3 coin{1.5f, 4, 6};
  ASSERT_TRUE(label.PlaceAtWorldPoint(coin));
  const Vec3 expected = camera.WorldToScreenPoint(coin);
  EXPECT_NEAR(label.ScreenPosition().x, expected.x, 1e-3f);
  EXPECT_NEAR(label.ScreenPosition().y, expected.y, 1e-3f);
  EXPECT_NEAR(label.ScreenRect().center().x, expected.x, 1e-3f);

  // Behind the camera: no place on screen, no move.
  const Vec2 before = label.ScreenPosition();
  EXPECT_FALSE(label.PlaceAtWorldPoint({0, 5, -20}));
  EXPECT_EQ(label.ScreenPosition(), before);

  // Under another parent, anchored elsewhere, it stays where it is on screen.
  auto& corner = s.Element("corner", {-40, -40}, {80, 80});
  corner.AnchorAt({1, 1}, {80, 80});
  label.MoveUnder(corner.gameObject());
  EXPECT_EQ(label.gameObject().parent(), &corner.gameObject());
  EXPECT_NEAR(label.ScreenPosition().x, before.x, 1e-3f);
  EXPECT_NEAR(label.ScreenPosition().y, before.y, 1e-3f);
}

TEST(UiImageTest, NativeSizeComesFromTheSpriteTable) {
  SpriteSizes::Set("hand_3", {240, 180});
  UiScene s;
  GameObject& o = s.w.CreateObject("hand", &s.root);
  auto& image = o.AddComponent<UiImage>();
  image.sprite = "hand_3";
  ASSERT_TRUE(image.SetNativeSize());  // adds the rect it needs
  ASSERT_NE(o.GetComponent<UiRect>(), nullptr);
  EXPECT_EQ(o.GetComponent<UiRect>()->size(), (Vec2{240, 180}));

  std::vector<std::string> lines;
  auto old = log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  image.sprite = "missing";
  EXPECT_FALSE(image.SetNativeSize());
  log::SetSink(old);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(o.GetComponent<UiRect>()->size(), (Vec2{240, 180}));
  SpriteSizes::Clear();

  image.fillMethod = FillMethod::Horizontal;
  image.fillAmount = 0.25f;
  image.fillReversed = true;
  EXPECT_EQ(image.FilledRect({{0, 0}, {400, 50}}), (Rect{{300, 0}, {400, 50}}));
}

}  // namespace
}  // namespace facet
