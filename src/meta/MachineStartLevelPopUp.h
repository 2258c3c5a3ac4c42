// One of the unlock offers (meta/UnlockOffer.h says what they share).
#pragma once

#include "level/TextResource.h"
#include "meta/UnlockOffer.h"

namespace facet {

// A higher start level of the weapon machine: "CurrentMachineNum", offered while 15 or less,
// reward number 5.
class MachineStartLevelPopUp : public UnlockOffer {
 public:
  static MachineStartLevelPopUp* instance;
  static constexpr int kRewardNumber = 5;
  static constexpr int kLastOffered = 15;

  Ref<UiLabel> beforeText, afterText;
  TextResource defaultMachinePopUpLevels;

  void Set() override;
  void GiveReward() override;
  // A button binding that does nothing.
  void WatchRewarded() {}

 protected:
  int RewardNumber() const override { return kRewardNumber; }
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace facet
