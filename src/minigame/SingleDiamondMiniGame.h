// A diamond of a mini-game field. Its kind (0, 1 or 2) indexes every per-kind list of the
// mini-game: materials, scales, spacings, melt speeds, fill bars, counters and gathering points.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class SingleDiamondMiniGame : public Component {
 public:
  int diamondNumber = 0;
  // The colour of its kind, given with its material. A polishing flash returns to it, so a
  // diamond flashed again by a neighbouring volume mid-flash never stays red.
  Color restColor = Color::White();
};

}  // namespace facet
