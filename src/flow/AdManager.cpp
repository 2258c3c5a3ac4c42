/*
 * Starts the advertising service, keeps a single gateway across scene loads and carries rewarded
 * requests through to their payout. CallRewarded stores the reward number in the prefs, and
 * RewardedAdResultCallback reads it back to choose the receiver. Until OnSdkInit has set
 * sdkInitialized, no interstitial or rewarded video is shown. A request that cannot be served ends
 * in the notice, which runs as a timed sequence guarded by notReadyPopUpOn.
 */
#include "flow/AdManager.h"

#include "flow/CanReward.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "meta/RewardRoutes.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"

namespace facet {

// Set by OnCreate of the gateway that stays and cleared by its OnDestroy, so it is null outside
// that span.
AdManager* AdManager::instance = nullptr;

namespace {

constexpr float kNoticeGrow = 0.2f;
constexpr float kNoticeRise = 200;
constexpr float kNoticeRiseSeconds = 0.5f;
// Counted from the start of the notice, so it covers the 0.5 second rise and leaves 0.3 seconds at
// rest.
constexpr float kNoticeHold = 0.8f;

}  // namespace

const AdManager::RewardEntry* AdManager::Reward(int rewNumber) {
  // The number can come from the prefs, so both ends are checked before the cast, which would turn
  // -1 into a huge index.
  if (rewNumber < 0 || rewNumber >= static_cast<int>(kRewards.size())) return nullptr;
  return &kRewards[static_cast<std::size_t>(rewNumber)];
}

void AdManager::OnCreate() {
  if (instance && instance != this) {
    // One gateway per run of the app: this one neither starts the service nor listens to it.
    world().Destroy(gameObject());
    return;
  }
  instance = this;
  gameObject().SetSurvivesLoads(true);

  AdService* ads = world().services().ads.get();
  // Without a service the gateway still stands, and CallRewarded answers with the notice and a
  // failure.
  if (!ads) return;
  ads->initLegacy("", false);
  // The handlers hold a handle, not the gateway: the service may outlive the world.
  const Ref<AdManager> self(this);
  ads->OnInitialized([self] {
    if (AdManager* gateway = self.get()) gateway->OnSdkInit();
  });
  ads->OnRewardedResult([self](RewardedOutcome result) {
    if (AdManager* gateway = self.get()) gateway->RewardedAdResultCallback(result);
  });
  // The service reports once; a gateway made after that (the first one was destroyed with its
  // world) would never hear it.
  if (ads->initialized()) OnSdkInit();
}

void AdManager::OnDestroy() {
  // A rejected second gateway is destroyed too, and must not clear the pointer to the one that
  // stays.
  if (instance == this) instance = nullptr;
}

void AdManager::OnSdkInit() {
  sdkInitialized = true;
  if (AdService* ads = world().services().ads.get()) ads->loadBanner(true);
}

void AdManager::ShowInterstitial() {
  AdService* ads = world().services().ads.get();
  if (!sdkInitialized || !ads || !ads->isInterstitialReady()) return;
  ads->showInterstitial(InterstitialAdCategory::Level, kInterstitialPlacement);
}

void AdManager::CallRewarded(CanReward& rewardObj, int rewNumber) {
  Services& services = world().services();
  // The service is not involved on this path, so no outcome follows and neither "Reward" nor
  // "RewWatched" is written here.
  if (keys::FreeReward.Get(*services.remoteConfig) == 1) {
    rewardObj.GiveReward();
    return;
  }
  // Has to be stored before the advertisement is shown, because the outcome is routed by this
  // value.
  keys::Reward.Set(*services.prefs, rewNumber);
  AdService* ads = services.ads.get();
  if (sdkInitialized && ads && ads->isRewardedVideoAvailable()) {
    if (const RewardEntry* entry = Reward(rewNumber)) {
      ads->showRewardedVideo(entry->category, std::string(entry->placement));
    } else {
      log::Warn("AdManager: no rewarded placement for number {}", rewNumber);
    }
    return;
  }
  ShowNotReadyNotice();
  // The asker is still at hand and is told directly, even for numbers whose toldOfFailure is
  // false; that flag filters only the outcomes routed later.
  rewardObj.RewardedFailed();
}

void AdManager::RewardedAdResultCallback(RewardedOutcome result) {
  const int rewNumber = keys::Reward.Get(*world().services().prefs);
  switch (result) {
    case RewardedOutcome::Finished:
      if (rewNumber == kMultiplierReward &&
          !(GameManager::instance && GameManager::instance->OnWinScreen())) {
        // The level that asked is gone: nothing is paid, and the level now running watched nothing.
        log::Warn("AdManager: the multiplier outcome came after its win screen was left; nothing is paid");
        break;
      }
      if (CanReward* receiver = CompletionReceiver(rewNumber)) receiver->GiveReward();
      // Does not depend on a receiver being found: the advertisement was watched either way.
      // Numbers 3 and 4 carry the mark.
      if (const RewardEntry* entry = Reward(rewNumber); entry && entry->marksWatched) {
        keys::RewWatched.Set(*world().services().prefs, 1);
      }
      break;
    // A failure shows the notice and then shares the skipped case; a skipped advertisement gets no
    // notice.
    case RewardedOutcome::Failed: ShowNotReadyNotice(); [[fallthrough]];
    case RewardedOutcome::Skipped:
      if (CanReward* receiver = FailureReceiver(rewNumber)) receiver->RewardedFailed();
      break;
  }
}

CanReward* AdManager::CompletionReceiver(int rewNumber) {
  if (!Reward(rewNumber)) return nullptr;
  if (rewNumber == kMultiplierReward) return GameManager::instance;
  return OfferCompletionReceiver(rewNumber);
}

// By the table, numbers 0 to 4 can have a receiver here, while 5 to 10 give null.
CanReward* AdManager::FailureReceiver(int rewNumber) {
  const RewardEntry* entry = Reward(rewNumber);
  if (!entry || !entry->toldOfFailure) return nullptr;
  if (rewNumber == kMultiplierReward) return GameManager::instance;
  return OfferFailureReceiver(rewNumber);
}

void AdManager::ShowNotReadyNotice() {
  if (notReadyPopUpOn) return;
  notReadyPopUpOn = true;
  Run(NotReadySequence());
}

Sequence AdManager::NotReadySequence() {
  // Taken anew each time because the gateway outlives the level scene that owns the notice. With
  // no GameManager the handle is empty and the sequence only waits.
  adNotReadyPopUp = GameManager::instance ? GameManager::instance->adNotReadyPopUp : Ref<GameObject>();
  notReadyPopUpOn = true;
  TweenSystem& tweens = world().tweens();
  if (GameObject* notice = adNotReadyPopUp.get()) {
    notice->SetActive(true);
    notice->SetLocalScale(Vec3::Zero());
    notice->SetLocalPosition(Vec3::Zero());
    tweens.Scale(*notice, 1.0f, kNoticeGrow);
    tweens.LocalMove(*notice, Axis::Y, kNoticeRise, kNoticeRiseSeconds);
  }
  co_await Wait{kNoticeHold};
  // The level scene, and the notice with it, may have gone meanwhile.
  if (GameObject* notice = adNotReadyPopUp.get()) tweens.Scale(*notice, 0.0f, kNoticeGrow);
  // Lets the shrinking finish before another notice may start, about one second after this one
  // began.
  co_await Wait{kNoticeGrow};
  notReadyPopUpOn = false;
}

}  // namespace facet
