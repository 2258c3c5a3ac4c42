/*
 * Derives one index from the saved number and switches each model by comparing its own index with
 * it.
 */
#include "minigame/WeaponSetter.h"

#include <algorithm>

#include "level/Keys.h"
#include "platform/World.h"
#include "platform/services/Services.h"

namespace facet {

void WeaponSetter::OnCreate() {
  if (machinesInside.empty()) return;
  int n = keys::CurrentMachineNum.Get(*world().services().prefs) + (nextWeapon ? 1 : 0);
  // With four models, a saved 3 plus one becomes 3 again.
  n = std::clamp(n, 0, static_cast<int>(machinesInside.size()) - 1);
  for (std::size_t i = 0; i < machinesInside.size(); ++i) {
    if (GameObject* model = machinesInside[i].get()) model->SetActive(static_cast<int>(i) == n);
  }
}

}  // namespace facet
