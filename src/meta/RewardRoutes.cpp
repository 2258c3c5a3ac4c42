/*
 * Maps a reward number to the screen that should hear the outcome, with one table for completed
 * advertisements and a shorter one for failed ones. Numbers come from the constants of the screens
 * themselves, so a new offer needs a case here to receive its reward.
 */
#include "meta/RewardRoutes.h"

#include "meta/CollectablePopUp.h"
#include "meta/DoubleShotPopUp.h"
#include "meta/MachineStartLevelPopUp.h"
#include "meta/NewDiamondPopUp.h"
#include "meta/NewHandPopUp.h"
#include "meta/NewRollerPopUp.h"
#include "meta/StartWithMore.h"
#include "meta/UpgradeManager.h"

namespace facet {

// The instance is read at the time of the call, so the result is null when that screen is not
// registered, as well as for an unknown number.
CanReward* OfferCompletionReceiver(int rewNumber) {
  switch (rewNumber) {
    case UpgradeManager::kRewardNumber: return UpgradeManager::instance;
    case DoubleShotPopUp::kSideRewardNumber: return DoubleShotPopUp::instanceOne;
    case DoubleShotPopUp::kPopUpRewardNumber: return DoubleShotPopUp::instanceTwo;
    case NewHandPopUp::kRewardNumber: return NewHandPopUp::instance;
    case MachineStartLevelPopUp::kRewardNumber: return MachineStartLevelPopUp::instance;
    case NewDiamondPopUp::kRewardNumber: return NewDiamondPopUp::instance;
    case NewRollerPopUp::kRewardNumber: return NewRollerPopUp::instance;
    case StartWithMore::kSideRewardNumber: return StartWithMore::instanceOne;
    case StartWithMore::kPopUpRewardNumber: return StartWithMore::instanceTwo;
    case CollectablePopUp::kRewardNumber: return CollectablePopUp::instance;
    default: return nullptr;
  }
}

// The unlock offers and the bigger start do nothing on a failure, so they are not told.
CanReward* OfferFailureReceiver(int rewNumber) {
  // Number 5, for example, finds its pop-up in the completion table but gives null here, while 1
  // gives the side button in both.
  switch (rewNumber) {
    case UpgradeManager::kRewardNumber: return UpgradeManager::instance;
    case DoubleShotPopUp::kSideRewardNumber: return DoubleShotPopUp::instanceOne;
    case DoubleShotPopUp::kPopUpRewardNumber: return DoubleShotPopUp::instanceTwo;
    case NewHandPopUp::kRewardNumber: return NewHandPopUp::instance;
    default: return nullptr;
  }
}

}  // namespace facet
