// A group of machine models somewhere in the scene: shows the model of the saved machine number
// ("CurrentMachineNum"), or of the next one when nextWeapon is set, and hides the others. It
// decides once, when created; a number beyond the models shows the last one.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class WeaponSetter : public Component {
 public:
  bool nextWeapon = false;
  std::vector<Ref<GameObject>> machinesInside;  // by machine number

 protected:
  void OnCreate() override;
};

}  // namespace facet
