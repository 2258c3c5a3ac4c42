// The finish and what stands past it, and the in-game barrel (FinishTemplate and
// InGameVarilTemplate are declared with the other course templates in Templates.h).
//
// The finish, along +z from its root: the "Finish" line at 0; the final area (the ground where
// every print fires at the barrel line) to kFinalAreaLength; the barrel line from
// kBarrelLineStart, kBarrelSpacing apart, one barrel per remote power, each as wide as the road
// so the vehicle cannot slip past a standing one; the best-score marker; and the final object,
// which the line moves to 14 beyond its last barrel: the final arrangement of collectables in
// three columns across the road, and the "Winner" volume beyond it.
#pragma once

#include "platform/World.h"

namespace facet::content {

inline constexpr float kBarrelLineStart = 16;
inline constexpr float kBarrelSpacing = 4;
inline constexpr float kFinalAreaLength = 140;
inline constexpr float kArrangementRowSpacing = 3;
inline constexpr int kArrangementRows = 6;
inline constexpr float kWinnerBeyondArrangement = 4;  // from the last row to the "Winner" volume

// A barrel of the finish line: "FinalVaril" on the final layer, holding a "Money" piece.
Template FinishVarilTemplate();
// A final collectable: a swelling target with its power label and two "Money" pieces.
Template FinalCollectableTemplate();
// A money piece ("Money"): 20 coins for the vehicle that collects it.
Template MoneyTemplate();

}  // namespace facet::content
