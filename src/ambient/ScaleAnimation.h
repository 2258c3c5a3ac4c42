// Pulses its object's scale for ever: up to the scale it was created with times scaleUpAmount,
// then back down, each leg linear. The pulse starts once, at creation; deactivating the object
// stops it for good (a leg already under way still lands). The values are read at creation, so
// a template sets them before the copy is spawned.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class ScaleAnimation : public Component {
 public:
  float scaleUpTime = 0.5f;    // seconds to grow
  float scaleDownTime = 0.5f;  // seconds to shrink back
  float scaleUpAmount = 1.1f;  // the peak as a multiple of startScale
  Vec3 startScale;             // run time: the local scale at creation

 protected:
  void OnCreate() override;

 private:
  Sequence Pulse();
};

}  // namespace facet
