// The unlock offers: on chosen levels, when the level is built, a screen offers the next unlock
// for a rewarded advertisement. A new diamond shape (NewDiamondPopUp), a new roller
// (NewRollerPopUp), a roller upgrade shown as a before/after pair (CollectablePopUp) and a
// higher start level for the weapon machine (MachineStartLevelPopUp).
//
// Each unlock is a saved counter that rises by one when the reward is granted. An offer is made
// only on the levels of its remote list, only while its counter is within the offer's cap, and
// once per level number: its got flag, set when the reward is granted and cleared by the first
// level outside the list, keeps it away when the same level is built again. A screen that is not
// shown switches itself off before its first frame. Each registers as its class's instance when
// created and stays registered while switched off, so the ad gateway can still reach it.
//
// The two roller offers share the counter "CurrentRollerNum" and the flag "GotRoller": either
// one clears the flag on a level outside its own list, even when the other shows on that level.
#pragma once

#include <string>
#include <vector>

#include "flow/CanReward.h"
#include "level/Keys.h"
#include "level/TextResource.h"
#include "level/Tuning.h"
#include "meta/OfferKit.h"
#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class UiButton;
class UiImage;
class UiLabel;

// What the four offer screens share: their buttons and the start step's decision.
class UnlockOffer : public Component, public CanReward {
 public:
  Ref<UiButton> GetButton;  // asks for the advertisement

  // Fills the screen for the next unlock.
  virtual void Set() = 0;
  // Asks the gateway with the offer's reward number.
  void CallRewarded();
  // Close without the reward: shrink away, then switch off. Two buttons, one action.
  void CloseUI();
  void LoseButton() { CloseUI(); }
  void RewardedFailed() override {}

  bool onPopUpLevel = false;  // this level is in the offer's list

 protected:
  virtual int RewardNumber() const = 0;
  // The start step: shows the screen and fills it in when the offer is due, else switches off.
  // `offered` is the counter's cap check.
  void Decide(bool offered, const keys::IntKey& gotFlag);
  // Hides the screen with the granted pop and disables the ask button.
  void PopOutGranted();
  // The amount label pops in 0.2 s after the screen starts growing.
  Sequence LabelPop(Ref<GameObject> label);
  PrefsStore& prefs() const;
  const RemoteConfig& remote() const;

  bool granted_ = false;  // one grant per screen: a second press while it shrinks asks for nothing
};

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
