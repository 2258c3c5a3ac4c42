// The final arrangement: final collectables in three columns, `zetAmount` rows along +z. Each
// row's power is the one before plus `amountIncrease`, which itself grows by
// `amountIncreaseIncreaseAmount` every `carpan` rows; each of the last three rows jumps by a
// further 1000 (so they get 1000, 2000 and 3000 more). Laid out once, at creation. The copies are
// children of the arrangement, so moving it (the barrel line places it beyond its last barrel)
// moves them along.
#pragma once

#include "platform/World.h"

namespace facet {

class FinalDizilim : public Component {
 public:
  static constexpr int kColumns = 3;
  static constexpr float kLastRowsBonus = 1000;

  // Scene values.
  float zDif = 3;              // row spacing
  float xDife = 2;             // column spacing
  float zetAmount = 0;         // rows
  Template finalObjectPrefab;  // carries a FinalCollectable
  float amountIncrease = 0;
  float amountIncreaseIncreaseAmount = 0;
  float carpan = 1;       // every how many rows amountIncrease grows
  float startAmount = 0;  // the current row's power

  void Diz();

 protected:
  void OnCreate() override { Diz(); }
};

}  // namespace facet
