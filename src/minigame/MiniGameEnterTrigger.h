// The entry volume of an arena ("MiniGameEnterTrigger"). At entry the stack reads the level of
// the arena's weapon machine here: it picks the polishing tool of the visit.
#pragma once

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class MachineScript;

class MiniGameEnterTrigger : public Component {
 public:
  Ref<MachineScript> mgs;  // the arena's weapon machine
};

}  // namespace facet
