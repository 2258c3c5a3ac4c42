/*
 * Reads the owned diamond type from the saved preferences and switches the variants so that at
 * most one is active, with the object's own mesh as type 0. Nothing here watches the preference,
 * so a changed type shows only after another call to Set.
 */
#include "runner/DropObject.h"

#include <algorithm>

#include "level/Keys.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"

namespace facet {

// The placeholder mesh of the parent gives way to the model.
void DropObject::OnCreate() {
  if (GameObject* parent = gameObject().parent()) {
    if (auto* placeholder = parent->GetComponent<MeshRenderer>()) placeholder->SetEnabled(false);
  }
  Set();
}

void DropObject::Set() {
  int k = keys::CurrentDiamondNum.Get(*world().services().prefs);
  if (showcaser) ++k;
  // A type past the last variant wears the last one: a model never goes blank.
  const int variants = static_cast<int>(diamondsInside.size());
  // With three variants, type 0 gives -1 (none), type 2 gives index 1, and type 5 is capped to 3
  // and gives index 2.
  const int shown = k <= 0 ? -1 : std::min(k, variants) - 1;
  for (int i = 0; i < variants; ++i) {
    if (GameObject* v = diamondsInside[static_cast<std::size_t>(i)].get()) v->SetActive(i == shown);
  }
  if (auto* own = GetComponent<MeshRenderer>()) {
    if (k == 0) {
      own->SetEnabled(true);
    } else if (!diamondsInside.empty()) {
      // With no variants to take its place, the own mesh is left as it was.
      own->SetEnabled(false);
    }
  }
}

const Material* DropObject::ShownMaterial() const {
  for (const Ref<GameObject>& v : diamondsInside) {
    const GameObject* o = v.get();
    if (o && o->activeSelf()) {
      // The pointer leads into the renderer itself, so it must not outlive that renderer.
      if (const auto* r = o->GetComponent<MeshRenderer>()) return &r->material;
    }
  }
  const auto* own = GetComponent<MeshRenderer>();
  return own ? &own->material : nullptr;
}

void DropObject::SetMat(const Material& mat) {
  for (const Ref<GameObject>& v : diamondsInside) {
    if (auto* r = v ? v->GetComponent<MeshRenderer>() : nullptr) r->material = mat;
  }
  if (auto* own = GetComponent<MeshRenderer>()) own->material = mat;
}

}  // namespace facet
