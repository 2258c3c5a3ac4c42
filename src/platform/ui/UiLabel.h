// Text on the screen layer, laid out in its object's rect.
#pragma once

#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/render/TextAlign.h"

namespace facet {

class UiLabel : public Component {
 public:
  std::string text;
  float fontSize = 48;  // line height in canvas units
  Color color = Color::White();
  TextAlign alignment = TextAlign::Center;
  bool raycastTarget = false;  // labels let presses through unless set
};

}  // namespace facet
