// Text in the world: the numbers on gates, barrels and collectables.
#pragma once

#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/render/TextAlign.h"

namespace facet {

// The text lies in the object's local xy plane, reading along +x, front facing -z (toward a
// camera looking down the course). The alignment point sits on the object's origin.
class TextLabel : public Component {
 public:
  std::string text;
  float fontSize = 1;  // line height in the object's local units; the object's scale applies on top
  Color color = Color::White();
  TextAlign alignment = TextAlign::Center;
};

}  // namespace facet
