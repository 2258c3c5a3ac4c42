// A gate across the course: its number, kind, lock and variant flags.
// The gate's behaviour (hits, lock, display, driving through) comes with the gates.
#pragma once

#include "level/DoorType.h"
#include "platform/Object.h"

namespace facet {

class SingleDoorScript : public Component {
 public:
  DoorType _doorType = DoorType::Amount;
  float amount = 0;                 // the number shown and applied; may be negative
  float lockPower = 0;              // what is left of the lock; 0 or less: no lock
  bool movingDoor = false;          // sweeps from side to side
  bool questionMarkedDoor = false;  // shows "?" while locked
  bool closedDoor = false;          // face folded away while locked
  bool pervaneDoor = false;         // carries a propeller (set by the template)
  bool climberDoor = false;         // tips a climber ramp when opened (set by the template)
};

}  // namespace facet
