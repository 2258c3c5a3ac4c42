// A roller's models by diamond type: child 0 is the working roller that holds the stack's
// diamonds, child k (1 or more) the roller model of diamond type k. With a type other than 0 the
// model of that type is shown and the diamonds of the working roller go unseen, though they
// still press and hit.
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
