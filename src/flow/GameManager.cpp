/*
 * Carries one level from its start screen to the loading of the next scene with a few flags and
 * timed sequences. StartGame raises `started`; WinGame or FailGame lowers it, records the end and
 * brings up a screen a second later. After a win, StartPayout sets leaving_ to shut out further
 * presses, the coin burst credits through CreditPayout, and the burst's sequence ends in
 * NextLevel. Sequences and tween callbacks finish on later frames, so objects that may be gone by
 * then are reached through Ref handles. Balance, level number and hand marks are kept in the
 * preferences store, not here.
 */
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
#include "sound/Sounds.h"

namespace facet {

GameManager* GameManager::instance = nullptr;

namespace {

constexpr float kScreenTween = 0.2f;

// The payout burst.
constexpr int kMinCoins = 15;
constexpr int kMaxCoins = 19;
// The gap counts twice in the burst's length: 15 coins take 0.75 s to launch, then 0.75 + 0.3 s
// pass before the advance, 1.8 s together; 19 coins take 2.2 s.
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
  // Scaled to zero before it is activated, so the screen never shows at full size ahead of its
  // tween.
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

  // Cleared for each level: NextLevel reads it to decide whether the interstitial at the advance
  // is skipped.
  keys::RewWatched.Set(prefs, 0);

  if (UiLabel* label = percentageText.get()) label->text = "0%";
  if (UiImage* bar = percentageImage.get()) bar->fillAmount = 0;
  SetActive(inGameCanvas, false);
  // The input layer knows one finger only, so there is no multi-touch to switch off.

  RefreshCoinText();
  const int level = keys::Level.GetOrStart(prefs);
  if (UiLabel* label = levelText.get()) label->text = "Level " + std::to_string(level);

  // Wide, so a first level at the top of the range is one that never comes, not one that wraps.
  const std::int64_t doubleShootLevel = keys::DoubleShootFirstLevel.Get(remote);
  // The feature is introduced over three levels. With a first level of 5, level 5 shows the door,
  // level 6 opens the pop-up, and the side panel appears from level 7 on.
  if (level == doubleShootLevel) SetActive(doubleShootDoor, true);
  if (level > doubleShootLevel + 1) SetActive(doubleShootSideUI, true);
  if (level == doubleShootLevel + 1) OpenDoubleShootPopUp();

  // Until the arrow has entered a zone the multiplier would be 0, and a multiplied payout would be
  // worth nothing; 1 makes it the plain amount.
  if (bonusMultiplier == 0) bonusMultiplier = 1;

  // The ad gateway outlives this scene; the first level scene makes it.
  if (!AdManager::instance) world().CreateObject(AdManager::kObjectName).AddComponent<AdManager>();

  // Asked once across levels. The mark is set as soon as the sequence is started, whatever the
  // review service answers, so a failed request is not repeated on the next level.
  if (keys::RateAsked.Get(prefs) == 0 && level >= keys::RateUsLevel.Get(remote)) {
    Run(StoreReviewSequence());
    keys::RateAsked.Set(prefs, 1);
  }

  // The 18 lanes run from about -2.58 to 17 * 0.3 - 2.58 = 2.52.
  for (int i = 0; i < kLaneCount; ++i) xList.push_back(static_cast<float>(i) * kLaneStep + kFirstLane);
}

void GameManager::OnDestroy() {
  // Cleared only while it still points here, so a manager that registered itself before this one
  // was destroyed keeps its place.
  if (instance == this) instance = nullptr;
}

// Read from the store at each call: once NextLevel has raised "Level" this answers the next level,
// which is why NextLevel keeps the number in a local.
int GameManager::LevelNumber() const { return keys::Level.Get(*world().services().prefs); }

bool GameManager::IsHandOfferLevel() const {
  // The qualification is needed: inside the class the plain name finds this member, which takes no
  // arguments, and hides the free function.
  return facet::IsHandOfferLevel(LevelNumber(), keys::NewHandFrequency.Get(*world().services().remoteConfig));
}

void GameManager::StartGame() {
  const int level = LevelNumber();
  world().services().analytics->LevelStarted(level);
  if (PlayerController::instance) PlayerController::instance->StartDiamonds();
  SetActive(startCanvas, false);
  if (StartWithMore::instanceOne) StartWithMore::instanceOne->CloseUI();
  SetActive(giveUpButton, true);
  // From here on WinGame and FailGame act; before it both return at their first line.
  started = true;
}

void GameManager::WinGame() {
  // A win before the start, or after the level has already ended, does nothing, so completion is
  // reported and the interstitial asked for at most once per run.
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
  // The bound is exclusive: with a first level of 3, level 4 is the first that can show one.
  // NextLevel holds the counterpart for "InterBefore" 0, so one level never asks at both places.
  if (keys::InterBefore.Get(remote) == 1 && level > keys::InterFirstLevel.Get(remote) &&
      AdManager::instance) {
    AdManager::instance->ShowInterstitial();
  }
  if (Camera* camera = world().mainCamera()) {
    if (GameObject* first = camera->gameObject().child(0)) {
      if (auto* celebration = first->GetComponent<ParticleEffect>()) celebration->Play();
    }
  }
  sound::Play(world(), sound::Sfx::Win);
  // The screen comes up a second later. As long as it is inactive OnWinScreen() is false, so
  // neither continue button can start a payout although the end is already recorded.
  Run(ScreenSequence(winCanvas));
  SetActive(giveUpButton, false);
  started = false;
  end_ = End::Won;
}

void GameManager::FailGame() {
  if (!started) return;
  Run(ScreenSequence(failCanvas));
  SetActive(giveUpButton, false);
  started = false;
  end_ = End::Failed;
}

bool GameManager::OnWinScreen() const {
  const GameObject* screen = winCanvas.get();
  return end_ == End::Won && !leaving_ && screen && screen->activeInHierarchy();
}

// A failed level advances as a won one does, so every way out of every end screen leads on; it
// pays nothing, since no payout was ever started.
void GameManager::LeaveFailedLevel() {
  if (end_ != End::Failed) return;
  NextLevel(false);
}

void GameManager::DeclineHand() {
  if (GameObject* screen = newHandPopUp.get()) {
    auto* offer = screen->GetComponent<NewHandPopUp>();
    // A hand taken, or an offer already closing, is not turned down by a press during its shrink.
    if (offer && offer->closing()) return;
    if (offer) offer->CloseUI();
  }
  // Stored at once because the ways out differ: a failed level advances with `false` and would not
  // mark it. After a win handDeclined_ must be set before the payout starts, since the burst's
  // sequence hands it to NextLevel at its end.
  keys::HandRejected.Set(*world().services().prefs, 1);
  handDeclined_ = true;
  if (end_ == End::Failed) {
    LeaveFailedLevel();
  } else if (end_ == End::Won && !multiplierOpen_) {
    // A payout already under way goes on and advances; otherwise the plain one starts.
    if (!leaving_) NonRewardedButton();
  }
}

// Leaves the end screen as DeclineHand does but without marking the hand as rejected. While the
// multiplier advertisement is open nothing happens here; its own outcome decides how the level is
// left.
void GameManager::HandRewardedWatched() {
  if (end_ == End::Failed) {
    LeaveFailedLevel();
  } else if (end_ == End::Won && !multiplierOpen_ && !leaving_) {
    NonRewardedButton();
  }
}

Sequence GameManager::ScreenSequence(Ref<GameObject> screen) {
  SetActive(inGameCanvas, false);
  co_await Wait{1.0f};
  PrefsStore& prefs = *world().services().prefs;
  if (GameObject* panel = canvasPopUp.get()) {
    if (auto* hand = panel->GetComponent<NewHandPopUp>()) {
      // Hand numbers up to 24 still have something to show; from 25 on the panel is switched off.
      // The offer further down uses the same limit, written as <= 24.
      if (keys::CurrentHandNumber.Get(prefs) < 25) {
        hand->SetImages();
      } else {
        hand->DisableAll();
      }
    }
  }
  if (GameObject* s = screen.get()) PopIn(world(), *s);
  if (!IsHandOfferLevel()) {
    // Reset on levels without an offer, so that a hand taken at one offer level does not suppress
    // the offer at the next.
    keys::GotHand.Set(prefs, 0);
    co_return;
  }
  if (keys::CurrentHandNumber.Get(prefs) <= 24 && keys::GotHand.Get(prefs) == 0) {
    auto showButtons = [this](bool on) {
      if (UiButton* b = nextButtonRewarded.get()) b->gameObject().SetActive(on);
      if (UiButton* b = nextButton.get()) b->gameObject().SetActive(on);
    };
    // The continue buttons are hidden until the offer is up, so the level cannot be left from them
    // before it appears. Counted from the level's end, the offer opens at 1.0 + 1.3 = 2.3 s and
    // the buttons return at 2.4 s, when its 0.1 s growth is over.
    showButtons(false);
    co_await Wait{1.3f};
    OpenNewHandPopUp();
    co_await Wait{0.1f};
    showButtons(true);
  }
}

void GameManager::NextLevel(bool fromUI) {
  // Several paths lead here: the end of the payout, a failed level and the N key. The first one
  // wins; a second would raise "Level" twice and skip a level.
  if (advanced_) return;
  advanced_ = true;
  // Also set here for callers that started no payout: OnWinScreen() turns false, so a late reward
  // is refused while the next scene loads.
  leaving_ = true;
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
  // Runs while "Level" still holds the level being left; the number is raised further down, just
  // before the scene is asked for.
  if (LevelInPlay::instance) LevelInPlay::instance->ChooseNextLevel();
  if (UiButton* button = nextButton.get()) button->SetEnabled(false);
  keys::Level.Set(prefs, keys::SaturatedSum(level, 1));
  world().LoadScene(kLevelScene);
}

void GameManager::OpenNewHandPopUp() {
  GameObject* popUp = newHandPopUp.get();
  if (!popUp) return;
  popUp->SetActive(true);
  popUp->SetLocalScale(Vec3::Zero());
  if (auto* offer = popUp->GetComponent<NewHandPopUp>()) offer->SetForOfferScreen();
  world().tweens().Scale(*popUp, 1.0f, 0.1f);
  sound::Play(world(), sound::Sfx::OfferOpen);
}

void GameManager::SetMultipliedMoney() {
  if (UiLabel* label = normalMoneyText.get()) label->text = FormatCoins(moneyGainedInLevel);
  if (UiLabel* label = multipliedMoneyText.get()) {
    // Widened to 64 bits before the multiplication, as the product of two ints can exceed an int.
    // With 120 coins and the arrow at X3 the two labels stand for 120 and 360.
    label->text = FormatCoins(keys::SaturatedSum(std::int64_t{moneyGainedInLevel} * bonusMultiplier, 0));
  }
}

void GameManager::SetContinueButtonsPressable(bool pressable) {
  if (UiButton* b = nextButton.get()) b->interactable = pressable;
  if (UiButton* b = nextButtonRewarded.get()) b->interactable = pressable;
}

void GameManager::NonRewardedButton() {
  // While the multiplier advertisement is open its answer decides the payout, so a plain press is
  // dropped rather than paid first.
  if (multiplierOpen_ || !StartPayout(false)) return;
  if (IsHandOfferLevel()) log::Info("CanBeDivided");
}

bool GameManager::StartPayout(bool bonus) {
  // Since leaving_ is set right after this check, a second call in the same frame fails it. That
  // keeps the payout to one per level, whichever button or reward asked.
  if (!OnWinScreen()) return false;
  leaving_ = true;
  multiplierOpen_ = false;
  // They stay off for good: RewardedFailed, which would turn them on again, returns early once the
  // screen is being left.
  SetContinueButtonsPressable(false);
  const Ref<UiButton>& from = bonus ? nextButtonRewarded : nextButton;
  MoneyExplosion(from ? Ref<GameObject>(&from->gameObject()) : Ref<GameObject>(), bonus);
  return true;
}

void GameManager::MoneyMultiplierRewarded() {
  if (!OnWinScreen() || multiplierOpen_) return;
  if (AnimationPlayer* arrow = rewardedArrowAnimator.get()) arrow->speed = 0;
  sound::Play(world(), sound::Sfx::ArrowStop);
  SetContinueButtonsPressable(false);
  // Must be set before the gateway is asked: the answer can come inside this very call, as in the
  // branch without a gateway, and RewardedFailed has to find the flag raised to clear it.
  multiplierOpen_ = true;
  if (AdManager::instance) {
    AdManager::instance->CallRewarded(*this, AdManager::kMultiplierReward);
  } else {
    RewardedFailed();  // no gateway to ask: as if none were ready
  }
}

void GameManager::GiveReward() {
  // Only the level that was won and still shows its win screen is paid: an outcome that arrives
  // after the level was left, or in a level never won, pays nothing.
  if (!OnWinScreen()) {
    log::Warn("GameManager: a multiplier reward for a level no longer on its win screen is ignored");
    return;
  }
  GiveMultipliedMoney();
  world().services().analytics->Event("Rw_Completed", LevelNumber(),
                                      Params().Add("Claim", "X" + std::to_string(bonusMultiplier)));
}

void GameManager::GiveMultipliedMoney() { StartPayout(true); }

void GameManager::RewardedFailed() {
  if (!OnWinScreen()) return;
  multiplierOpen_ = false;
  // Only a stopped arrow is restarted below; one that is already swinging keeps its speed.
  MultiplierRewardedFailed();
  // The arrow swings on from where it stopped.
  if (AnimationPlayer* arrow = rewardedArrowAnimator.get(); arrow && arrow->speed == 0) arrow->speed = 1;
}

void GameManager::MultiplierRewardedFailed() { SetContinueButtonsPressable(true); }

void GameManager::MoneyExplosion(Ref<GameObject> instTransform, bool bonus) {
  // Arms CreditPayout for this burst. The kind of payout is remembered in a field because the
  // credit happens later, in a tween callback that carries no arguments.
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
  // An advertisement asked for on this screen (the hand offer's) answers this level, not the next.
  if (AdService* ads = world().services().ads.get()) {
    co_await WaitUntil{*ads, [](const AdService& a) { return !a.showing() && !a.outcomePending(); }};
  }
  NextLevel(handDeclined_);
}

// Out to its scatter point, then under the counter and onto it; the first to land credits.
void GameManager::LaunchCoin(GameObject& coin, Vec3 to) {
  const Ref<GameObject> handle(&coin);
  const Ref<GameManager> self(this);
  world().tweens().LocalMove(coin, to, kCoinFlight).OnComplete([handle, self] {
    GameObject* c = handle.get();
    GameManager* gm = self.get();
    if (!c || !gm) return;
    // Moved under the counter first, since the next leg's target is a local position: zero then
    // means the counter itself and not the middle of the win screen.
    if (UiLabel* counter = gm->coinText.get()) UiRect::Of(*c).MoveUnder(counter->gameObject());
    TweenSystem& tweens = gm->world().tweens();
    tweens.LocalMove(*c, Vec3::Zero(), kCoinFlight).OnComplete([self] {
      if (GameManager* g = self.get()) g->CreditPayout();
    });
    // The shrink starts 0.2 s into the 0.3 s flight and lasts 0.2 s, so the coin is still visible
    // as it lands and is gone 0.1 s later.
    tweens.Scale(*c, 0.0f, kCoinGrow).SetDelay(kCoinShrinkDelay);
  });
}

void GameManager::CreditPayout() {
  // Every landing coin calls this and the first one pays; it lands 0.3 + 0.3 = 0.6 s after its
  // launch.
  if (firstGone_) return;
  PrefsStore& prefs = *world().services().prefs;
  const int old = keys::Coin.Get(prefs);
  const std::int64_t gained =
      payoutBonus_ ? std::int64_t{moneyGainedInLevel} * bonusMultiplier : std::int64_t{moneyGainedInLevel};
  // Saved before the counter starts to run, so the balance does not depend on the animation
  // finishing. With 500 saved, 120 earned and X5, 600 is added and 1100 stored.
  keys::Coin.Set(prefs, keys::SaturatedSum(old, gained));
  ++payoutCredits_;
  paidOut_ = keys::SaturatedSum(paidOut_, gained);
  if (UiLabel* counter = coinText.get()) {
    const Ref<UiLabel> label(counter);
    world()
        .tweens()
        .Int(counter, old, old + gained, kCountUp,
             [label, &w = world()](int shown) {
               if (UiLabel* l = label.get()) l->text = std::to_string(shown);
               sound::Play(w, sound::Sfx::CoinTick);
             })
        .OnComplete([self = Ref<GameManager>(this)] {
          // The running count ends on a computed value; this last refresh puts the stored balance
          // on the label.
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
  // A label that still shows is never taken again: its fade would cut the new one short.
  auto showing = [](const GameObject& o) {
    const auto* l = o.GetComponent<UiLabel>();
    return o.activeInHierarchy() && o.localScale().x > 0.001f && (!l || l->color.a > 0.001f);
  };
  GameObject* text = pooler ? pooler->SpawnFreeFromPool(kGainTextPoolName, gameObject().position(),
                                                        Quat::Identity(), showing)
                            : nullptr;
  // The pooled label may be gone or taken away during the wait below, so it is looked up again
  // through this handle.
  Ref<GameObject> handle(text);
  UiLabel* label = text ? text->GetComponent<UiLabel>() : nullptr;
  if (text) {
    // Remembered so that MiniGameExitted can shrink the labels still up when the mini-game closes.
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
    // Over the mini-game screen while it is up; on the course, over the heads-up screen.
    GameObject* canvas = inGameCanvas.get();
    if (!canvas || !canvas->activeInHierarchy()) canvas = hudCanvas.get();
    if (canvas) rect.MoveUnder(*canvas);
    text->SetLocalScale(Vec3::Zero());
    world().tweens().Scale(*text, kGainScale, kScreenTween);
    world().tweens().LocalMove(*text, Axis::Y, kGainRise, kGainRiseSeconds).SetRelative();
  }
  // Counted outside the block above, so the coins are earned even when no pooler exists or no
  // label is free.
  moneyGainedInLevel = keys::SaturatedSum(moneyGainedInLevel, price);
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
  // A second reward during the drain starts over with a full bar; the earlier tween would
  // otherwise keep pulling the fill down alongside the new one.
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
  // The callback owns a share of this through its capture, so an answer that comes after the
  // sequence has ended still writes to live memory.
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
  sound::Play(world(), sound::Sfx::OfferOpen);
}

void GameManager::CloseDoubleShotPopUp() { SetActive(doubleShootPopUp, false); }

void GameManager::OpenMiniGameCanvas() {
  if (GameObject* canvas = inGameCanvas.get()) PopIn(world(), *canvas);
}

// The canvas is switched off only when the 0.2 s shrink is over. Until then it counts as open for
// those who test it, such as the level progress bar and the parent chosen for gain labels.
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
  // Only the labels go; their coins are already in moneyGainedInLevel. Clearing the list does not
  // disturb their sequences, which hold handles of their own.
  for (const Ref<GameObject>& text : moneyTexts) {
    if (GameObject* t = text.get()) world().tweens().Scale(*t, 0.0f, kScreenTween);
  }
  moneyTexts.clear();
}

// Adds a share of one diamond to the bar of its kind and hands out a diamond when the bar is full.
// With a total of 20, calls with 5 add 0.25 each, and the fourth reaches 1: AddDiaomnd is called,
// the "+N" label goes up by one and the progress restarts at 0. Anything above 1 is not carried
// over.
void GameManager::CalculatePercentage(float currentAmount, int totalAmount, int percentageNumber) {
  const auto n = static_cast<std::size_t>(percentageNumber);
  FACET_ASSERT(n < percentages.size() && "no bar for this diamond kind");
  // Holds where the assertion is compiled out too. A negative kind becomes a huge unsigned number
  // in the cast and is turned away by the same test.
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

void GameManager::RefreshLevelMoney() {
  UiLabel* label = levelMoneyText.get();
  // Runs each frame, so an unchanged amount leaves at once; the label is touched only when the
  // total differs from the one last shown.
  if (!label || moneyGainedInLevel == levelMoneyShown_) return;
  const bool more = moneyGainedInLevel > levelMoneyShown_;
  levelMoneyShown_ = moneyGainedInLevel;
  label->text = "+" + FormatCoins(moneyGainedInLevel);
  GameObject& o = label->gameObject();
  o.SetActive(moneyGainedInLevel != 0);
  if (!more || !o.activeSelf()) return;
  // It pops with every gain.
  TweenSystem& tweens = world().tweens();
  // Gains in quick succession would stack their pops; the running one is stopped and the new one
  // grows from the current size to 1.1 and back to 1.
  tweens.Kill(o);
  const Ref<GameObject> handle(&o);
  tweens.Scale(o, 1.1f, 0.1f).OnComplete([handle] {
    if (GameObject* h = handle.get()) h->world().tweens().Scale(*h, 1.0f, 0.1f);
  });
}

void GameManager::OnUpdate() {
  RefreshLevelMoney();
  const Input& input = world().input();
  // One key acts per frame, in this order. W still needs a started run, as WinGame checks it; N
  // leaves the level at any moment and pays nothing.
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
