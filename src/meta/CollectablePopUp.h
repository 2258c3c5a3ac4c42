// One of the unlock offers (meta/UnlockOffer.h says what they share).
#pragma once

#include <vector>

#include "level/TextResource.h"
#include "meta/UnlockOffer.h"

namespace facet {

// The roller upgrade: "CurrentRollerNum" again, shown as the roller now and the roller next,
// offered while a next image exists. It asks with reward number 10, which the gateway routes
// back to CollectablePopUp::instance and never reports as failed.
class CollectablePopUp : public UnlockOffer {
 public:
  static CollectablePopUp* instance;
  static constexpr int kRewardNumber = 10;

  Ref<UiImage> beforeImage, afterImage;
  Ref<UiLabel> beforeText, afterText;    // "Level" and the roller number, no space
  std::vector<SpriteLook> objectImages;  // by roller number
  TextResource defaultRollerePopUp;

  void Set() override;
  void GiveReward() override;

 protected:
  int RewardNumber() const override { return kRewardNumber; }
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace facet
