// The intake of a weapon machine. A flying collected body ("CollectedDiamond") that enters it
// feeds the machine 1 power, is switched off and shrinks away, and reveals one diamond of the
// arena's stock. Switching the body's collider off at once means a second intake it meets later
// never counts it again.
#pragma once

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class MachineScript;

class MiniGameCollectTrigger : public Component {
 public:
  Ref<MachineScript> _machineScripter;

 protected:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace facet
