#include "content/Screens.h"

#include <string>

#include "flow/GameManager.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace facet::content {
namespace {

namespace colors {
constexpr Color kShade = Color::Hex(0x000000, 0.35f);
constexpr Color kPanel = Color::Hex(0x212529, 0.85f);
constexpr Color kButton = Color::Hex(0x40c057);
constexpr Color kRetry = Color::Hex(0xfa5252);
constexpr Color kBarBack = Color::Hex(0x343a40, 0.8f);
constexpr Color kCoin = Color::Hex(0xfcc419);
constexpr Color kText = Color::White();
constexpr Color kKinds[3] = {Color::Hex(0x74c0fc), Color::Hex(0xf06595), Color::Hex(0xffd43b)};
}  // namespace colors

GameObject& Element(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset = {}) {
  GameObject& o = parent.world().CreateObject(name, &parent);
  UiRect& rect = o.AddComponent<UiRect>();
  rect.AnchorAt(anchor, size);
  rect.SetAnchoredPosition(offset);
  return o;
}

GameObject& Screen(World& world, const char* name, int sortOrder) {
  GameObject& o = world.CreateObject(name);
  o.AddComponent<Canvas>().sortOrder = sortOrder;
  return o;
}

UiLabel& Label(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset, std::string text,
               float fontSize) {
  GameObject& o = Element(parent, name, anchor, size, offset);
  auto& label = o.AddComponent<UiLabel>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = colors::kText;
  return label;
}

UiImage& Image(GameObject& o, Color color) {
  auto& image = o.AddComponent<UiImage>();
  image.color = color;
  return image;
}

UiButton& Button(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset, const char* text,
                 Color color) {
  GameObject& o = Element(parent, name, anchor, size, offset);
  Image(o, color);
  auto& button = o.AddComponent<UiButton>();
  Label(o, "Label", {0.5f, 0.5f}, size, {}, text, 64);
  return button;
}

GameObject& Shade(GameObject& screen) {
  GameObject& o = screen.world().CreateObject("Shade", &screen);
  o.AddComponent<UiRect>().Stretch();
  Image(o, colors::kShade);
  return o;
}

}  // namespace

void BuildScreens(World& world, GameManager& gm) {
  Ref<GameManager> flow(&gm);

  // Heads-up: level and coins, always on screen.
  GameObject& hud = Screen(world, "HudCanvas", 0);
  gm.levelText = Ref<UiLabel>(&Label(hud, "LevelText", {0.5f, 1}, {600, 110}, {0, -40}, "Level 1", 72));
  GameObject& coins = Element(hud, "Coins", {1, 1}, {300, 100}, {-30, -45});
  Image(Element(coins, "CoinIcon", {0, 0.5f}, {80, 80}, {10, 0}), colors::kCoin);
  UiLabel& coinText = Label(coins, "CoinText", {1, 0.5f}, {200, 100}, {}, "0", 64);
  coinText.alignment = TextAlign::Left;
  gm.coinText = Ref<UiLabel>(&coinText);
  UiButton& giveUp = Button(hud, kGiveUpButton, {0, 1}, {150, 100}, {30, -45}, "Quit", colors::kRetry);
  giveUp.onClick = [flow] {
    if (GameManager* g = flow.get()) g->FailGame();
  };

  // Start: a tap anywhere.
  GameObject& start = Screen(world, kStartCanvas, 10);
  GameObject& startButton = world.CreateObject(kStartButton, &start);
  startButton.AddComponent<UiRect>().Stretch();
  Image(startButton, Color::Clear());
  startButton.AddComponent<UiButton>().onClick = [flow] {
    if (GameManager* g = flow.get()) g->StartGame();
  };
  Label(start, "TapToPlay", {0.5f, 0.3f}, {900, 140}, {}, "Tap to play", 96);
  Label(start, "Hint", {0.5f, 0.22f}, {900, 90}, {}, "Drag to steer", 56);
  gm.startCanvas = Ref<GameObject>(&start);

  // The mini-game bars: the total, then one per diamond kind with its count.
  GameObject& inGame = Screen(world, "InGameCanvas", 5);
  GameObject& total = Element(inGame, "Percentage", {0.5f, 1}, {800, 60}, {0, -190});
  Image(total, colors::kBarBack);
  GameObject& totalFill = Element(total, "Fill", {0, 0.5f}, {800, 60});
  UiImage& totalBar = Image(totalFill, colors::kButton);
  totalBar.fillMethod = FillMethod::Horizontal;
  totalBar.fillAmount = 0;
  gm.percentageImage = Ref<UiImage>(&totalBar);
  gm.percentageText = Ref<UiLabel>(&Label(total, "PercentageText", {0.5f, 0.5f}, {800, 60}, {}, "0%", 48));
  gm.percentagesImages.clear();
  gm.amountGivenText.clear();
  for (int kind = 0; kind < 3; ++kind) {
    static constexpr const char* kNames[] = {"Kind0", "Kind1", "Kind2"};
    GameObject& bar = Element(inGame, kNames[kind], {0.5f, 1}, {260, 40},
                              {-300.0f + 300.0f * static_cast<float>(kind), -280});
    Image(bar, colors::kBarBack);
    UiImage& fill = Image(Element(bar, "Fill", {0, 0.5f}, {260, 40}), colors::kKinds[kind]);
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillAmount = 0;
    gm.percentagesImages.emplace_back(&fill);
    gm.amountGivenText.emplace_back(&Label(bar, "Amount", {0.5f, 0}, {260, 60}, {0, -40}, "+0", 44));
  }
  gm.inGameCanvas = Ref<GameObject>(&inGame);

  // Win: the continue button. (The multiplied payout's button comes with the payout.)
  GameObject& win = Screen(world, kWinCanvas, 20);
  Shade(win);
  GameObject& winPanel = Element(win, "Panel", {0.5f, 0.55f}, {900, 700});
  Image(winPanel, colors::kPanel);
  Label(winPanel, "Title", {0.5f, 1}, {900, 160}, {0, -60}, "Level complete!", 96);
  UiButton& next = Button(win, kNextButton, {0.5f, 0.2f}, {600, 170}, {}, "Continue", colors::kButton);
  next.onClick = [flow] {
    if (GameManager* g = flow.get()) g->NextLevel(false);
  };
  gm.nextButton = Ref<UiButton>(&next);
  win.SetActive(false);
  gm.winCanvas = Ref<GameObject>(&win);

  // Fail: the same level again.
  GameObject& fail = Screen(world, kFailCanvas, 20);
  Shade(fail);
  GameObject& failPanel = Element(fail, "Panel", {0.5f, 0.55f}, {900, 500});
  Image(failPanel, colors::kPanel);
  Label(failPanel, "Title", {0.5f, 1}, {900, 160}, {0, -60}, "Level failed", 96);
  UiButton& retry = Button(fail, kRetryButton, {0.5f, 0.2f}, {600, 170}, {}, "Try again", colors::kRetry);
  retry.onClick = [&world] { world.ReloadScene(); };
  fail.SetActive(false);
  gm.failCanvas = Ref<GameObject>(&fail);

  // The notice that no advertisement is ready; the ad gateway slides it in.
  GameObject& notice = Screen(world, "AdNotReadyCanvas", 30);
  GameObject& popUp = Element(notice, "AdNotReadyPopUp", {0.5f, 0.5f}, {800, 140});
  Image(popUp, colors::kPanel);
  Label(popUp, "Text", {0.5f, 0.5f}, {800, 140}, {}, "No video available", 56);
  popUp.SetLocalScale(Vec3::Zero());
  gm.adNotReadyPopUp = Ref<GameObject>(&popUp);
}

}  // namespace facet::content
