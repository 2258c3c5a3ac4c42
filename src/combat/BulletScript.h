// A bullet retires once it flies past the z its launch allowed: it stops colliding at once and
// shrinks to nothing over 0.2 s, then rests where it is. It stays active until the pool hands it
// out again.
#pragma once

#include "platform/Object.h"

namespace facet {

class BulletScript : public Component {
 public:
  float zMax = 0;  // set at each launch

 protected:
  void OnUpdate() override;

 private:
  bool retired_ = false;  // past zMax since the last launch
};

}  // namespace facet
