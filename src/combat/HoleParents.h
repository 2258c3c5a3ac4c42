// A grid of holes laid out from one hole template: `z` rows along world z, `x` holes in each row
// along world x, each hole turned (-90, 90, 0). Setting `diz` lays the grid out again on the next
// frame: the old holes are destroyed at once, the new ones spawned under the owner, and then
// `holesInstd` lists every direct child tagged "Hole" (hand-placed ones too), in child order.
// Gate holes (`door`) are tinted green and hit `doorParent` when filled.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace facet {

class SingleDoorScript;

class HoleParents : public Component {
 public:
  static constexpr Color kDoorHoleColor{0, 1, 0, 1};

  int x = 0;  // holes per row
  int z = 0;  // rows
  float xDif = 0;
  float zDif = 0;
  Template holePrefab;  // carries a SingleHole, and the tag "Hole" to be listed
  Ref<SingleDoorScript> doorParent;
  std::vector<Ref<GameObject>> holesInstd;
  bool diz = false;   // lay the grid out again; clears itself
  bool door = false;  // the holes are gate holes

  // Tints every listed hole.
  void SetColor(Color color);

 protected:
  void OnUpdate() override;

 private:
  void LayOut();
};

}  // namespace facet
