// A target at the end of the course that takes bullets. Each bullet takes the shooter's power off
// its power and swells its mesh through three deformations in turn: the first to 100, then the
// second to 100 (it snaps full once it reaches 98), then the third to 50; what one stage cannot
// take flows on to the next, and what the third cannot take is lost. A bullet of power p adds
// 250 p / startPower, the first stage counting it one and a half times. Bullets keep swelling it
// after its power has run out. Once the power is 0 or less it shrinks away with its collider off
// and releases its money pieces, which jump in place for the vehicle to collect. The vehicle
// running into it releases the money at once and leaves the collectable standing. A money piece
// is released once: released, it no longer belongs to the collectable.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class DeformableMesh;
class TextLabel;

class FinalCollectable : public Component {
 public:
  // Scene values.
  Ref<DeformableMesh> _renderer;  // deformations 0, 1 and 2
  std::vector<Ref<GameObject>> moneysInside;

  float power = 0;  // power left

  // Call after giving `power`.
  void SetPower();
  void IncreaseBlendShape(float increaseAmount);

  float firstBlend() const { return firstBlend_; }
  float secondBlend() const { return secondBlend_; }
  float thirdBlend() const { return thirdBlend_; }
  float startPower() const { return startPower_; }
  float blendIncraseAmount() const { return blendIncraseAmount_; }
  TextLabel* powerText() const { return powerText_.get(); }

 protected:
  void OnCreate() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void WriteLabel();
  void Animate(float& shown, float target, int index, float seconds);
  void ReleaseMoney();

  float firstBlend_ = 0, secondBlend_ = 0, thirdBlend_ = 0;                       // targets
  float currentFirstBlend_ = 0, currentSeconfBlend_ = 0, currentThirdBlend_ = 0;  // as shown
  float startPower_ = 0;
  float blendIncraseAmount_ = 0;  // deformation per unit of damage
  Ref<TextLabel> powerText_;
};

}  // namespace facet
