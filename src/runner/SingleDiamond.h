// One diamond of the stack. It rides on the spinning drum, and what its trigger volume touches
// decides what it does: the road gets a print (unless the vehicle is over a no-press area), a
// gate's area or an in-game barrel's area takes a hit, the final area gets a print and the finish
// rays. A no-press area switches the diamond's volume off for a second. Diamonds that are hidden,
// not yet started, or touch anything while the level is not running do nothing.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

struct Material;

class SingleDiamond : public Component {
 public:
  bool gameStarted = false;  // set for every diamond when the level starts
  bool active = false;       // shown in the stack

  // Dresses the diamond's model (its first child's DropObject) in `mat`.
  void SetMat(const Material& mat);

 protected:
  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Sequence ReenableCollider();
};

// The lane a print goes to: the entry of `lanes` nearest to x, the earlier one on a tie; 0 when
// the list is empty or every lane is 100 or more away.
float NearestLane(const std::vector<float>& lanes, float x);

// Presses a print of `diamond` into the road at height y, on the lane nearest to the diamond
// and at its z; the print wears the look of the diamond's model and grows in over 0.2 s. Null
// when the scene has no game flow or no print template.
GameObject* PressPrint(const SingleDiamond& diamond, float y);

}  // namespace facet
