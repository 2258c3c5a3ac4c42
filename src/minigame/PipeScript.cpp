/*
 * Records the offset and the parts' local positions at creation; the late update then steers by
 * that offset, and SetPoses restores the parts.
 */
#include "minigame/PipeScript.h"

#include <algorithm>

namespace facet {

void PipeScript::OnCreate() {
  GameObject& self = gameObject();
  if (GameObject* t = target.get()) {
    offset = t->position() - self.position();
    if (self.IsChildOf(*t)) self.SetParent(nullptr, true);
  }
  posesOfPosTransforms.clear();
  for (const Ref<GameObject>& part : posTransforms) {
    // A missing part stores a zero so that both lists keep the same indexes.
    posesOfPosTransforms.push_back(part ? part->localPosition() : Vec3{});
  }
}

void PipeScript::OnLateUpdate() {
  GameObject* t = target.get();
  if (!active || !t) return;
  GameObject& self = gameObject();
  const Vec3 to = t->position() - offset;
  const float x = self.position().x;
  // At 0.02 seconds and a speed of 6 the share is 0.12; the clamp stops a long frame from
  // overshooting.
  const float follow = std::clamp(DeltaTime() * xFollowSpeeder, 0.0f, 1.0f);
  self.SetPosition({x + (to.x - x) * follow, to.y, to.z});
}

void PipeScript::SetPoses() {
  for (std::size_t i = 0; i < posTransforms.size() && i < posesOfPosTransforms.size(); ++i) {
    if (GameObject* part = posTransforms[i].get()) part->SetLocalPosition(posesOfPosTransforms[i]);
  }
}

}  // namespace facet
