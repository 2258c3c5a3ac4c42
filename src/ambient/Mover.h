// Drifts its object forward along the world's z while `move` is set, at the game flow's
// collectedDiamondMoveSpeed. The mini-game's collection path adds one to each collected body.
#pragma once

#include "platform/Object.h"

namespace facet {

class Mover : public Component {
 public:
  bool move = false;

 protected:
  void OnUpdate() override;
};

}  // namespace facet
