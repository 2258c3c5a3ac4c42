// What every object that asks for a rewarded advertisement answers to: the ad gateway tells it
// whether the reward was earned.
#pragma once

namespace facet {

class CanReward {
 public:
  virtual ~CanReward() = default;
  // The advertisement was watched to the end: grant the reward.
  virtual void GiveReward() = 0;
  // It failed, was skipped or none was ready.
  virtual void RewardedFailed() = 0;
};

}  // namespace facet
