#include "meta/RewardRoutes.h"

namespace facet {

CanReward* OfferCompletionReceiver(int) { return nullptr; }
CanReward* OfferFailureReceiver(int) { return nullptr; }

}  // namespace facet
