/*
 * Switches on the one model that fits the saved roller number, or the object's own renderer when
 * none does.
 */
#include "meta/MachineObjectSetter.h"

#include <algorithm>

#include "level/Keys.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"

namespace facet {

void MachineObjectSetter::SetObjects() {
  if (objectsInside.empty()) return;
  currentMachineNumber = keys::CurrentRollerNum.Get(*world().services().prefs) + (showcaseMachine ? 1 : 0);
  const int models = static_cast<int>(objectsInside.size());
  // With 3 models, number 0 gives -1 (no model), 2 gives index 1, and 5 is capped to index 2.
  const int shown = currentMachineNumber <= 0 ? -1 : std::min(currentMachineNumber, models) - 1;
  for (int i = 0; i < models; ++i) {
    if (GameObject* model = objectsInside[static_cast<std::size_t>(i)].get()) model->SetActive(i == shown);
  }
  if (auto* own = GetComponent<MeshRenderer>()) own->SetEnabled(shown < 0);
}

}  // namespace facet
