// A sprite on the screen layer, stretched over its object's rect, tinted, and optionally drawn
// only in part: fill bars and radial timers set fillAmount.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/UiRect.h"

namespace facet {

enum class FillMethod : std::uint8_t {
  None,        // the whole image
  Horizontal,  // from the left edge (the right one when reversed)
  Vertical,    // from the bottom edge (the top one when reversed)
  Radial,      // clockwise from twelve o'clock (anticlockwise when reversed)
};

class UiImage : public Component {
 public:
  std::string sprite;  // empty draws a plain rect of `color`
  Color color = Color::White();
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // 0..1 of the image shown, when filled
  bool fillReversed = false;
  bool raycastTarget = true;  // images stop presses from reaching what lies below

  float clampedFill() const { return Clamp01(fillAmount); }
  // The part of a rect a horizontal or vertical fill shows; the whole rect for the others.
  Rect FilledRect(Rect full) const;
  // Gives the rect the sprite's natural size from SpriteSizes, anchors together. An unknown
  // sprite is a content fault: logged, and the size stays. Adds a UiRect if the object has none.
  bool SetNativeSize();
};

}  // namespace facet
