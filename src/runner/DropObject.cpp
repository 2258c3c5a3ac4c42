#include "runner/DropObject.h"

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
  for (std::size_t i = 0; i < diamondsInside.size(); ++i) {
    if (GameObject* v = diamondsInside[i].get()) v->SetActive(static_cast<int>(i) + 1 == k);
  }
  if (auto* own = GetComponent<MeshRenderer>()) {
    if (k == 0) {
      own->SetEnabled(true);
    } else if (!diamondsInside.empty()) {
      own->SetEnabled(false);
    }
  }
}

void DropObject::SetMat(const Material& mat) {
  for (const Ref<GameObject>& v : diamondsInside) {
    if (auto* r = v ? v->GetComponent<MeshRenderer>() : nullptr) r->material = mat;
  }
  if (auto* own = GetComponent<MeshRenderer>()) own->material = mat;
}

}  // namespace facet
