// Moves a water surface along its height: the main texture ("_MainTex") scrolls to (0, currentY)
// and the material's "_OffsetY" carries the same value for a water shader that ripples with it.
// Works on the object's own copy of its material; currentY keeps growing without wrapping.
#pragma once

#include "platform/Object.h"

namespace facet {

class MeshRenderer;

class WaterScript : public Component {
 public:
  float yMoveSpeed = 0.1f;  // texture repeats per second
  float currentY = 0;       // run time

 protected:
  void OnUpdate() override;

 private:
  MeshRenderer* renderer_ = nullptr;
};

}  // namespace facet
