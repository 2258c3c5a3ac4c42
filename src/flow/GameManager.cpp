#include "flow/GameManager.h"

#include <memory>
#include <string>

#include "combat/ObjectPooler.h"
#include "flow/AdManager.h"
#include "level/Keys.h"
#include "level/LevelInPlay.h"
#include "meta/DoubleShotPopUp.h"
#include "meta/MachineObjectSetter.h"
#include "meta/NewHandPopUp.h"
#include "meta/StartWithMore.h"
#include "minigame/PlayerMiniGameScript.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/TextFormat.h"
#include "platform/Tween.h"
#include "platform/render/AnimationPlayer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Services.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "runner/PlayerController.h"

namespace facet {

GameManager* GameManager::instance = nullptr;

namespace {

constexpr float kScreenTween = 0.2f;

// The payout burst.
constexpr int kMinCoins = 15;
constexpr int kMaxCoins = 19;
constexpr float kCoinGap = 0.05f;  // between two coins, and again per coin before the advance
constexpr float kCoinGrow = 0.2f;
constexpr float kCoinScatter = 200;  // canvas units around the button
constexpr float kCoinFlight = 0.3f;  // each leg: out to the scatter, then to the counter
constexpr float kCoinShrinkDelay = 0.2f;
constexpr float kLastCoinFlight = 0.3f;
constexpr float kCountUp = 0.5f;

// The gain labels.
constexpr Color kGainColor{0, 1, 0, 1};
constexpr float kGainScale = 0.8f;
constexpr float kGainRise = 300;
constexpr float kGainRiseSeconds = 1.4f;
constexpr float kGainHold = 1.0f;
constexpr float kGainFade = 0.3f;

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

  // The ad gateway outlives this scene; the first level scene makes it.
  if (!AdManager::instance) world().CreateObject(AdManager::kObjectName).AddComponent<AdManager>();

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
  if (StartWithMore::instanceOne) StartWithMore::instanceOne->CloseUI();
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
  if (keys::InterBefore.Get(remote) == 1 && level > keys::InterFirstLevel.Get(remote) &&
      AdManager::instance) {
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
  PrefsStore& prefs = *world().services().prefs;
  if (GameObject* panel = canvasPopUp.get()) {
    if (auto* hand = panel->GetComponent<NewHandPopUp>()) {
      if (keys::CurrentHandNumber.Get(prefs) < 25) {
        hand->SetImages();
      } else {
        hand->DisableAll();
      }
    }
  }
  if (GameObject* s = screen.get()) PopIn(world(), *s);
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
  if (LevelInPlay::instance) LevelInPlay::instance->ChooseNextLevel();
  if (UiButton* button = nextButton.get()) button->SetEnabled(false);
  keys::Level.Set(prefs, level + 1);
  world().LoadScene(kLevelScene);
}

void GameManager::OpenNewHandPopUp() {
  GameObject* popUp = newHandPopUp.get();
  if (!popUp) return;
  popUp->SetActive(true);
  popUp->SetLocalScale(Vec3::Zero());
  if (auto* offer = popUp->GetComponent<NewHandPopUp>()) offer->SetForOfferScreen();
  world().tweens().Scale(*popUp, 1.0f, 0.1f);
}

void GameManager::SetMultipliedMoney() {
  if (UiLabel* label = normalMoneyText.get()) label->text = FormatCoins(moneyGainedInLevel);
  if (UiLabel* label = multipliedMoneyText.get()) {
    label->text = FormatCoins(moneyGainedInLevel * bonusMultiplier);
  }
}

void GameManager::SetContinueButtonsPressable(bool pressable) {
  if (UiButton* b = nextButton.get()) b->interactable = pressable;
  if (UiButton* b = nextButtonRewarded.get()) b->interactable = pressable;
}

void GameManager::NonRewardedButton() {
  SetContinueButtonsPressable(false);
  MoneyExplosion(nextButton ? Ref<GameObject>(&nextButton->gameObject()) : Ref<GameObject>(), false);
  if (IsHandOfferLevel()) log::Info("CanBeDivided");
}

void GameManager::MoneyMultiplierRewarded() {
  if (AnimationPlayer* arrow = rewardedArrowAnimator.get()) arrow->speed = 0;
  SetContinueButtonsPressable(false);
  if (AdManager::instance) {
    AdManager::instance->CallRewarded(*this, AdManager::kMultiplierReward);
  } else {
    RewardedFailed();  // no gateway to ask: as if none were ready
  }
}

void GameManager::GiveReward() {
  GiveMultipliedMoney();
  world().services().analytics->Event("Rw_Completed", LevelNumber(),
                                      Params().Add("Claim", "X" + std::to_string(bonusMultiplier)));
}

void GameManager::GiveMultipliedMoney() {
  MoneyExplosion(nextButtonRewarded ? Ref<GameObject>(&nextButtonRewarded->gameObject()) : Ref<GameObject>(),
                 true);
}

void GameManager::RewardedFailed() {
  MultiplierRewardedFailed();
  // The arrow swings on from where it stopped.
  if (AnimationPlayer* arrow = rewardedArrowAnimator.get(); arrow && arrow->speed == 0) arrow->speed = 1;
}

void GameManager::MultiplierRewardedFailed() { SetContinueButtonsPressable(true); }

void GameManager::MoneyExplosion(Ref<GameObject> instTransform, bool bonus) {
  firstGone_ = false;
  payoutBonus_ = bonus;
  Run(MoneyExplosionSequence(std::move(instTransform)));
}

Sequence GameManager::MoneyExplosionSequence(Ref<GameObject> instTransform) {
  Random& random = *world().services().random;
  const int coins = random.Range(kMinCoins, kMaxCoins + 1);
  for (int i = 0; i < coins; ++i) {
    GameObject* canvas = winCanvas.get();
    if (canvas && moneyPrefab) {
      GameObject& coin = world().Spawn(moneyPrefab, canvas);
      UiRect& rect = UiRect::Of(coin);
      if (GameObject* from = instTransform.get()) rect.SetScreenPosition(UiRect::Of(*from).ScreenPosition());
      coin.SetLocalScale(Vec3::Zero());
      world().tweens().Scale(coin, 1.0f, kCoinGrow);
      Vec3 scatter = random.InsideUnitSphere() * kCoinScatter;
      scatter.z = 0;  // screen elements move in the canvas plane
      LaunchCoin(coin, coin.localPosition() + scatter);
      world().tweens().LocalRotate(coin, {0, 0, static_cast<float>(random.Range(0, 180))}, kCoinFlight);
    } else {
      // Without a screen to fly in, the credit still happens once, as the first coin would land.
      CreditPayout();
    }
    co_await Wait{kCoinGap};
  }
  co_await Wait{static_cast<float>(coins) * kCoinGap + kLastCoinFlight};
  NextLevel(false);
}

// Out to its scatter point, then under the counter and onto it; the first to land credits.
void GameManager::LaunchCoin(GameObject& coin, Vec3 to) {
  const Ref<GameObject> handle(&coin);
  const Ref<GameManager> self(this);
  world().tweens().LocalMove(coin, to, kCoinFlight).OnComplete([handle, self] {
    GameObject* c = handle.get();
    GameManager* gm = self.get();
    if (!c || !gm) return;
    if (UiLabel* counter = gm->coinText.get()) UiRect::Of(*c).MoveUnder(counter->gameObject());
    TweenSystem& tweens = gm->world().tweens();
    tweens.LocalMove(*c, Vec3::Zero(), kCoinFlight).OnComplete([self] {
      if (GameManager* g = self.get()) g->CreditPayout();
    });
    tweens.Scale(*c, 0.0f, kCoinGrow).SetDelay(kCoinShrinkDelay);
  });
}

void GameManager::CreditPayout() {
  if (firstGone_) return;
  PrefsStore& prefs = *world().services().prefs;
  const int old = keys::Coin.Get(prefs);
  const int gained = payoutBonus_ ? moneyGainedInLevel * bonusMultiplier : moneyGainedInLevel;
  keys::Coin.Set(prefs, old + gained);
  if (UiLabel* counter = coinText.get()) {
    const Ref<UiLabel> label(counter);
    world()
        .tweens()
        .Int(counter, old, old + gained, kCountUp,
             [label](int shown) {
               if (UiLabel* l = label.get()) l->text = std::to_string(shown);
             })
        .OnComplete([self = Ref<GameManager>(this)] {
          if (GameManager* gm = self.get()) gm->RefreshCoinText();
        });
  }
  firstGone_ = true;
}

void GameManager::InstNewMoney(Vec3 instPos, int side, int price) {
  (void)side;  // the polishing side passes 1; it changes nothing
  Run(InstNewMoneySequence(instPos, price));
}

Sequence GameManager::InstNewMoneySequence(Vec3 instPos, int price) {
  ObjectPooler* pooler = ObjectPooler::instance;
  GameObject* text =
      pooler ? pooler->SpawnFromPool("GainText", gameObject().position(), Quat::Identity()) : nullptr;
  Ref<GameObject> handle(text);
  UiLabel* label = text ? text->GetComponent<UiLabel>() : nullptr;
  if (text) {
    moneyTexts.push_back(handle);
    // A pooled label may still be fading from its last use.
    world().tweens().Kill(*text);
    if (label) {
      world().tweens().Kill(label);
      label->color = kGainColor;
      label->text = "+" + FormatCoins(price);
    }
    UiRect& rect = UiRect::Of(*text);
    rect.PlaceAtWorldPoint(instPos);
    if (GameObject* canvas = inGameCanvas.get()) rect.MoveUnder(*canvas);
    text->SetLocalScale(Vec3::Zero());
    world().tweens().Scale(*text, kGainScale, kScreenTween);
    world().tweens().LocalMove(*text, Axis::Y, kGainRise, kGainRiseSeconds).SetRelative();
  }
  moneyGainedInLevel += price;
  co_await Wait{kGainHold};
  if (GameObject* t = handle.get()) {
    if (UiLabel* l = t->GetComponent<UiLabel>()) world().tweens().To(l, l->color, Color::Clear(), kGainFade);
    world().tweens().Scale(*t, 0.0f, kScreenTween);
  }
}

void GameManager::SetInGameRwCanvaser() {
  UiImage* panel = inGameRewardCanvaser.get();
  UiImage* fill = fillImageInGameReward.get();
  if (panel) panel->gameObject().SetActive(true);
  if (!fill) return;
  world().tweens().Kill(fill);
  fill->fillAmount = 1;
  const Ref<UiImage> panelHandle(panel);
  world()
      .tweens()
      .To(fill, fill->fillAmount, 0.0f, keys::InGameVarilTime.Get(*world().services().remoteConfig))
      .OnComplete([panelHandle] {
        if (UiImage* p = panelHandle.get()) p->gameObject().SetActive(false);
      });
}

void GameManager::RefreshCoinText() {
  if (UiLabel* label = coinText.get())
    label->text = std::to_string(keys::Coin.Get(*world().services().prefs));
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
  // The outcomes are shared with the service's callbacks and kept alive by this frame.
  co_await WaitUntil{request->done};
  if (!request->ok) {
    reviewInProgress_ = false;
    co_return;
  }
  reviewInfo_ = true;
  auto launch = std::make_shared<Outcome>();
  review->LaunchReview([launch] { launch->done = true; });
  co_await WaitUntil{launch->done};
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
    if (PlayerMiniGameScript::instance) PlayerMiniGameScript::instance->AddDiaomnd(percentageNumber);
    percentages[n] = 0;
    if (n < currentGivenAmounts.size()) {
      ++currentGivenAmounts[n];
      if (n < amountGivenText.size()) {
        if (UiLabel* label = amountGivenText[n].get())
          label->text = "+" + std::to_string(currentGivenAmounts[n]);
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
    for (MachineObjectSetter* setter : world().FindAll<MachineObjectSetter>()) setter->SetObjects();
  }
}

}  // namespace facet
