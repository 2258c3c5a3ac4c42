// Lays out an arena's diamond field before the first frame, in rows along +z from the setter and
// columns along +x:
//
//   columns 0-3   kind 0, in every row
//   columns 4-6   kind 1, in the rows that leave at least 11 rows to the end (zAmount - r >= 11)
//   columns 7+    kind 2, in the rows that leave at least 18 (zAmount - r >= 18); every column
//                 beyond 8 lands on column 8
//
// Each kind has its own column and row spacing, so the rarer kinds can spread over the same
// length in fewer rows. A column or row index counts while it is less than the float size.
// The diamonds are spawned at the scene root; their count goes to the arena's
// totalDiamondAmounter, which sets how much polishing a won diamond takes.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/World.h"
#include "platform/render/Material.h"

namespace facet {

class MiniGameSetter : public Component {
 public:
  // Scene values.
  Template miniGameDiamondPrefab;                  // tagged "MiniGameDiamond", with SingleDiamondMiniGame
  std::vector<Material> miniGameDiamondMaterials;  // per kind
  float xAmount = 9;                               // columns
  float zAmount = 20;                              // rows
  std::vector<float> xDifs{0.6f, 0.6f, 0.6f};      // column spacing per kind
  std::vector<float> zDifs{1.5f, 3, 12};           // row spacing per kind
  std::vector<float> scales{370, 370, 370};        // uniform scale per kind
  Vec3 diamondAngles;                              // the diamonds' turn as they lie on the field

  // State.
  int totalAmounter = 0;  // diamonds placed

 protected:
  void OnStart() override;

 private:
  void Place(int kind, Vec3 offset);
};

}  // namespace facet
