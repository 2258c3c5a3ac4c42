// Dresses a group of roller models after the saved roller number ("CurrentRollerNum"). The
// object's own renderer is the default roller, number 0; model i stands for roller i + 1. A
// showcase shows the roller after the owned one.
//
// Dresses itself once before its first frame, again when the roller offer is taken, and on the
// developer's M key. A roller number past the models shows the last model: the models run out
// before the offers do.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class MachineObjectSetter : public Component {
 public:
  std::vector<Ref<GameObject>> objectsInside;  // model i: roller i + 1
  bool showcaseMachine = false;
  int currentMachineNumber = 0;  // the roller shown

  void SetObjects();

 protected:
  void OnStart() override { SetObjects(); }
};

}  // namespace facet
