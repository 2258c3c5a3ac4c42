// One of the unlock offers (meta/UnlockOffer.h says what they share).
#pragma once

#include <vector>

#include "level/TextResource.h"
#include "level/Tuning.h"
#include "meta/UnlockOffer.h"

namespace facet {

// A new roller: "CurrentRollerNum", offered while 17 or less, reward number 7.
class NewRollerPopUp : public UnlockOffer {
 public:
  static NewRollerPopUp* instance;
  static constexpr int kRewardNumber = 7;
  static constexpr int kLastOffered = 17;

  Ref<UiLabel> powerAddText;
  Ref<UiImage> rollerImage;             // the next roller's picture
  std::vector<SpriteLook> rollerLooks;  // by roller number
  TextResource defaultNewRollerPopUpLevels;
  RollerPowerUpAmounts hpu;  // set in the scene

  void Set() override;
  void GiveReward() override;

 protected:
  int RewardNumber() const override { return kRewardNumber; }
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace facet
