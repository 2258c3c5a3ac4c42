// The double shot, in two forms: a pop-up panel on chosen levels and a small side button on
// later ones (the game flow shows and hides both). Taking it opens the vehicle's second roller
// for the rest of the level. The side form registers as instanceOne and asks with reward number
// 1, the pop-up as instanceTwo with 2; the ad gateway calls back the one that matches.
//
// A granted or closed offer shrinks away and switches itself off; a failed advertisement leaves
// it on screen, unchanged, to be tried again.
#pragma once

#include "flow/CanReward.h"
#include "platform/Object.h"

namespace facet {

class DoubleShotPopUp : public Component, public CanReward {
 public:
  static DoubleShotPopUp* instanceOne;  // the side button
  static DoubleShotPopUp* instanceTwo;  // the pop-up
  static constexpr int kSideRewardNumber = 1;
  static constexpr int kPopUpRewardNumber = 2;

  bool sideUI = false;

  void CallRew();
  void CloseUI();
  void GiveReward() override;
  void RewardedFailed() override {}

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool granted_ = false;  // a second press while it shrinks asks for nothing
};

}  // namespace facet
