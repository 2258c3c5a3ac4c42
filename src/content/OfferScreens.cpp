#include "content/OfferScreens.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/Looks.h"
#include "content/Resources.h"
#include "content/Screens.h"
#include "content/TemplateKit.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "meta/CollectablePopUp.h"
#include "meta/DoubleShotPopUp.h"
#include "meta/MachineObjectSetter.h"
#include "meta/MachineStartLevelPopUp.h"
#include "meta/NewDiamondPopUp.h"
#include "meta/NewHandPopUp.h"
#include "meta/NewRollerPopUp.h"
#include "meta/StartWithMore.h"
#include "meta/UpgradeManager.h"
#include "platform/World.h"
#include "platform/gfx/MeshNames.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteSizes.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "runner/DiamondsParent.h"

namespace facet::content {
namespace {

using kit::Element;

namespace colors {
constexpr Color kPanel = Color::Hex(0x212529, 0.92f);
constexpr Color kCard = Color::Hex(0x343a40);
constexpr Color kGet = Color::Hex(0x40c057);
constexpr Color kLose = Color::Hex(0x868e96);
constexpr Color kClose = Color::Hex(0xfa5252);
constexpr Color kBuy = Color::Hex(0x40c057);
constexpr Color kFree = Color::Hex(0x7950f2);
constexpr Color kSide = Color::Hex(0x7950f2, 0.95f);
constexpr Color kSilhouette = Color::Hex(0x000000, 0.55f);
constexpr Color kGold = Color::Hex(0xfcc419);
constexpr Color kText = Color::White();
constexpr Color kDefaultDrum = Color::Hex(0xffb347);  // the vehicle's own drum
constexpr Color kRim = Color::Hex(0x495057);
}  // namespace colors

// Screen layout. Offers stand in the upper half, clear of the screen's middle.
constexpr float kOfferAnchorY = 0.7f;
constexpr Vec2 kOfferSize{860, 640};
constexpr int kSideCanvasOrder = 15;  // above the start screen, below the win screen
// The start screen's offers and its settings lie over the side buttons, which stay through the
// run: an open panel takes every press on it. They still go when the start screen goes.
constexpr int kStartOffersOrder = kSideCanvasOrder + 1;
constexpr int kSettingsOrder = kSideCanvasOrder + 2;
constexpr int kNewHandCanvasOrder = 25;  // above the win screen
constexpr int kHandCount = kHandLooks;   // hands 0 to 25
constexpr Vec2 kHandSpriteSize{260, 260};

// ---- Small builders -------------------------------------------------------------------------

UiImage& Image(GameObject& o, Color color, bool takesPresses = true) {
  auto& image = o.AddComponent<UiImage>();
  image.color = color;
  image.raycastTarget = takesPresses;
  return image;
}

// A picture inside a button or a panel: presses pass through it to what holds it.
UiImage& Picture(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset, Color color,
                 const char* sprite = "") {
  UiImage& image = Image(Element(parent, name, anchor, size, offset), color, false);
  image.sprite = sprite;
  return image;
}

UiLabel& Label(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset, std::string text,
               float fontSize, Color color = colors::kText) {
  GameObject& o = Element(parent, name, anchor, size, offset);
  auto& label = o.AddComponent<UiLabel>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  return label;
}

UiButton& Button(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset, const char* text,
                 Color color, std::function<void()> onClick, float fontSize = 56) {
  GameObject& o = Element(parent, name, anchor, size, offset);
  Image(o, color);
  auto& button = o.AddComponent<UiButton>();
  button.onClick = std::move(onClick);
  Label(o, "Label", {0.5f, 0.5f}, size, {}, text, fontSize);
  return button;
}

// The offer and the progress at hand number n picture the hand that taking it brings: n + 1.
std::vector<SpriteLook> HandLooks(bool silhouette) {
  std::vector<SpriteLook> looks;
  for (int i = 0; i < kHandCount; ++i) {
    looks.push_back({"hand_" + std::to_string(i), silhouette ? colors::kSilhouette : HandColor(i + 1)});
  }
  return looks;
}

std::vector<SpriteLook> RollerLooks() {
  std::vector<SpriteLook> looks;
  for (int i = 0; i < kRollerLooks; ++i) looks.push_back({"roller", RollerColor(i)});
  return looks;
}

// A drum seen from the front: a body between two rims.
UiImage& DrumPicture(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset, Color color) {
  UiImage& body = Picture(parent, name, anchor, size, offset, color, "roller");
  const Vec2 rim{size.x * 0.12f, size.y * 1.12f};
  Picture(body.gameObject(), "RimLeft", {0, 0.5f}, rim, {rim.x * 0.3f, 0}, colors::kRim);
  Picture(body.gameObject(), "RimRight", {1, 0.5f}, rim, {-rim.x * 0.3f, 0}, colors::kRim);
  return body;
}

// A gem: a square turned on its corner.
UiImage& DiamondPicture(GameObject& parent, const char* name, Vec2 anchor, float size, Vec2 offset,
                        Color color) {
  UiImage& gem = Picture(parent, name, anchor, {size, size}, offset, color);
  gem.gameObject().SetLocalEulerAngles({0, 0, 45});
  return gem;
}

// Calls `action` on the component behind the handle, if it is still there.
template <typename C, typename T>
std::function<void()> Call(C& component, void (T::*action)()) {
  Ref<C> handle(&component);
  return [handle, action] {
    if (C* c = handle.get()) (c->*action)();
  };
}

// ---- The hand's progress and offer ------------------------------------------------------------

// A progress display: the next hand's silhouette fills round in the hand's colour. The component
// goes on `owner` when given (the shop's object, where the hand offer finds it), else on the
// display itself.
NewHandPopUp& HandProgress(GameObject& parent, Vec2 anchor, Vec2 offset, float divide, bool caption,
                           GameObject* owner = nullptr) {
  const Vec2 size = kHandSpriteSize / divide;
  GameObject& o = Element(parent, kHandProgress, anchor, size, offset);
  auto& display = (owner ? *owner : o).AddComponent<NewHandPopUp>();
  display.handSprites = HandLooks(true);        // the silhouette behind
  display.blackHandSprites = HandLooks(false);  // and the colour that fills it
  display.divideAmount = {divide, divide, 1};
  UiImage& back = Picture(o, "HandSilhouette", {0.5f, 0.5f}, size, {}, colors::kSilhouette);
  UiImage& fill = Picture(o, "HandFill", {0.5f, 0.5f}, size, {}, HandColor(1));
  fill.fillMethod = FillMethod::Radial;
  fill.fillAmount = 0;
  display.handImage = Ref<UiImage>(&back);
  display.blackHandImage = Ref<UiImage>(&fill);
  display.percentageText =
      Ref<UiLabel>(&Label(o, "HandPercentage", {0.5f, 0.5f}, size, {}, "%0", 64 / divide + 8));
  if (caption) {
    // Its left edge a little right of the picture: the label is anchored by its own right edge.
    UiLabel& text = Label(o, "Caption", {1, 0.5f}, {300, 60}, {320, 0}, "Next hand", 48);
    text.alignment = TextAlign::Left;
  }
  return display;
}

void BuildNewHandOffer(World& world, GameManager& gm) {
  GameObject& canvas = world.CreateObject("NewHandCanvas");
  canvas.AddComponent<Canvas>().sortOrder = kNewHandCanvasOrder;
  Ref<GameManager> flow(&gm);
  GameObject& screen = Element(canvas, kNewHandPopUp, {0.5f, 0.68f}, {900, 880});
  screen.GetComponent<UiRect>()->pivot = {0.5f, 0.5f};
  auto& offer = screen.AddComponent<NewHandPopUp>();
  Image(screen, colors::kPanel);
  Label(screen, "Title", {0.5f, 1}, {700, 120}, {0, -80}, "New hand!", 84, colors::kGold);
  Button(screen, kOfferCloseButton, {1, 1}, {96, 96}, {-24, -24}, kOfferCloseText, colors::kClose,
         Call(offer, &NewHandPopUp::CloseUI), 72);
  offer.finalOfferScreen = true;
  offer.handSprites = HandLooks(false);
  offer.hpu = keys::HandPowerUps.Parse(LoadTextResource(keys::HandPowerUps.resource).text);
  // The hand under the title, above the three rows of what it brings.
  constexpr float kHandDivide = 1.3f;
  offer.divideAmount = {kHandDivide, kHandDivide, 1};
  offer.handImage = Ref<UiImage>(
      &Picture(screen, "Hand", {0.5f, 1}, kHandSpriteSize / kHandDivide, {0, -205}, HandColor(1)));

  auto row = [&](const char* name, float y, const char* caption) {
    GameObject& card = Element(screen, name, {0.5f, 0}, {620, 80}, {0, y});
    Image(card, colors::kCard, false);
    // What it is from the card's left edge, the amount up to its right edge.
    Label(card, "Caption", {0, 0.5f}, {300, 80}, {40, 0}, caption, 48).alignment = TextAlign::Left;
    UiLabel& amount = Label(card, "Amount", {1, 0.5f}, {200, 80}, {-40, 0}, "+0", 56, colors::kGold);
    amount.alignment = TextAlign::Right;
    return Ref<UiLabel>(&amount);
  };
  offer.powerAddText = row("Power", 390, "Power");
  offer.rangeAddText = row("Range", 300, "Range");
  offer.rateAddText = row("Rate", 210, "Rate");
  Button(screen, kOfferGetButton, {0.5f, 0}, {400, 120}, {-180, 85}, kOfferGetText, colors::kGet,
         Call(offer, &NewHandPopUp::CallRewarded));
  // Turns the hand down and leaves the end screen as its own button does.
  Button(
      screen, kOfferLoseButton, {0.5f, 0}, {300, 110}, {230, 85}, kOfferLoseText, colors::kLose,
      [flow] {
        if (GameManager* g = flow.get()) g->DeclineHand();
      },
      48);
  screen.SetLocalScale(Vec3::Zero());
  screen.SetActive(false);
  gm.newHandPopUp = Ref<GameObject>(&screen);
}

// ---- The upgrade shop ---------------------------------------------------------------------------

// The shop fills the start screen without taking presses itself; its buttons sit at the bottom
// and the next hand's progress above them. Both progress displays' images let presses through.
void BuildShop(GameObject& start) {
  World& world = start.world();
  GameObject& o = world.CreateObject(kUpgradeShop, &start);
  o.AddComponent<UiRect>().Stretch();
  auto& shop = o.AddComponent<UpgradeManager>();
  shop.upgradePrices = LoadTextResource(keys::UpgradePrices.resource);
  Ref<UpgradeManager> handle(&shop);

  struct ShopButton {
    const char* name;
    const char* upgradeName;
    const char* title;
    float x;
  };
  const ShopButton buttons[] = {{kPowerUpgradeButton, "Power", "Power", -220},
                                {kCountUpgradeButton, "Count", "Count", 220}};
  for (int i = 0; i < 2; ++i) {
    const ShopButton& spec = buttons[i];
    GameObject& button = Element(o, spec.name, {0.5f, 0}, {400, 230}, {spec.x, 185});
    UiImage& image = Image(button, colors::kBuy);
    button.AddComponent<UiButton>().onClick = [handle, i] {
      if (UpgradeManager* s = handle.get()) s->PurchaseUpgrade(i);
    };
    Label(button, "Title", {0.5f, 1}, {380, 70}, {0, -12}, spec.title, 56);
    UiLabel& level = Label(button, "Level", {0.5f, 0.5f}, {380, 50}, {0, -5}, "Lvl 1", 42);
    // The price sits at x 0 of a centred row; "FREE" stands a little to the right of it.
    UiLabel& price = Label(button, "Price", {0.5f, 0}, {300, 70}, {0, 14}, "", 56, colors::kGold);
    UpgradeClass upgrade;
    upgrade.upgradeName = spec.upgradeName;
    upgrade.upgradeImage = Ref<UiImage>(&image);
    upgrade.sprites = {{"", colors::kBuy}, {"", colors::kFree}};
    upgrade.upgradeLevelText = Ref<UiLabel>(&level);
    upgrade.upgradePriceText = Ref<UiLabel>(&price);
    shop.upgrades.push_back(std::move(upgrade));
  }

  // The next hand's progress, at the right edge clear of the hints in the middle.
  HandProgress(o, {1, 0.45f}, {-40, 0}, 2, false, &o).showOnStart = true;
}

// ---- The offer panels ----------------------------------------------------------------------------

GameObject& OfferRoot(GameObject& parent, const char* name, Vec2 size = kOfferSize) {
  GameObject& root = Element(parent, name, {0.5f, kOfferAnchorY}, size);
  root.GetComponent<UiRect>()->pivot = {0.5f, 0.5f};  // centred on its anchor, and grows from its middle
  root.SetLocalScale(Vec3::Zero());                   // every offer grows in
  return root;
}

// Dresses `root` as an offer panel: its background (a press on the panel stays there), a title,
// a close cross and the ask button, with "No thanks" beside it when given. Returns the ask button.
UiButton& DressPanel(GameObject& root, const char* title, std::function<void()> get,
                     std::function<void()> lose, std::function<void()> close) {
  const Vec2 size = UiRect::Of(root).sizeDelta;
  Image(root, colors::kPanel);
  Label(root, "Title", {0.5f, 1}, {size.x - 200, 120}, {0, -80}, title, 80, colors::kGold);
  Button(root, kOfferCloseButton, {1, 1}, {96, 96}, {-24, -24}, kOfferCloseText, colors::kClose,
         std::move(close), 72);
  const bool two = static_cast<bool>(lose);
  UiButton& ask = Button(root, kOfferGetButton, {0.5f, 0}, {400, 130}, two ? Vec2{-180, 100} : Vec2{0, 100},
                         kOfferGetText, colors::kGet, std::move(get));
  if (two)
    Button(root, kOfferLoseButton, {0.5f, 0}, {300, 110}, {230, 100}, kOfferLoseText, colors::kLose,
           std::move(lose), 48);
  return ask;
}

template <typename Offer>
UiButton& DressUnlock(GameObject& root, Offer& offer, const char* title) {
  UiButton& ask = DressPanel(root, title, Call(offer, &UnlockOffer::CallRewarded),
                             Call(offer, &UnlockOffer::LoseButton), Call(offer, &UnlockOffer::CloseUI));
  offer.GetButton = Ref<UiButton>(&ask);
  return ask;
}

// A value and what it is, side by side in the panel's middle.
UiLabel& Amount(GameObject& root, const char* caption) {
  UiLabel& amount = Label(root, "Amount", {0.5f, 0.5f}, {300, 130}, {140, 40}, "+0", 110, colors::kGold);
  Label(root, "Caption", {0.5f, 0.5f}, {300, 60}, {140, -40}, caption, 48);
  return amount;
}

void BuildUnlockOffers(GameObject& offers) {
  {
    GameObject& root = OfferRoot(offers, kNewDiamondPopUp);
    auto& offer = root.AddComponent<NewDiamondPopUp>();
    DressUnlock(root, offer, "New diamond!");
    offer.diamondAddAmountText = LoadTextResource(keys::DiamondOffers.resource);
    offer.defaultNewDiamondLevels = LoadTextResource(keys::NewDiamondLevels.resource);
    offer.diamondLooks = DiamondPictures();
    offer.diamondImage =
        Ref<UiImage>(&DiamondPicture(root, "Gem", {0.5f, 0.5f}, 170, {-160, 20}, DiamondLookOf(1).color));
    offer.powerAddText = Ref<UiLabel>(&Amount(root, "Power"));
  }
  {
    GameObject& root = OfferRoot(offers, kNewRollerPopUp);
    auto& offer = root.AddComponent<NewRollerPopUp>();
    DressUnlock(root, offer, "New roller!");
    offer.defaultNewRollerPopUpLevels = LoadTextResource(keys::NewRollerLevels.resource);
    offer.hpu = keys::RollerPowerUps.Parse(LoadTextResource(keys::RollerPowerUps.resource).text);
    offer.rollerLooks = RollerLooks();
    offer.rollerImage =
        Ref<UiImage>(&DrumPicture(root, "Roller", {0.5f, 0.5f}, {280, 170}, {-160, 20}, RollerColor(1)));
    offer.powerAddText = Ref<UiLabel>(&Amount(root, "Power"));
  }
  {
    GameObject& root = OfferRoot(offers, kCollectablePopUp);
    auto& offer = root.AddComponent<CollectablePopUp>();
    DressUnlock(root, offer, "Roller upgrade!");
    offer.defaultRollerePopUp = LoadTextResource(keys::RollerUpgradeLevels.resource);
    offer.objectImages = RollerLooks();
    offer.beforeImage =
        Ref<UiImage>(&DrumPicture(root, "Before", {0.5f, 0.5f}, {220, 140}, {-210, 50}, RollerColor(0)));
    offer.afterImage =
        Ref<UiImage>(&DrumPicture(root, "After", {0.5f, 0.5f}, {220, 140}, {210, 50}, RollerColor(1)));
    Label(root, "Arrow", {0.5f, 0.5f}, {120, 120}, {0, 50}, "\u2192", 96, colors::kGold);
    offer.beforeText =
        Ref<UiLabel>(&Label(root, "BeforeText", {0.5f, 0.5f}, {260, 70}, {-210, -55}, "Level1", 52));
    offer.afterText =
        Ref<UiLabel>(&Label(root, "AfterText", {0.5f, 0.5f}, {260, 70}, {210, -55}, "Level2", 52));
  }
  {
    GameObject& root = OfferRoot(offers, kMachinePopUp);
    auto& offer = root.AddComponent<MachineStartLevelPopUp>();
    DressUnlock(root, offer, "Stronger weapon!");
    offer.defaultMachinePopUpLevels = LoadTextResource(keys::NewMachineLevels.resource);
    Label(root, "Caption", {0.5f, 0.5f}, {700, 60}, {0, 110}, "Weapon machine starts at", 48);
    offer.beforeText =
        Ref<UiLabel>(&Label(root, "BeforeText", {0.5f, 0.5f}, {280, 110}, {-200, 10}, "Level1", 72));
    Label(root, "Arrow", {0.5f, 0.5f}, {120, 110}, {0, 10}, "\u2192", 96, colors::kGold);
    offer.afterText = Ref<UiLabel>(
        &Label(root, "AfterText", {0.5f, 0.5f}, {280, 110}, {200, 10}, "Level2", 72, colors::kGold));
  }
}

// ---- The boost offers ----------------------------------------------------------------------------

// A small square at the left edge: a big sign over its name.
GameObject& SideButton(GameObject& parent, const char* name, float y, const char* sign, const char* caption) {
  GameObject& o = Element(parent, name, {0, y}, {220, 220}, {30, 0});
  Image(o, colors::kSide);
  o.AddComponent<UiButton>();
  Label(o, "Sign", {0.5f, 0.5f}, {220, 120}, {0, 25}, sign, 100, colors::kGold);
  Label(o, "Caption", {0.5f, 0}, {220, 50}, {0, 40}, caption, 28);
  return o;
}

void BuildBoostOffers(World& world, GameObject& start, GameObject& offers, GameManager& gm) {
  const TextResource moreLevels = LoadTextResource(keys::AddMoreLevels.resource);

  // The bigger start lives on the start screen in both forms: it is over once the run begins.
  {
    GameObject& root = OfferRoot(offers, kStartWithMorePopUp, {760, 600});
    auto& offer = root.AddComponent<StartWithMore>();
    offer.defaultStartWithMoreLevels = moreLevels;
    DressPanel(root, "Start with more!", Call(offer, &StartWithMore::CallRew), {},
               Call(offer, &StartWithMore::CloseUI));
    // The diamonds it adds wear the owned type.
    const SpriteLook owned = DiamondPictures()[static_cast<std::size_t>(
        std::clamp(keys::CurrentDiamondNum.Get(*world.services().prefs), 0, kDiamondLooks - 1))];
    for (int i = 0; i < StartWithMore::kDiamonds; ++i) {
      ApplyLook(DiamondPicture(root, "Gem", {0.5f, 0.5f}, 110, {-170.0f + 170.0f * static_cast<float>(i), 50},
                               owned.color),
                owned);
    }
    Label(root, "Amount", {0.5f, 0.5f}, {400, 80}, {0, -38}, "+3 diamonds", 56, colors::kGold);
  }
  {
    GameObject& side = SideButton(start, kStartWithMoreSide, 0.42f, "+3", "Start with more");
    auto& offer = side.AddComponent<StartWithMore>();
    offer.sideUI = true;
    offer.defaultStartWithMoreLevels = moreLevels;
    side.GetComponent<UiButton>()->onClick = Call(offer, &StartWithMore::CallRew);
  }

  // The double shot's pop-up belongs to the start screen; its side button stays through the run.
  {
    GameObject& root = OfferRoot(offers, kDoubleShotPopUp, {760, 600});
    auto& offer = root.AddComponent<DoubleShotPopUp>();
    DressPanel(root, "Double shot!", Call(offer, &DoubleShotPopUp::CallRew), {},
               Call(offer, &DoubleShotPopUp::CloseUI));
    DrumPicture(root, "Roller", {0.5f, 0.5f}, {200, 130}, {-120, 60}, RollerColor(0));
    DrumPicture(root, "Second", {0.5f, 0.5f}, {200, 130}, {120, 60}, RollerColor(0));
    Label(root, "Caption", {0.5f, 0.5f}, {600, 70}, {0, -38}, "A second roller", 52);
    root.SetActive(false);  // the game flow opens it on its level
    gm.doubleShootPopUp = Ref<GameObject>(&root);
  }
  {
    GameObject& canvas = world.CreateObject("SideOffersCanvas");
    canvas.AddComponent<Canvas>().sortOrder = kSideCanvasOrder;
    GameObject& side = SideButton(canvas, kDoubleShotSide, 0.62f, "2\u00d7", "Double shot");
    auto& offer = side.AddComponent<DoubleShotPopUp>();
    offer.sideUI = true;
    side.GetComponent<UiButton>()->onClick = Call(offer, &DoubleShotPopUp::CallRew);
    side.SetActive(false);  // the game flow shows it on the levels after the pop-up's
    gm.doubleShootSideUI = Ref<GameObject>(&side);
  }
}

// A canvas of its own inside the start screen, drawn and pressed in `order`.
GameObject& StartLayer(GameObject& start, const char* name, int order) {
  GameObject& layer = start.world().CreateObject(name, &start);
  layer.AddComponent<Canvas>().sortOrder = order;
  return layer;
}

// The start screen's settings stay above everything built on it later.
void KeepSettingsOnTop(GameObject& start) {
  GameObject& layer = StartLayer(start, "SettingsLayer", kSettingsOrder);
  for (const char* name : {kSettingsButton, kSettingsPanel}) {
    if (GameObject* o = start.FindChild(name)) o->SetParent(&layer, false);
  }
}

// ---- Roller models --------------------------------------------------------------------------------

// A gem set into a drum's face: what the gem-studded rollers' DiamondsParent puts on its points.
Template RollerGemTemplate() {
  return {"RollerGem", [](GameObject& root) { kit::Mesh(root, mesh::kDiamond, colors::kGold); }};
}

// Roller k's dressing over a unit drum. Every later roller has its own colour, and its own pair
// of body and trim: three bodies (a drum, a barrel, a plain cylinder) each with six trims (gold
// bands, dark studs, set gems, dark ends, a chequer, spots).
void DressRoller(GameObject& model, int k) {
  using kit::Box;
  const Color color = RollerColor(k);
  const int body = (k - 1) % 3;
  const int trim = (k - 1) / 3;
  GameObject& b = body == 0   ? Box(model, "Body", {}, Vec3::One(), color, mesh::kDrum)
                  : body == 1 ? Box(model, "Body", {}, {1.05f, 1.1f, 1.05f}, color, mesh::kBarrel)
                              : Box(model, "Body", {}, Vec3::One(), color, mesh::kCylinder);
  if (body != 0) b.SetLocalEulerAngles({0, 0, 90});  // the barrel and the cylinder stand along y
  auto ring = [&](const char* name, float x, float width, Color c) {
    Box(model, name, {x, 0, 0}, {1.06f, width, 1.06f}, c, mesh::kCylinder).SetLocalEulerAngles({0, 0, 90});
  };
  switch (trim) {
    case 0:
      for (float x : {-0.22f, 0.22f}) ring("Band", x, 0.08f, colors::kGold);
      break;
    case 1:
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 45.0f * kDegToRad;
        Box(model, "Stud", {0, std::sin(a) * 0.5f, std::cos(a) * 0.5f}, Vec3::One() * 0.14f, colors::kRim)
            .SetLocalEulerAngles({static_cast<float>(i) * 45.0f, 0, 0});
      }
      break;
    case 2: {
      // Points round the drum's face; the dresser sets a gem on each, turned toward the axis.
      GameObject& gems = kit::Child(model, "Gems");
      for (int i = 0; i < 8; ++i) {
        const float a = (static_cast<float>(i) * 45.0f + 22.5f) * kDegToRad;
        kit::Child(gems, "Point" + std::to_string(i), {0, std::sin(a) * 0.52f, std::cos(a) * 0.52f})
            .SetLocalScale(Vec3::One() * 0.18f);
      }
      gems.AddComponent<DiamondsParent>().obj = RollerGemTemplate();
      break;
    }
    case 3:
      for (float x : {-0.5f, 0.5f}) ring("End", x, 0.05f, colors::kRim);
      break;
    case 4: b.GetComponent<MeshRenderer>()->material.texture = "checker"; break;
    default: b.GetComponent<MeshRenderer>()->material.texture = "dots"; break;
  }
}

}  // namespace

GameObject& AddRollerModels(GameObject& parent, bool showcaseMachine) {
  GameObject& o = kit::Child(parent, kRollerModels);
  kit::Mesh(o, mesh::kDrum, colors::kDefaultDrum);
  auto& setter = o.AddComponent<MachineObjectSetter>();
  setter.showcaseMachine = showcaseMachine;
  for (int k = 1; k < kRollerLooks; ++k) {
    GameObject& model = kit::Child(o, "Roller" + std::to_string(k));
    DressRoller(model, k);
    model.SetActive(false);
    setter.objectsInside.emplace_back(&model);
  }
  return o;
}

void BuildOfferScreens(World& world, GameManager& gm) {
  for (int i = 0; i < kHandCount; ++i) SpriteSizes::Set("hand_" + std::to_string(i), kHandSpriteSize);

  if (GameObject* start = gm.startCanvas.get()) {
    BuildShop(*start);
    GameObject& offers = StartLayer(*start, "StartOffers", kStartOffersOrder);
    BuildUnlockOffers(offers);
    BuildBoostOffers(world, *start, offers, gm);
    KeepSettingsOnTop(*start);
  }
  if (GameObject* win = gm.winCanvas.get()) {
    // Above the win panel, clear of its title and of the payout below it.
    NewHandPopUp& display = HandProgress(*win, {0.5f, 0.81f}, {-80, 0}, 1.4f, true);
    gm.canvasPopUp = Ref<GameObject>(&display.gameObject());
    gm.handPercentageObject = gm.canvasPopUp;
  }
  BuildNewHandOffer(world, gm);
}

}  // namespace facet::content
