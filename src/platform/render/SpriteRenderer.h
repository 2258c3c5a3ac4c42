// A named sprite drawn as a world-space quad: the gates' coloured faces.
#pragma once

#include <string>

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

// The quad lies in the object's local xy plane, centred on its origin, with its front facing -z,
// so a camera looking down the course (+z) sees it the right way round.
class SpriteRenderer : public Component {
 public:
  std::string sprite;  // empty draws a plain quad of `color`
  Color color = Color::White();
  Vec2 size{1, 1};  // in the object's local units; the object's scale applies on top
};

}  // namespace facet
