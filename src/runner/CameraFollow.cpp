/*
 * Once per late update the camera is put at the target's position minus the offset, so changing
 * view only has to tween that offset and the angles, and the follow step carries the camera along.
 */
#include "runner/CameraFollow.h"

#include <algorithm>

#include "platform/Tween.h"
#include "platform/World.h"
#include "runner/PlayerMovement.h"

namespace facet {

void CameraFollow::OnCreate() {
  follow = true;
  GameObject& self = gameObject();
  if (GameObject* t = target.get()) offset = t->position() - self.position();
  CameraValues runner{self.localEulerAngles(), offset};
  if (_camValues.empty()) {
    _camValues.push_back(runner);
  } else {
    _camValues[0] = runner;
  }
}

void CameraFollow::OnLateUpdate() {
  if (!follow) return;
  GameObject* t = target.get();
  if (!t) return;
  Vec3 p = t->position() - offset;
  // Bounding comes after the offset, so it limits the camera's own x, not the vehicle's.
  if (clamped) p.x = std::clamp(p.x, clamp.x, clamp.y);
  gameObject().SetPosition(p);
}

void CameraFollow::SetValues(int num) {
  if (num != 2 && PlayerMovement::instance && PlayerMovement::instance->finishLinePassed) return;
  FACET_ASSERT(num >= 0 && static_cast<std::size_t>(num) < _camValues.size() &&
               "the scene gives all three views");
  // Repeats the asserted range test, so a bad number that gets past the assertion is ignored
  // instead of read out of bounds.
  if (num < 0 || static_cast<std::size_t>(num) >= _camValues.size()) return;
  const CameraValues& view = _camValues[static_cast<std::size_t>(num)];
  TweenSystem& tweens = world().tweens();
  tweens.Rotate(gameObject(), view.Angle, kGlideSeconds);
  tweens.To(this, offset, view.Offset, kGlideSeconds);
}

}  // namespace facet
