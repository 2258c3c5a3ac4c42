// The bigger start, in two forms like the double shot: a pop-up panel and a small side button.
// Taking it adds three diamonds to the stack. The side form registers as instanceOne and asks
// with reward number 8, the pop-up as instanceTwo with 9.
//
// It decides for itself where it shows: the pop-up on the levels of "AddMoreLevels", the side
// button on every level past the list's first entry unless "SideAddMore" is 0. An empty list
// shows neither form anywhere, since there is no first entry to start the side button.
//
// A granted or closed offer shrinks away and switches itself off; a failed advertisement leaves
// it on screen, unchanged, to be tried again. Once every start fills the drum, as the count
// upgrade reads "MAX", there is no room for the three: neither form is offered, and one on
// screen when the last count upgrade is bought shrinks away.
#pragma once

#include "flow/CanReward.h"
#include "level/TextResource.h"
#include "platform/Object.h"

namespace facet {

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
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  bool granted_ = false;
  bool closing_ = false;
};

}  // namespace facet
