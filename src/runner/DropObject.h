// A diamond model that follows the diamond type the player owns ("CurrentDiamondNum"): the
// model of each stack diamond, and every print on the road. Type 0 is the object's own mesh;
// type k (1 or more) is variant k - 1, a child shown in its place; a type past the last variant
// shows the last. A showcase shows the type after the owned one.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

struct Material;

class DropObject : public Component {
 public:
  std::vector<Ref<GameObject>> diamondsInside;  // variant i shows type i + 1
  bool showcaser = false;

  // Shows the model of the owned type.
  void Set();
  // Dresses every variant and the object's own mesh in `mat`.
  void SetMat(const Material& mat);
  // The material of the model on show: the shown variant's, else the object's own mesh's.
  const Material* ShownMaterial() const;

 protected:
  void OnCreate() override;
};

}  // namespace facet
