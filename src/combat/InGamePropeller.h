// A propeller on the course, whose wind pushes the vehicle sideways.
// Its lane and push direction come with the track hazards.
#pragma once

#include "platform/Object.h"

namespace facet {

class InGamePropeller : public Component {
 public:
  int direction = 0;  // +1 or -1: the sign along world x of the push its zone gives
};

}  // namespace facet
