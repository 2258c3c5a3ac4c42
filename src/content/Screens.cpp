#include "content/Screens.h"

#include <cmath>
#include <numbers>
#include <string>

#include "ambient/DelayedOpen.h"
#include "ambient/ScaleAnimation.h"
#include "content/TemplateKit.h"
#include "flow/ArrowAnimEvent.h"
#include "flow/GameManager.h"
#include "flow/LevelProgressBar.h"
#include "flow/SettingsPanel.h"
#include "platform/World.h"
#include "platform/render/AnimationPlayer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace facet::content {
namespace {

using kit::Element;

namespace colors {
constexpr Color kShade = Color::Hex(0x000000, 0.35f);
constexpr Color kPanel = Color::Hex(0x212529, 0.85f);
constexpr Color kButton = Color::Hex(0x40c057);
constexpr Color kRetry = Color::Hex(0xfa5252);
constexpr Color kBarBack = Color::Hex(0x343a40, 0.8f);
constexpr Color kCoin = Color::Hex(0xfcc419);
constexpr Color kGear = Color::Hex(0xdee2e6);
constexpr Color kClose = Color::Hex(0x4dabf7);
constexpr Color kText = Color::White();
constexpr Color kKinds[3] = {Color::Hex(0x74c0fc), Color::Hex(0xf06595), Color::Hex(0xffd43b)};
constexpr Color kClaim = Color::Hex(0xfab005);
constexpr Color kCoinRim = Color::Hex(0xe67700);
constexpr Color kArrow = Color::White();
constexpr Color kZoneX1 = Color::Hex(0x4dabf7);
constexpr Color kZoneX3 = Color::Hex(0x40c057);
constexpr Color kZoneX5 = Color::Hex(0xf03e3e);
constexpr Color kReward = Color::Hex(0xcc5de8);
}  // namespace colors

// The multiplier bar on the win screen: zones left to right, in canvas units from its middle.
// The arrow reaches kSwingReach either side and sweeps there and back in kArrowSwingSeconds, slowest
// at the ends: the narrow X5 in the middle is the one it crosses fastest.
struct Zone {
  float from, to;
  int multiplier;
  Color color;
};
constexpr float kBarWidth = 820;
constexpr float kBarHeight = 96;
constexpr Zone kZones[] = {
    {-410, -250, 1, colors::kZoneX1}, {-250, -85, 3, colors::kZoneX3}, {-85, 85, 5, colors::kZoneX5},
    {85, 250, 3, colors::kZoneX3},    {250, 410, 1, colors::kZoneX1},
};
constexpr float kSwingReach = 395;
constexpr float kArrowHeight = 150;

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

// The gear of the settings button: eight teeth round a wheel with a hole.
void Gear(GameObject& button, float size) {
  constexpr int kTeeth = 8;
  const float tooth = size * 0.24f;
  for (int i = 0; i < kTeeth; ++i) {
    const float angle = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / kTeeth;
    const Vec2 at{std::cos(angle) * size * 0.38f, std::sin(angle) * size * 0.38f};
    Image(Element(button, "Tooth", {0.5f, 0.5f}, {tooth, tooth}, at), colors::kGear).raycastTarget = false;
  }
  UiImage& wheel = Image(Element(button, "Wheel", {0.5f, 0.5f}, {size * 0.74f, size * 0.74f}), colors::kGear);
  wheel.sprite = "circle";
  wheel.raycastTarget = false;
  UiImage& hole = Image(Element(button, "Hole", {0.5f, 0.5f}, {size * 0.3f, size * 0.3f}), colors::kPanel);
  hole.sprite = "circle";
  hole.raycastTarget = false;
}

// The gear on the start screen and the panel it opens. The panel is a later sibling of the
// tap-anywhere button, not its child, so a press on its shade stops there instead of arming it.
void BuildSettings(GameObject& start) {
  World& world = start.world();
  auto& settings = start.AddComponent<SettingsPanel>();
  Ref<SettingsPanel> handle(&settings);

  // Under the coins (the level's earnings there show only during the run), clear of the close
  // cross of an offer.
  GameObject& gear = Element(start, kSettingsButton, {1, 1}, {130, 130}, {-40, -145});
  // On a dark disc: the pale gear alone fades into a light sky.
  Image(gear, colors::kBarBack).sprite = "circle";
  Gear(gear, 104);
  gear.AddComponent<UiButton>().onClick = [handle] {
    if (SettingsPanel* s = handle.get()) s->Open();
  };

  GameObject& root = world.CreateObject(kSettingsPanel, &start);
  root.AddComponent<UiRect>().Stretch();
  Image(root, Color::Hex(0x000000, 0.6f));  // takes every press outside the panel
  GameObject& panel = Element(root, "Panel", {0.5f, 0.5f}, {880, 1240});
  Image(panel, colors::kPanel);
  Label(panel, "Title", {0.5f, 1}, {880, 140}, {0, -50}, "Settings", 88);

  auto toggle = [&](const char* name, float y, void (SettingsPanel::*flip)(), Ref<UiImage>& image,
                    Ref<UiLabel>& label) {
    UiButton& button = Button(panel, name, {0.5f, 0.5f}, {760, 150}, {0, y}, "", colors::kButton);
    button.onClick = [handle, flip] {
      if (SettingsPanel* s = handle.get()) (s->*flip)();
    };
    image = Ref<UiImage>(button.gameObject().GetComponent<UiImage>());
    UiLabel* text = button.gameObject().FindChild("Label")->GetComponent<UiLabel>();
    text->fontSize = 56;
    label = Ref<UiLabel>(text);
  };
  toggle(kSoundToggle, 320, &SettingsPanel::ToggleSound, settings.soundImage, settings.soundLabel);
  toggle(kMusicToggle, 150, &SettingsPanel::ToggleMusic, settings.musicImage, settings.musicLabel);
  toggle(kVibrationToggle, -20, &SettingsPanel::ToggleVibration, settings.vibrationImage,
         settings.vibrationLabel);
  toggle(kConsentToggle, -190, &SettingsPanel::ToggleConsent, settings.consentImage, settings.consentLabel);
  Label(panel, "ConsentNote", {0.5f, 0.5f}, {800, 60}, {0, -300}, "Usage statistics and personalised ads",
        38);

  UiButton& close = Button(panel, kSettingsClose, {0.5f, 0}, {460, 140}, {0, 50}, "Close", colors::kClose);
  close.onClick = [handle] {
    if (SettingsPanel* s = handle.get()) s->Close();
  };
  settings.panel = Ref<GameObject>(&root);
  root.SetActive(false);
}

// The run's progress toward the finish, under the level number.
void BuildProgressBar(GameObject& hud) {
  GameObject& progress = Element(hud, kLevelProgress, {0.5f, 1}, {640, 34}, {0, -165});
  auto& component = progress.AddComponent<LevelProgressBar>();
  GameObject& bar = Element(progress, "Bar", {0.5f, 0.5f}, {640, 34});
  Image(bar, colors::kBarBack).raycastTarget = false;  // steering presses pass through
  UiImage& fill = Image(Element(bar, "Fill", {0, 0.5f}, {640, 34}), colors::kCoin);
  fill.fillMethod = FillMethod::Horizontal;
  fill.fillAmount = 0;
  fill.raycastTarget = false;
  component.bar = Ref<GameObject>(&bar);
  component.fill = Ref<UiImage>(&fill);
  bar.SetActive(false);
}

// Where the arrow is at a time of its sweep: from the left end to the right and back.
float ArrowX(float time) {
  return -kSwingReach * std::cos(2 * std::numbers::pi_v<float> * time / kArrowSwingSeconds);
}

// The sweep, calling the arrow's zone operation each time it enters a zone. It starts at the
// left end, in the first zone, and says so on the first frame of every pass.
AnimationClip ArrowSwing(Ref<ArrowAnimEvent> arrow) {
  auto enter = [arrow](int multiplier) -> std::function<void()> {
    return [arrow, multiplier] {
      ArrowAnimEvent* a = arrow.get();
      if (!a) return;
      if (multiplier == 5) {
        a->XFive();
      } else if (multiplier == 3) {
        a->XThree();
      } else {
        a->XOne();
      }
    };
  };
  AnimationClip clip;
  clip.name = kArrowSwing;
  clip.length = kArrowSwingSeconds;
  clip.loop = true;
  clip.pose = [](GameObject& o, float time) {
    UiRect& rect = UiRect::Of(o);
    rect.SetAnchoredPosition({ArrowX(time), rect.anchoredPosition().y});
  };
  clip.events.push_back({0, enter(kZones[0].multiplier)});
  for (std::size_t i = 0; i + 1 < std::size(kZones); ++i) {
    const float border = kZones[i].to;
    // ArrowX(t) = border on the way right at t, and on the way back at the sweep's length - t.
    const float turn = std::acos(-border / kSwingReach) / (2 * std::numbers::pi_v<float>);
    const float right = turn * kArrowSwingSeconds;
    clip.events.push_back({right, enter(kZones[i + 1].multiplier)});
    clip.events.push_back({kArrowSwingSeconds - right, enter(kZones[i].multiplier)});
  }
  return clip;
}

// One flying coin of the payout.
Template MoneyTemplate() {
  return {"Money", [](GameObject& root) {
            root.AddComponent<UiRect>().AnchorAt({0.5f, 0.5f}, {70, 70});
            UiImage& rim = Image(root, colors::kCoinRim);
            rim.sprite = "circle";
            rim.raycastTarget = false;
            GameObject& face = root.world().CreateObject("Face", &root);
            face.AddComponent<UiRect>().AnchorAt({0.5f, 0.5f}, {54, 54});
            UiImage& gold = Image(face, colors::kCoin);
            gold.sprite = "circle";
            gold.raycastTarget = false;
          }};
}

// The win screen: the multiplier bar with its arrow, the multiplied continue button (stops the
// arrow and asks for the advertisement) and the plain one.
void BuildWinScreen(World& world, GameManager& gm) {
  Ref<GameManager> flow(&gm);
  GameObject& win = Screen(world, kWinCanvas, 20);
  Shade(win);
  GameObject& winPanel = Element(win, "Panel", {0.5f, 0.55f}, {900, 700});
  Image(winPanel, colors::kPanel);
  Label(winPanel, "Title", {0.5f, 1}, {900, 160}, {0, -60}, "Level complete!", 96);

  GameObject& bar = Element(winPanel, kMultiplierBar, {0.5f, 0.5f}, {kBarWidth, kBarHeight}, {0, -20});
  for (const Zone& zone : kZones) {
    const float width = zone.to - zone.from;
    const float middle = (zone.from + zone.to) / 2;
    GameObject& o = Element(bar, "Zone", {0.5f, 0.5f}, {width - 6, kBarHeight}, {middle, 0});
    Image(o, zone.color).raycastTarget = false;
    Label(o, "Label", {0.5f, 0.5f}, {width, kBarHeight}, {}, "X" + std::to_string(zone.multiplier), 52);
  }
  GameObject& arrow = Element(bar, kRewardedArrow, {0.5f, 0.5f}, {18, kArrowHeight}, {ArrowX(0), 0});
  Image(arrow, colors::kArrow).raycastTarget = false;
  UiImage& head = Image(Element(arrow, "Head", {0.5f, 1}, {46, 46}), colors::kArrow);
  head.sprite = "circle";
  head.raycastTarget = false;
  auto& events = arrow.AddComponent<ArrowAnimEvent>();
  auto& swing = arrow.AddComponent<AnimationPlayer>();
  swing.AddClip(ArrowSwing(Ref<ArrowAnimEvent>(&events)));
  swing.defaultClip = kArrowSwing;
  gm.rewardedArrowAnimator = Ref<AnimationPlayer>(&swing);

  UiButton& claim = Button(win, kNextRewardedButton, {0.5f, 0.3f}, {640, 190}, {}, "Claim", colors::kClaim);
  claim.gameObject().FindChild("Label")->GetComponent<UiRect>()->SetAnchoredPosition({0, 38});
  UiLabel& multiplied =
      Label(claim.gameObject(), "MultipliedMoneyText", {0.5f, 0.5f}, {640, 80}, {0, -42}, "0$", 60);
  claim.onClick = [flow] {
    if (GameManager* g = flow.get()) g->MoneyMultiplierRewarded();
  };
  gm.nextButtonRewarded = Ref<UiButton>(&claim);
  gm.multipliedMoneyText = Ref<UiLabel>(&multiplied);

  UiButton& next = Button(win, kNextButton, {0.5f, 0.19f}, {480, 140}, {}, "Continue", colors::kButton);
  UiLabel& caption = *next.gameObject().FindChild("Label")->GetComponent<UiLabel>();
  caption.fontSize = 48;
  caption.gameObject().GetComponent<UiRect>()->SetAnchoredPosition({0, 26});
  UiLabel& plain = Label(next.gameObject(), "NormalMoneyText", {0.5f, 0.5f}, {480, 60}, {0, -32}, "0$", 44);
  next.onClick = [flow] {
    if (GameManager* g = flow.get()) g->NonRewardedButton();
  };
  gm.nextButton = Ref<UiButton>(&next);
  gm.normalMoneyText = Ref<UiLabel>(&plain);
  gm.moneyPrefab = MoneyTemplate();

  win.SetActive(false);
  gm.winCanvas = Ref<GameObject>(&win);
}

// The in-game barrel reward's bar on the heads-up screen: full when the reward begins, empty when
// it ends.
void BuildInGameRewardBar(GameObject& hud, GameManager& gm) {
  GameObject& panel = Element(hud, kInGameRewardBar, {0.5f, 1}, {560, 64}, {0, -240});
  UiImage& back = Image(panel, colors::kBarBack);
  back.raycastTarget = false;  // steering presses pass through
  UiImage& fill = Image(Element(panel, "Fill", {0, 0.5f}, {560, 64}), colors::kReward);
  fill.fillMethod = FillMethod::Horizontal;
  fill.raycastTarget = false;
  Label(panel, "Label", {0.5f, 0.5f}, {560, 64}, {}, "Bonus!", 44);
  gm.inGameRewardCanvaser = Ref<UiImage>(&back);
  gm.fillImageInGameReward = Ref<UiImage>(&fill);
  panel.SetActive(false);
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
  // This level's earnings, under the balance: paid out on the win screen.
  UiLabel& levelMoney = Label(coins, "LevelMoneyText", {1, 0}, {200, 60}, {0, -30}, "+0$", 48);
  levelMoney.alignment = TextAlign::Left;
  levelMoney.color = colors::kCoin;
  levelMoney.gameObject().SetActive(false);
  gm.levelMoneyText = Ref<UiLabel>(&levelMoney);
  gm.hudCanvas = Ref<GameObject>(&hud);
  BuildProgressBar(hud);
  BuildInGameRewardBar(hud, gm);
  UiButton& giveUp = Button(hud, kGiveUpButton, {0, 1}, {150, 100}, {30, -45}, "Quit", colors::kRetry);
  giveUp.onClick = [flow] {
    if (GameManager* g = flow.get()) g->FailGame();
  };
  gm.giveUpButton = Ref<GameObject>(&giveUp.gameObject());
  giveUp.gameObject().SetActive(false);  // the run's start shows it

  // Start: a tap anywhere.
  GameObject& start = Screen(world, kStartCanvas, 10);
  GameObject& startButton = world.CreateObject(kStartButton, &start);
  startButton.AddComponent<UiRect>().Stretch();
  Image(startButton, Color::Clear());
  startButton.AddComponent<UiButton>().onClick = [flow] {
    if (GameManager* g = flow.get()) g->StartGame();
  };
  // The call to play breathes; the steering hint joins it a moment later.
  auto& pulse = Label(start, kTapToPlay, {0.5f, 0.3f}, {900, 140}, {}, "Tap to play", 96)
                    .gameObject()
                    .AddComponent<ScaleAnimation>();
  pulse.scaleUpTime = 0.6f;
  pulse.scaleDownTime = 0.6f;
  pulse.scaleUpAmount = 1.08f;
  Label(start, kSteerHint, {0.5f, 0.22f}, {1000, 100}, {}, "Hold and drag to steer", 64)
      .gameObject()
      .AddComponent<DelayedOpen>()
      .delayAmount = 0.8f;
  BuildSettings(start);
  gm.startCanvas = Ref<GameObject>(&start);

  // The mini-game bars, one per diamond kind with its count. (No total bar: nothing in the visit
  // fills one that the three bars do not show already.)
  GameObject& inGame = Screen(world, "InGameCanvas", 5);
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

  BuildWinScreen(world, gm);

  // Fail: the same level again.
  GameObject& fail = Screen(world, kFailCanvas, 20);
  Shade(fail);
  GameObject& failPanel = Element(fail, "Panel", {0.5f, 0.55f}, {900, 500});
  Image(failPanel, colors::kPanel);
  Label(failPanel, "Title", {0.5f, 1}, {900, 160}, {0, -60}, "Level failed", 96);
  UiButton& retry = Button(fail, kFailNextButton, {0.5f, 0.2f}, {600, 170}, {}, "Next level", colors::kRetry);
  retry.onClick = [flow] {
    if (GameManager* g = flow.get()) g->LeaveFailedLevel();
  };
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
