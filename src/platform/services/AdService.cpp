#include "platform/services/AdService.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace facet {

// The service's screens: the banner strip and the full-screen panel, on a canvas above the game.
class HouseAdPanel : public Component {
 public:
  AdService* service = nullptr;
  GameObject* banner = nullptr;
  GameObject* panel = nullptr;
  UiLabel* countdown = nullptr;
  UiLabel* closeLabel = nullptr;

  void Refresh() {
    banner->SetActive(service->bannerShown_ && !service->showing_);
    panel->SetActive(service->showing_);
    if (!service->showing_) return;
    int left = static_cast<int>(std::ceil(service->secondsLeft_));
    if (service->rewarded_) {
      countdown->text = left > 0 ? "Reward in " + std::to_string(left) : "Reward earned!";
    } else {
      countdown->text = left > 0 ? "You can close in " + std::to_string(left) : "Thanks for watching";
    }
    closeLabel->text = service->rewarded_ && left > 0 ? "Skip" : "Close";
    // An interstitial cannot be closed while its wait runs: no button offers it, where "Close"
    // stood there taking presses that did nothing.
    if (GameObject* close = closeLabel->gameObject().parent())
      close->SetActive(service->rewarded_ || left <= 0);
  }

 protected:
  void OnDestroy() override {
    if (service) service->panel_ = nullptr;
  }
};

namespace {

GameObject& Element(World& world, const char* name, GameObject& parent) {
  GameObject& o = world.CreateObject(name, &parent);
  o.AddComponent<UiRect>();
  return o;
}

UiLabel& Label(World& world, const char* name, GameObject& parent, std::string text, float size, Vec2 anchor,
               Vec2 box) {
  GameObject& o = Element(world, name, parent);
  o.GetComponent<UiRect>()->AnchorAt(anchor, box);
  UiLabel& label = o.AddComponent<UiLabel>();
  label.text = std::move(text);
  label.fontSize = size;
  return label;
}

}  // namespace

AdService::AdService(AdSettings settings, std::uint64_t seed) : settings_(settings), random_(seed) {}

AdService::~AdService() {
  if (panel_ && panelRoot_) panel_->service = nullptr;
}

void AdService::Bind(World& world) {
  world_ = &world;
  if (initStarted_) EnsurePanel();  // a new world after the first: the panel moves with the game
}

void AdService::EnsurePanel() {
  if (panelRoot_ || !world_) return;
  World& w = *world_;
  GameObject& root = w.CreateObject(AdService::kCanvasName);
  root.SetSurvivesLoads(true);
  root.AddComponent<Canvas>().sortOrder = 1000;
  auto& p = root.AddComponent<HouseAdPanel>();
  p.service = this;

  // The banner: a strip along the bottom edge.
  GameObject& banner = Element(w, "Banner", root);
  auto* bannerRect = banner.GetComponent<UiRect>();
  bannerRect->anchorMin = {0, 0};
  bannerRect->anchorMax = {1, 0};
  bannerRect->pivot = {0.5f, 0};
  bannerRect->sizeDelta = {0, 150};
  banner.AddComponent<UiImage>().color = Color::Hex(0x20263a, 0.92f);
  Label(w, "Text", banner, "Facet Run - polish every facet", 44, {0.5f, 0.5f}, {1000, 120}).color =
      Color::Hex(0xffd866);

  // The panel: the whole screen, with the house advertisement, its countdown and the close button.
  GameObject& panel = Element(w, AdService::kPanelName, root);
  panel.GetComponent<UiRect>()->Stretch();
  panel.AddComponent<UiImage>().color = Color::Hex(0x141a2b, 0.97f);
  Label(w, "Title", panel, "FACET RUN", 120, {0.5f, 0.64f}, {1000, 160}).color = Color::Hex(0x7fdcff);
  Label(w, "Tagline", panel, "Roll, press, shine.", 64, {0.5f, 0.55f}, {1000, 100});
  Label(w, "Pitch", panel, "New levels to polish every week", 48, {0.5f, 0.49f}, {1000, 80}).color =
      Color::Hex(0xb8c4e0);
  p.countdown = &Label(w, "Countdown", panel, "", 56, {0.5f, 0.3f}, {1000, 90});
  GameObject& close = Element(w, AdService::kCloseName, panel);
  close.GetComponent<UiRect>()->AnchorAt({0.85f, 0.93f}, {240, 110});
  close.AddComponent<UiImage>().color = Color::Hex(0x3a4460);
  close.AddComponent<UiButton>().onClick = [this] { Close(); };
  p.closeLabel = &Label(w, "Label", close, "Close", 48, {0.5f, 0.5f}, {240, 110});

  p.banner = &banner;
  p.panel = &panel;
  panel_ = &p;
  panelRoot_ = Ref<GameObject>(&root);
  p.Refresh();
}

void AdService::initLegacy(const std::string& /*appKey*/, bool /*testMode*/) {
  if (initStarted_) return;
  if (!world_) {
    log::Warn("ads: no world to show advertisements in; the service stays uninitialised");
    return;
  }
  initStarted_ = true;
  initLeft_ = settings_.initDelay;
  EnsurePanel();
}

void AdService::OnInitialized(std::function<void()> handler) { initHandlers_.push_back(std::move(handler)); }

void AdService::OnRewardedResult(std::function<void(RewardedOutcome)> callback) {
  rewardedCallback_ = std::move(callback);
}

void AdService::loadBanner(bool show) {
  bannerShown_ = show && initialized_;
  if (panel_) panel_->Refresh();
}

bool AdService::isRewardedVideoAvailable() const { return initialized_ && settings_.rewardedAvailable; }

bool AdService::isInterstitialReady() const {
  return initialized_ && settings_.interstitialAvailable && !showing_;
}

void AdService::showRewardedVideo(RewardedAdCategory /*category*/, const std::string& placement) {
  // Whatever happens, this advertisement gets its one outcome at a later frame.
  if (showing_ || !isRewardedVideoAvailable() || !panel_) {
    pending_.push_back(RewardedOutcome::Failed);
    return;
  }
  if (random_.Value() >= settings_.fill) {
    log::Info("ads: \"{}\" did not fill", placement);
    pending_.push_back(RewardedOutcome::Failed);
    return;
  }
  showing_ = true;
  rewarded_ = true;
  placement_ = placement;
  secondsLeft_ = settings_.rewardedSeconds;
  shownFor_ = 0;
  ++shownCount_;
  panel_->Refresh();
}

void AdService::showInterstitial(InterstitialAdCategory /*category*/, const std::string& placement) {
  if (!isInterstitialReady() || !panel_) return;
  if (random_.Value() >= settings_.fill) return;  // nothing loaded: nothing shown, no answer owed
  showing_ = true;
  rewarded_ = false;
  placement_ = placement;
  secondsLeft_ = settings_.interstitialSeconds;
  shownFor_ = 0;
  ++shownCount_;
  panel_->Refresh();
}

void AdService::Close() {
  if (!showing_) return;
  if (!rewarded_ && secondsLeft_ > 0) return;  // an interstitial closes once its wait is over
  bool finished = secondsLeft_ <= 0;
  bool rewarded = rewarded_;
  Hide();
  if (rewarded) pending_.push_back(finished ? RewardedOutcome::Finished : RewardedOutcome::Skipped);
}

void AdService::Hide() {
  showing_ = false;
  rewarded_ = false;
  placement_.clear();
  secondsLeft_ = 0;
  if (panel_) panel_->Refresh();
}

void AdService::Deliver(RewardedOutcome outcome) {
  if (rewardedCallback_) rewardedCallback_(outcome);
}

void AdService::Pump(float dt) {
  // Outcomes asked for before this frame go first, one each, in the order they came.
  if (!pending_.empty()) {
    auto outcomes = std::move(pending_);
    pending_.clear();
    for (RewardedOutcome o : outcomes) Deliver(o);
  }
  if (initStarted_ && !initialized_) {
    initLeft_ -= dt;
    if (initLeft_ <= 1e-6f) {
      initialized_ = true;
      auto handlers = initHandlers_;
      for (auto& h : handlers) h();
    }
  }
  if (showing_) {
    secondsLeft_ = std::max(0.0f, secondsLeft_ - dt);
    shownFor_ += dt;
    if (secondsLeft_ <= 0 && settings_.closeWhenDone) Close();
  }
  if (showing_ && settings_.closeAfter >= 0 && shownFor_ >= settings_.closeAfter - 1e-6f) Close();
  // Every other change refreshes the panel where it happens; only the countdown moves by itself.
  if (panel_ && showing_) panel_->Refresh();
}

}  // namespace facet
