/*
 * Spawns the grid row by row, with startAmount and amountIncrease as running values that Diz
 * itself changes, so a second call would add another grid at the same places with powers
 * continuing from the raised ones.
 */
#include "finish/FinalDizilim.h"

#include <cmath>

#include "finish/FinalCollectable.h"

namespace facet {

void FinalDizilim::Diz() {
  World& w = world();
  GameObject& self = gameObject();
  const Vec3 origin = self.position();
  for (int i = 0; static_cast<float>(i) < zetAmount; ++i) {
    const float row = static_cast<float>(i);
    // With zetAmount 10 this holds for rows 7, 8 and 9. The bonus stays in startAmount, which is
    // why it adds up.
    if (row > zetAmount - 4) startAmount += kLastRowsBonus;
    for (int j = 0; j < kColumns; ++j) {
      const Vec3 at = origin + Vec3{xDife * static_cast<float>(j), 0, zDif * row};
      GameObject& copy = w.Spawn(finalObjectPrefab, at);
      copy.SetParent(&self, true);
      if (auto* collectable = copy.GetComponentInChildren<FinalCollectable>(true)) {
        collectable->power = startAmount;
        collectable->SetPower();
      }
    }
    startAmount += amountIncrease;
    if (i != 0 && std::fmod(row, carpan) == 0) amountIncrease += amountIncreaseIncreaseAmount;
  }
}

}  // namespace facet
