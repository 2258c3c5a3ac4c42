// A barrel: in the finish line, or standing on the course as an in-game barrel.
// Its hits, gauge and label come with the barrel line.
#pragma once

#include "platform/Object.h"

namespace facet {

class SingleVaril : public Component {
 public:
  float power = 0;           // hits still needed
  bool ingameVaril = false;  // set in the in-game barrel template

  // Call after `power` is given.
  void SetPower();
};

}  // namespace facet
