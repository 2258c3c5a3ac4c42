#include "runner/RollerParent.h"

#include "level/Keys.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"
#include "runner/SingleDiamond.h"

namespace facet {

void RollerParent::OnCreate() {
  rollersInside.clear();
  for (GameObject* child : gameObject().children()) rollersInside.emplace_back(child);
  SetRollers();
}

void RollerParent::SetRollers() {
  const int n = keys::CurrentDiamondNum.Get(*world().services().prefs);
  for (std::size_t i = 1; i < rollersInside.size(); ++i) {
    if (GameObject* roller = rollersInside[i].get()) roller->SetActive(static_cast<int>(i) == n);
  }
  if (n == 0 || rollersInside.empty() || !rollersInside[0]) return;
  // The diamonds' placeholder meshes give way; each diamond's model stays, so the drum shows as
  // many diamonds as the stack counts, in the owned type's look.
  for (SingleDiamond* diamond : rollersInside[0]->GetComponentsInChildren<SingleDiamond>()) {
    if (auto* placeholder = diamond->GetComponent<MeshRenderer>()) placeholder->SetEnabled(false);
  }
}

}  // namespace facet
