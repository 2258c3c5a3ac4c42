// A roller's models by diamond type: child 0 is the working roller that holds the stack's
// diamonds, child k (1 or more), where there is one, a roller model of diamond type k shown with
// that type. With a type other than 0 the diamonds' placeholder meshes go unseen; each diamond
// keeps its own model of the type, so it still shows, presses and hits.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class RollerParent : public Component {
 public:
  std::vector<Ref<GameObject>> rollersInside;  // the children, in order

  // Shows the roller model of the owned type ("CurrentDiamondNum").
  void SetRollers();

 protected:
  void OnCreate() override;
};

}  // namespace facet
