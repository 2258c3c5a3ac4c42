// A fill bar standing in the world (the weapon machine's progress): a child box that grows from
// the bar's left end to fillAmount of its full width. Tweens drive fillAmount; the box follows in
// the late step.
#pragma once

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class WorldFillBar : public Component {
 public:
  float fillAmount = 0;  // 0..1, clamped when shown
  Ref<GameObject> fill;  // the box that shows the filled part, centred on the bar when full
  float width = 1;       // the full bar's length along the bar's local x

 protected:
  void OnLateUpdate() override;
};

}  // namespace facet
