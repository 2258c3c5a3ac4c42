/*
 * Cuts an image's rect down to its filled part for straight fills, and sizes an element to its
 * sprite.
 */
#include "platform/ui/UiImage.h"

#include "platform/Log.h"
#include "platform/render/SpriteSizes.h"

namespace facet {

Rect UiImage::FilledRect(Rect full) const {
  const float f = clampedFill();
  const Vec2 size = full.size();
  switch (fillMethod) {
    case FillMethod::Horizontal:
      if (fillReversed) {
        // The right edge stays put: x from 0 to 200 at fill 0.25 becomes 150 to 200.
        full.min.x = full.max.x - size.x * f;
      } else {
        full.max.x = full.min.x + size.x * f;
      }
      break;
    case FillMethod::Vertical:
      if (fillReversed) {
        full.min.y = full.max.y - size.y * f;
      } else {
        full.max.y = full.min.y + size.y * f;
      }
      break;
    case FillMethod::None:
    case FillMethod::Radial: break;
  }
  return full;
}

bool UiImage::SetNativeSize() {
  const auto size = SpriteSizes::Get(sprite);
  if (!size) {
    log::Warn("UiImage on '{}': sprite '{}' has no natural size", gameObject().name(), sprite);
    return false;
  }
  UiRect& rect = UiRect::Of(gameObject());
  // Joined anchors leave an anchor area of no size, so sizeDelta alone is the element's size.
  rect.anchorMax = rect.anchorMin;
  rect.sizeDelta = *size;
  return true;
}

}  // namespace facet
