/*
 * Walks the grid row by row, picks a kind from the column and the rows left, and lets Place spawn,
 * dress and count each diamond. The finished count is handed to the arena only after both loops.
 */
#include "minigame/MiniGameSetter.h"

#include "level/Tuning.h"
#include "minigame/MiniGameScript.h"
#include "minigame/SingleDiamondMiniGame.h"
#include "platform/render/MeshRenderer.h"

namespace facet {

void MiniGameSetter::OnStart() {
  const float x0 = ClampedAt(xDifs, 0), x1 = ClampedAt(xDifs, 1), x2 = ClampedAt(xDifs, 2);
  const float z0 = ClampedAt(zDifs, 0), z1 = ClampedAt(zDifs, 1), z2 = ClampedAt(zDifs, 2);
  for (int r = 0; static_cast<float>(r) < zAmount; ++r) {
    // With 20 rows, kind 1 fills rows 0 to 9 (20 - 9 = 11) and kind 2 rows 0 to 2 (20 - 2 = 18).
    const float rowsLeft = zAmount - static_cast<float>(r);
    const float row = static_cast<float>(r);
    for (int c = 0; static_cast<float>(c) < xAmount; ++c) {
      const float col = static_cast<float>(c);
      if (c <= 3) {
        Place(0, {col * x0, 0, row * z0});
      } else if (c <= 6) {
        // Continues from column 3: at spacings of 0.6, column 4 lies at 1.8 + 0.6 = 2.4.
        if (rowsLeft >= 11) Place(1, {3 * x0 + (col - 3) * x1, 0, row * z1});
      } else if (rowsLeft >= 18) {
        Place(2, {7 * x0 + (c == 7 ? x2 : 2 * x2), 0, row * z2});
      }
    }
  }
  if (auto* arena = gameObject().GetComponentInParent<MiniGameScript>())
    arena->totalDiamondAmounter = totalAmounter;
}

void MiniGameSetter::Place(int kind, Vec3 offset) {
  if (!miniGameDiamondPrefab) return;
  GameObject& d =
      world().Spawn(miniGameDiamondPrefab, gameObject().position() + offset, Quat::Euler(diamondAngles));
  const auto k = static_cast<std::size_t>(kind);
  auto* diamond = d.GetComponent<SingleDiamondMiniGame>();
  // A kind without a material keeps the prefab's look and its restColor, but is still numbered,
  // scaled and counted.
  if (k < miniGameDiamondMaterials.size()) {
    if (auto* look = d.GetComponentInChildren<MeshRenderer>()) look->material = miniGameDiamondMaterials[k];
    if (diamond) diamond->restColor = miniGameDiamondMaterials[k].color;
  }
  if (diamond) diamond->diamondNumber = kind;
  d.SetLocalScale(Vec3::One() * ClampedAt(scales, kind, 1.0f));
  ++totalAmounter;
}

}  // namespace facet
