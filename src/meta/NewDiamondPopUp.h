// One of the unlock offers (meta/UnlockOffer.h says what they share).
#pragma once

#include <vector>

#include "level/TextResource.h"
#include "level/Tuning.h"
#include "meta/UnlockOffer.h"

namespace facet {

// A new diamond shape: "CurrentDiamondNum", offered while 12 or less, reward number 6.
class NewDiamondPopUp : public UnlockOffer {
 public:
  static NewDiamondPopUp* instance;
  static constexpr int kRewardNumber = 6;
  static constexpr int kLastOffered = 12;

  Ref<UiLabel> powerAddText;             // "+" and the power the next shape brings
  Ref<UiImage> diamondImage;             // the next shape's picture
  std::vector<SpriteLook> diamondLooks;  // by diamond type
  TextResource diamondAddAmountText, defaultNewDiamondLevels;
  DiamondPowerUpAmounts hpu;  // the amounts in force

  void Set() override;
  void GiveReward() override;

 protected:
  int RewardNumber() const override { return kRewardNumber; }
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace facet
