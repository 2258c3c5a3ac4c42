#include "combat/BulletScript.h"

#include "platform/Collider.h"
#include "platform/RigidBody.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace facet {

// The shrink is started once per flight: starting it again every frame would keep restarting it
// from what is left, and the bullet would never quite vanish.
void BulletScript::OnUpdate() {
  GameObject& self = gameObject();
  if (self.position().z <= zMax) {
    retired_ = false;
    return;
  }
  if (retired_) return;
  retired_ = true;
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
  // Shrunk to nothing, it is out of play until the pool hands it out again: it rests where it
  // is, so the pool's unseen bullets do not move (and tell the physics world and the renderer
  // they moved) every frame. The next launch sets it flying again.
  world().tweens().Scale(self, 0.0f, 0.2f).OnComplete([this] {
    if (auto* body = GetComponent<RigidBody>()) body->isKinematic = true;
  });
}

}  // namespace facet
