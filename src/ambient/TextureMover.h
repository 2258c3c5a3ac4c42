// Scrolls the main texture of its object's material ("_MainTex"): conveyors, arrows, flowing
// stripes. Each renderer owns its copy of the material, so two objects that started with the
// same one scroll on their own. The offset keeps growing; textures repeat, so it never wraps.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class MeshRenderer;

class TextureMover : public Component {
 public:
  Vec2 textureMoveSpeed{0, 0.5f};  // texture repeats per second
  Vec2 currentOffset;              // run time
  MeshRenderer* rr = nullptr;      // run time: the object's renderer

 protected:
  void OnCreate() override;
  void OnUpdate() override;
};

}  // namespace facet
