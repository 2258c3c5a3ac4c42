#include "flow/GameManager.h"

#include <memory>
#include <string>

#include "flow/AdManager.h"
#include "level/Keys.h"
#include "level/LevelInitilazier.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Services.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "runner/PlayerController.h"

namespace facet {

GameManager* GameManager::instance = nullptr;

namespace {

constexpr float kScreenTween = 0.2f;

void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.get()) o->SetActive(active);
}

// A screen grows in from nothing.
void PopIn(World& world, GameObject& screen, float duration = kScreenTween) {
  screen.SetLocalScale(Vec3::Zero());
  screen.SetActive(true);
  world.tweens().Scale(screen, 1.0f, duration);
}

}  // namespace

void GameManager::OnCreate() {
  instance = this;
  Services& services = world().services();
  PrefsStore& prefs = *services.prefs;
  const RemoteConfig& remote = *services.remoteConfig;

  keys::RewWatched.Set(prefs, 0);

  if (UiLabel* label = percentageText.get()) label->text = "0%";
  if (UiImage* bar = percentageImage.get()) bar->fillAmount = 0;
  SetActive(inGameCanvas, false);
  // The input layer knows one finger only, so there is no multi-touch to switch off.

  RefreshCoinText();
  const int level = keys::Level.GetOrStart(prefs);
  if (UiLabel* label = levelText.get()) label->text = "Level " + std::to_string(level);

  const int doubleShootLevel = keys::DoubleShootFirstLevel.Get(remote);
  if (level == doubleShootLevel) SetActive(doubleShootDoor, true);
  if (level > doubleShootLevel + 1) SetActive(doubleShootSideUI, true);
  if (level == doubleShootLevel + 1) OpenDoubleShootPopUp();

  if (bonusMultiplier == 0) bonusMultiplier = 1;

  // The ad gateway (an object named "AdManager" that survives scene loads) is created here, once
  // per run of the app, when the gateway exists; until then AdManager::instance stays null.

  if (keys::RateAsked.Get(prefs) == 0 && level >= keys::RateUsLevel.Get(remote)) {
    Run(StoreReviewSequence());
    keys::RateAsked.Set(prefs, 1);
  }

  for (int i = 0; i < kLaneCount; ++i) xList.push_back(static_cast<float>(i) * kLaneStep + kFirstLane);
}

void GameManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

int GameManager::LevelNumber() const { return keys::Level.Get(*world().services().prefs); }

bool GameManager::IsHandOfferLevel() const {
  return facet::IsHandOfferLevel(LevelNumber(), keys::NewHandFrequency.Get(*world().services().remoteConfig));
}

void GameManager::StartGame() {
  const int level = LevelNumber();
  world().services().analytics->LevelStarted(level);
  if (PlayerController::instance) PlayerController::instance->StartDiamonds();
  SetActive(startCanvas, false);
  // The side start-with-more offer closes its button here (CloseUI) once the boost offers exist.
  started = true;
}

void GameManager::WinGame() {
  if (!started) return;
  Services& services = world().services();
  PrefsStore& prefs = *services.prefs;
  const RemoteConfig& remote = *services.remoteConfig;
  const int level = LevelNumber();

  if (GameObject* side = doubleShootSideUI.get(); side && side->activeInHierarchy()) {
    world().tweens().Scale(*side, 0.0f, kScreenTween);
  }
  if (keys::HandRejected.Get(prefs) == 1 && !IsHandOfferLevel()) SetActive(handPercentageObject, false);
  services.analytics->LevelCompleted(level);
  if (keys::InterBefore.Get(remote) == 1 && level > keys::InterFirstLevel.Get(remote) && AdManager::instance) {
    AdManager::instance->ShowInterstitial();
  }
  if (Camera* camera = world().mainCamera()) {
    if (GameObject* first = camera->gameObject().child(0)) {
      if (auto* celebration = first->GetComponent<ParticleEffect>()) celebration->Play();
    }
  }
  Run(ScreenSequence(winCanvas));
  started = false;
}

void GameManager::FailGame() {
  if (!started) return;
  Run(ScreenSequence(failCanvas));
  started = false;
}

Sequence GameManager::ScreenSequence(Ref<GameObject> screen) {
  SetActive(inGameCanvas, false);
  co_await Wait{1.0f};
  // The win screen's hand offer panel shows its images (SetImages) while "CurrentHandNumber" is
  // below 25, else hides them all (DisableAll), once the hand offer exists.
  if (GameObject* s = screen.get()) PopIn(world(), *s);
  PrefsStore& prefs = *world().services().prefs;
  if (!IsHandOfferLevel()) {
    keys::GotHand.Set(prefs, 0);
    co_return;
  }
  if (keys::CurrentHandNumber.Get(prefs) <= 24 && keys::GotHand.Get(prefs) == 0) {
    auto showButtons = [this](bool on) {
      if (UiButton* b = nextButtonRewarded.get()) b->gameObject().SetActive(on);
      if (UiButton* b = nextButton.get()) b->gameObject().SetActive(on);
    };
    showButtons(false);
    co_await Wait{1.3f};
    OpenNewHandPopUp();
    co_await Wait{0.1f};
    showButtons(true);
  }
}

void GameManager::NextLevel(bool fromUI) {
  Services& services = world().services();
  PrefsStore& prefs = *services.prefs;
  const RemoteConfig& remote = *services.remoteConfig;
  const int level = LevelNumber();
  if (keys::InterBefore.Get(remote) == 0 && level > keys::InterFirstLevel.Get(remote) &&
      keys::RewWatched.Get(prefs) == 0) {
    log::Info("InterShown");
    if (AdManager::instance) AdManager::instance->ShowInterstitial();
  }
  if (fromUI) keys::HandRejected.Set(prefs, 1);
  if (LevelInitilazier::instance) LevelInitilazier::instance->ChooseNextLevel();
  if (UiButton* button = nextButton.get()) button->SetEnabled(false);
  keys::Level.Set(prefs, level + 1);
  world().LoadScene(kLevelScene);
}

void GameManager::OpenNewHandPopUp() {
  GameObject* popUp = newHandPopUp.get();
  if (!popUp) return;
  popUp->SetActive(true);
  popUp->SetLocalScale(Vec3::Zero());
  // The offer screen fills itself in here (NewHandPopUp.SetForOfferScreen) once the hand offer exists.
  world().tweens().Scale(*popUp, 1.0f, 0.1f);
}

void GameManager::InstNewMoney(Vec3, int, int price) { moneyGainedInLevel += price; }

void GameManager::SetInGameRwCanvaser() {}

void GameManager::RefreshCoinText() {
  if (UiLabel* label = coinText.get()) label->text = std::to_string(keys::Coin.Get(*world().services().prefs));
}

// Completes on later frames: the service answers during the world's pump.
Sequence GameManager::StoreReviewSequence() {
  StoreReviewService* review = world().services().storeReview.get();
  if (!review) co_return;
  struct Outcome {
    bool done = false;
    bool ok = false;
  };
  auto request = std::make_shared<Outcome>();
  reviewInProgress_ = true;
  review->RequestReview([request](bool ok) {
    request->done = true;
    request->ok = ok;
  });
  // The waits hold plain pointers: the outcomes live in this frame, and a wait's condition must
  // be trivial to destroy (a condition owning a shared pointer is destroyed twice by GCC 12).
  const Outcome* asked = request.get();
  co_await WaitUntil{[asked] { return asked->done; }};
  if (!request->ok) {
    reviewInProgress_ = false;
    co_return;
  }
  reviewInfo_ = true;
  auto launch = std::make_shared<Outcome>();
  review->LaunchReview([launch] { launch->done = true; });
  const Outcome* launched = launch.get();
  co_await WaitUntil{[launched] { return launched->done; }};
  reviewInfo_ = false;
  reviewInProgress_ = false;
}

void GameManager::OpenDoubleShootPopUp() {
  GameObject* popUp = doubleShootPopUp.get();
  if (!popUp) return;
  popUp->SetActive(true);
  world().tweens().Scale(*popUp, 1.0f, kScreenTween);
}

void GameManager::CloseDoubleShotPopUp() { SetActive(doubleShootPopUp, false); }

void GameManager::OpenMiniGameCanvas() {
  if (GameObject* canvas = inGameCanvas.get()) PopIn(world(), *canvas);
}

void GameManager::CloseMiniGameCanvas() {
  GameObject* canvas = inGameCanvas.get();
  if (!canvas) return;
  Ref<GameObject> handle(canvas);
  world().tweens().Scale(*canvas, 0.0f, kScreenTween).OnComplete([handle] {
    if (GameObject* c = handle.get()) c->SetActive(false);
  });
}

void GameManager::MiniGameExitted() {
  CloseMiniGameCanvas();
  if (UiLabel* label = percentageText.get()) label->text = "%0";
  if (UiImage* bar = percentageImage.get()) bar->fillAmount = 0;
  for (const Ref<GameObject>& text : moneyTexts) {
    if (GameObject* t = text.get()) world().tweens().Scale(*t, 0.0f, kScreenTween);
  }
  moneyTexts.clear();
}

void GameManager::CalculatePercentage(float currentAmount, int totalAmount, int percentageNumber) {
  const auto n = static_cast<std::size_t>(percentageNumber);
  FACET_ASSERT(n < percentages.size() && "no bar for this diamond kind");
  if (n >= percentages.size()) return;
  percentages[n] += currentAmount / static_cast<float>(totalAmount);
  UiImage* bar = n < percentagesImages.size() ? percentagesImages[n].get() : nullptr;
  if (bar) {
    world().tweens().Kill(bar);
    world().tweens().To(bar, bar->fillAmount, percentages[n], 0.1f);
  }
  if (percentages[n] >= 1.0f) {
    // The won diamond goes to the polishing side (PlayerMiniGameScript.AddDiaomnd(n)) once the
    // mini-game exists.
    percentages[n] = 0;
    if (n < currentGivenAmounts.size()) {
      ++currentGivenAmounts[n];
      if (n < amountGivenText.size()) {
        if (UiLabel* label = amountGivenText[n].get()) label->text = "+" + std::to_string(currentGivenAmounts[n]);
      }
    }
  }
}

void GameManager::OnUpdate() {
  const Input& input = world().input();
  if (input.KeyDown(Key::R)) {
    world().ReloadScene();
  } else if (input.KeyDown(Key::N)) {
    NextLevel(false);
  } else if (input.KeyDown(Key::W)) {
    WinGame();
  } else if (input.KeyDown(Key::M)) {
    keys::CurrentRollerNum.Set(*world().services().prefs, rollerNumber);
    // Every machine object setter of the scene re-dresses itself (SetObjects) once the unlock
    // offers exist.
  }
}

}  // namespace facet
