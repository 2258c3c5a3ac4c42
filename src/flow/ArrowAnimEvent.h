// On the win screen's swinging arrow: its animation calls these as the arrow enters the X1, X3
// and X5 zones, and the game flow's multiplier and amount labels follow.
#pragma once

#include "platform/Object.h"

namespace facet {

class ArrowAnimEvent : public Component {
 public:
  void XOne() { Set(1); }
  void XThree() { Set(3); }
  void XFive() { Set(5); }

 private:
  static void Set(int multiplier);
};

}  // namespace facet
