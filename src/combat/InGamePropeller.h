// A propeller on the course whose wind pushes the vehicle sideways. At its start step it snaps
// to a fixed lane by the edge it stands nearer to, and its "PervaneZone" volume tells the runner
// which way the wind blows. The two lanes are not mirror images: -4.03 on the left, 2.9 on the
// right, both at height 2.4.
#pragma once

#include "platform/Object.h"

namespace facet {

class InGamePropeller : public Component {
 public:
  static constexpr float kLeftLaneX = -4.03f;
  static constexpr float kRightLaneX = 2.9f;
  static constexpr float kLaneY = 2.4f;

  int direction = 0;  // +1 or -1: the sign along world x of the push its zone gives

 protected:
  void OnStart() override;
};

}  // namespace facet
