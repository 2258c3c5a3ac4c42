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
  // Sets a label's text, or a picture's look by index; nothing when either is missing.
  static void SetText(const Ref<UiLabel>& label, std::string text);
  static void SetLook(const Ref<UiImage>& image, const std::vector<SpriteLook>& looks, int index);

  bool granted_ = false;  // one grant per screen: a second press while it shrinks asks for nothing
};

}  // namespace facet
