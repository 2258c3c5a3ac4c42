// The gateway to the advertising service, as the rest of the game sees it: the level-end
// interstitial and rewarded advertisements asked for by number. One gateway serves the whole
// run of the app and survives scene loads; it registers itself as AdManager::instance.
//
// This is the surface the game flow and the offers call. The gateway that talks to the service
// implements it; until one is in the scene, instance is null and the callers skip the call.
#pragma once

#include "platform/Object.h"

namespace facet {

class CanReward;

class AdManager : public Component {
 public:
  static AdManager* instance;

  // Shows the level-end interstitial if one is ready.
  virtual void ShowInterstitial() = 0;
  // Asks for rewarded advertisement `rewNumber` (0-9) on behalf of `rewardObj`.
  virtual void CallRewarded(CanReward& rewardObj, int rewNumber) = 0;
};

}  // namespace facet
