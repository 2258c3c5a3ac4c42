#include "meta/RewardRoutes.h"

#include "meta/DoubleShotPopUp.h"
#include "meta/NewHandPopUp.h"
#include "meta/UnlockOffer.h"
#include "meta/UpgradeManager.h"

namespace facet {

CanReward* OfferCompletionReceiver(int rewNumber) {
  switch (rewNumber) {
    case 0: return UpgradeManager::instance;
    case 1: return DoubleShotPopUp::instanceOne;
    case 2: return DoubleShotPopUp::instanceTwo;
    case 4: return NewHandPopUp::instance;
    case 5: return MachineStartLevelPopUp::instance;
    case 6: return NewDiamondPopUp::instance;
    case 7: return NewRollerPopUp::instance;
    case 8: return StartWithMore::instanceOne;
    case 9: return StartWithMore::instanceTwo;
    case 10: return CollectablePopUp::instance;
    default: return nullptr;
  }
}

// The unlock offers and the bigger start do nothing on a failure, so they are not told.
CanReward* OfferFailureReceiver(int rewNumber) {
  switch (rewNumber) {
    case 0: return UpgradeManager::instance;
    case 1: return DoubleShotPopUp::instanceOne;
    case 2: return DoubleShotPopUp::instanceTwo;
    case 4: return NewHandPopUp::instance;
    default: return nullptr;
  }
}

}  // namespace facet
