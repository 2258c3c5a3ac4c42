// Keeps its object shrunk to nothing for delayAmount seconds after creation, then grows it to
// full size over 0.2 s: a control that should not be tapped before the player has looked around.
// Deactivating the object before it opens stops the opening for good. The delay is read at
// creation, so a template sets it before the copy is spawned.
#pragma once

#include "platform/Object.h"

namespace facet {

class DelayedOpen : public Component {
 public:
  float delayAmount = 1;  // seconds hidden; 0 or less opens at once

 protected:
  void OnCreate() override;

 private:
  Sequence Open();
};

}  // namespace facet
