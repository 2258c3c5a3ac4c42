// The climber ramp behind a climber gate. It stands up until the gate's lock is shot open, then
// tips down about its own z axis to `rotAngle` and becomes a slope the vehicle climbs. Tipping
// flattens the gates lying under it: a ray from 4 above each probe point goes straight down
// against `doorLayer`, and the gate it finds (on the collider's object or its nearest ancestor)
// loses its own volume, so neither the vehicle nor bullets trigger it any more, and shrinks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class IncreaserPrefab : public Component {
 public:
  static constexpr float kTipSeconds = 0.6f;
  static constexpr float kProbeHeight = 4;

  float rotAngle = 0;                          // tipped angle about rotObject's local z, degrees
  Ref<GameObject> rotObject;                   // the part that tips
  bool roted = false;                          // tipped
  std::uint32_t doorLayer = 0;                 // where the gates under the ramp are found
  std::vector<Ref<GameObject>> raycastPoints;  // above the stretch of course the ramp covers

  // Tips the ramp and flattens what lies under it, once.
  void Rot();
};

}  // namespace facet
