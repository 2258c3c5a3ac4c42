#include "combat/InGamePropeller.h"

namespace facet {

// A propeller on the left (x below 0) blows toward +x, one on the right (x of 0 or more) toward -x.
void InGamePropeller::OnStart() {
  GameObject& self = gameObject();
  Vec3 p = self.position();
  const bool left = p.x < 0;
  direction = left ? 1 : -1;
  p.x = left ? kLeftLaneX : kRightLaneX;
  p.y = kLaneY;
  self.SetPosition(p);
}

}  // namespace facet
