// The boost offers, each in two forms: a pop-up panel on chosen levels and a small side button
// on later ones. The side form registers as instanceOne, the pop-up as instanceTwo, and the ad
// gateway calls back the one that matches the reward number.
//
// DoubleShotPopUp opens the vehicle's second roller for the rest of the level (reward numbers 1
// from the side, 2 from the pop-up); the game flow shows and hides it. StartWithMore adds three
// diamonds to the stack (8 from the side, 9 from the pop-up) and decides for itself where it
// shows: the pop-up on the levels of "AddMoreLevels", the side button on every level past the
// list's first entry unless "SideAddMore" is 0. An empty list shows neither form anywhere, since
// there is no first entry to start the side button.
//
// A granted or closed offer shrinks away and switches itself off; a failed advertisement leaves
// it on screen, unchanged, to be tried again.
#pragma once

#include "flow/CanReward.h"
#include "level/TextResource.h"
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

class StartWithMore : public Component, public CanReward {
 public:
  static StartWithMore* instanceOne;  // the side button
  static StartWithMore* instanceTwo;  // the pop-up
  static constexpr int kSideRewardNumber = 8;
  static constexpr int kPopUpRewardNumber = 9;
  static constexpr int kDiamonds = 3;

  bool sideUI = false;
  bool openPopUpLevel = false;  // this is a pop-up level; the scene may preset it to force the pop-up
  TextResource defaultStartWithMoreLevels;

  void CallRew();
  void CloseUI();
  void GiveReward() override;
  void RewardedFailed() override {}

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool granted_ = false;
};

}  // namespace facet
