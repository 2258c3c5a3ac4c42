/*
 * Turns a one-shot flag into a rebuild of the hole grid, and recolours the holes listed by the
 * last rebuild. That list also decides what the next rebuild destroys, so a tagged child placed by
 * hand goes with it.
 */
#include "combat/HoleParents.h"

#include "combat/SingleHole.h"
#include "platform/render/MeshRenderer.h"

namespace facet {

void HoleParents::OnUpdate() {
  if (diz) LayOut();
}

void HoleParents::LayOut() {
  World& w = world();
  GameObject& self = gameObject();
  for (const Ref<GameObject>& hole : holesInstd) {
    if (GameObject* o = hole.get()) w.DestroyNow(*o);
  }
  holesInstd.clear();
  const Vec3 origin = self.position();
  const Quat turn = Quat::Euler(-90, 90, 0);
  for (int i = 0; i < z; ++i) {
    for (int j = 0; j < x; ++j) {
      GameObject& copy = w.Spawn(holePrefab, origin, turn);
      if (door) {
        if (auto* hole = copy.GetComponent<SingleHole>()) {
          hole->doorHole = true;
          hole->doorParenter = doorParent;
          if (MeshRenderer* r = hole->rr.get()) r->material.color = kDoorHoleColor;
        }
      }
      copy.SetParent(&self);
      copy.SetRotation(turn);
      // Set in world space after the parenting, so the owner's turn and scale do not alter the
      // spacing: with xDif 2, the hole at j = 3 lies 6 along x from the owner.
      copy.SetPosition(origin + Vec3{xDif * static_cast<float>(j), 0, zDif * static_cast<float>(i)});
    }
  }
  holesInstd.clear();
  for (GameObject* child : self.children()) {
    if (child->CompareTag("Hole")) holesInstd.emplace_back(child);
  }
  diz = false;
}

void HoleParents::SetColor(Color color) {
  for (const Ref<GameObject>& hole : holesInstd) {
    GameObject* o = hole.get();
    auto* h = o ? o->GetComponent<SingleHole>() : nullptr;
    if (MeshRenderer* r = h ? h->rr.get() : nullptr) r->material.color = color;
  }
}

}  // namespace facet
