// The game's one gateway to the advertising service: it starts the service and its banner, shows
// the level-end interstitial, and runs every rewarded advertisement.
//
// The first level scene's game flow controller puts it on an object named "AdManager"; it
// registers itself as AdManager::instance and survives every scene load. A second gateway
// removes its object at once and never touches the service.
//
// Rewards are asked for by number. The gateway writes the number to "Reward", shows the
// advertisement of that number's placement, and when the outcome arrives (on a later frame,
// through the world's service pump) calls back whoever the number routes to: the game flow for
// the level-end multiplier (3), the offers' single instances for the rest. The asker itself is
// never kept, so an outcome that arrives after a scene load reaches that scene's instances.
//
// When no advertisement can be shown the asker is told at once, and a notice that none is ready
// slides in (one at a time; the notice object lives in the level scene).
#pragma once

#include <array>
#include <string_view>

#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/services/AdService.h"

namespace facet {

class CanReward;

class AdManager : public Component {
 public:
  static AdManager* instance;
  static constexpr const char* kObjectName = "AdManager";
  static constexpr const char* kInterstitialPlacement = "level_end";
  static constexpr int kMultiplierReward = 3;  // the win screen's multiplied payout

  // What each reward number shows and who hears of its outcome.
  struct RewardEntry {
    std::string_view placement;
    RewardedAdCategory category;
    bool marksWatched;  // a completed one writes "RewWatched" (no interstitial on this advance)
    bool toldOfFailure;
  };
  // Numbers 0 to 10: the offers (see meta/RewardRoutes.h) and the multiplier (3). 10 is the
  // roller-upgrade offer, kept apart from the machine offer's 5.
  static constexpr std::array<RewardEntry, 11> kRewards{{
      {"Inc_Upgrade", RewardedAdCategory::Upgrade, false, true},
      {"DoubleRoller", RewardedAdCategory::Upgrade, false, true},
      {"DoubleShoot", RewardedAdCategory::Upgrade, false, true},
      {"Claim", RewardedAdCategory::Income, true, true},
      {"NewHand", RewardedAdCategory::Cosmetic, true, true},
      {"StartWeapon", RewardedAdCategory::Upgrade, false, false},
      {"NewDiamond", RewardedAdCategory::Cosmetic, false, false},
      {"NewRoller", RewardedAdCategory::Cosmetic, false, false},
      {"StartWithMore", RewardedAdCategory::Upgrade, false, false},
      {"StartWithMore", RewardedAdCategory::Upgrade, false, false},
      {"RollerUpgrade", RewardedAdCategory::Upgrade, false, false},
  }};
  // The entry of a reward number; null outside the table.
  static const RewardEntry* Reward(int rewNumber);

  bool sdkInitialized = false;      // the service reported that it is up
  Ref<GameObject> adNotReadyPopUp;  // the notice, taken from the level's game flow each time
  bool notReadyPopUpOn = false;     // the notice is showing; no second one meanwhile

  // Shows the level-end interstitial if the service is up and has one ready.
  void ShowInterstitial();
  // Asks for rewarded advertisement `rewNumber` on behalf of `rewardObj`. With "FreeReward" 1
  // the reward is granted at once, without an advertisement.
  void CallRewarded(CanReward& rewardObj, int rewNumber);
  // The service's answer to the advertisement shown last; routed by "Reward".
  void RewardedAdResultCallback(RewardedOutcome result);
  // The service is up: show the banner.
  void OnSdkInit();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ShowNotReadyNotice();
  Sequence NotReadySequence();
  // Who hears of reward `rewNumber`'s completion and failure; null for nobody.
  static CanReward* CompletionReceiver(int rewNumber);
  static CanReward* FailureReceiver(int rewNumber);
};

}  // namespace facet
