// The hand offer and the progress toward it. Every "NewHandFrequency" levels the player may take
// the next hand for a rewarded advertisement; between offers the end screens show the next
// hand's silhouette filling up.
//
// One component, three places in the scene: the progress display of the end screens (the game
// flow calls SetImages or DisableAll), the offer screen (finalOfferScreen set: it registers as
// NewHandPopUp::instance and receives the advertisement's outcome), and a second progress
// display on the upgrade shop's object, hidden once a hand is taken.
//
// Progress after level L with frequency f: (L mod f) / f, and full when the remainder is 0. A
// frequency of 0 makes the remainder the level itself, which fills the bar on every level
// (and makes no level a hand-offer level).
#pragma once

#include <vector>

#include "flow/CanReward.h"
#include "level/Tuning.h"
#include "meta/OfferKit.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class UiImage;
class UiLabel;

class NewHandPopUp : public Component, public CanReward {
 public:
  static NewHandPopUp* instance;  // the offer screen
  static constexpr int kRewardNumber = 4;
  static constexpr int kLastOfferedHand = 24;

  Ref<UiImage> handImage;                                 // the hand in colour
  Ref<UiImage> blackHandImage;                            // its silhouette, which carries the fill
  std::vector<SpriteLook> handSprites, blackHandSprites;  // by hand number
  Vec3 divideAmount = Vec3::One();  // an image's natural width and height are divided by x and y
  int newHandFrequency = 4;         // read from the remote value when created
  Ref<UiLabel> percentageText;
  Ref<UiLabel> powerAddText, rateAddText, rangeAddText;  // "+" and the amount, on the offer screen
  bool finalOfferScreen = false;
  HandPowerUpAmounts hpu;  // shown on the offer screen; taking a hand changes nothing else
  // A progress display that fills itself in before its first frame (the shop's display; the end
  // screen's is filled in by the game flow).
  bool showOnStart = false;

  // The progress toward the next hand.
  void SetImages();
  // Hides the progress display: both images and the percentage label.
  void DisableAll();
  // Fills the offer screen with the next hand and its amounts.
  void SetForOfferScreen();
  // The offer screen's buttons. Once the screen is closing (closed, or the hand taken) it asks
  // for no advertisement: a press during its shrink does nothing.
  void CallRewarded();
  void CloseUI();
  bool closing() const { return closing_; }

  void GiveReward() override;
  void RewardedFailed() override {}

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void ReadFrequency();
  void TakeSprite(const Ref<UiImage>& image, const std::vector<SpriteLook>& sprites, int hand);
  Sequence LabelSequence();

  bool closing_ = false;
};

}  // namespace facet
