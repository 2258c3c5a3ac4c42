/*
 * Starts the tipping tween and, in the same call, casts down from the probe points to switch off
 * and shrink the gates below, without waiting for the ramp to land.
 */
#include "combat/IncreaserPrefab.h"

#include "combat/SingleDoorScript.h"
#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace facet {

void IncreaserPrefab::Rot() {
  if (roted) return;
  World& w = world();
  if (GameObject* tipping = rotObject.get()) {
    const Vec3 e = tipping->localEulerAngles();
    w.tweens().LocalRotate(*tipping, {e.x, e.y, rotAngle}, kTipSeconds);
  }
  // Never cleared here, so later calls return at the top; a ramp without a rotObject counts as
  // tipped too.
  roted = true;
  for (const Ref<GameObject>& probe : raycastPoints) {
    if (!probe) continue;
    RaycastHit hit;
    const Vec3 from = probe->position() + Vec3{0, kProbeHeight, 0};
    if (!w.physics().Raycast(from, Vec3::Down(), Physics::kUnlimited, doorLayer, hit)) continue;
    auto* door = hit.collider->gameObject().GetComponentInParent<SingleDoorScript>();
    if (!door) continue;
    if (auto* own = door->GetComponent<Collider>()) own->SetEnabled(false);
    door->Shrink();
  }
}

}  // namespace facet
