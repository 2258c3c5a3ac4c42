/*
 * Each late step turns fillAmount into the box's x scale and offset.
 */
#include "minigame/WorldFillBar.h"

namespace facet {

void WorldFillBar::OnLateUpdate() {
  GameObject* box = fill.get();
  if (!box) return;
  const float shown = Clamp01(fillAmount) * width;
  Vec3 scale = box->localScale();
  scale.x = shown;
  box->SetLocalScale(scale);
  Vec3 at = box->localPosition();
  // With width 4 and amount 0.25 the centre is -1.5, so a unit box spans -2 to -1.
  at.x = (shown - width) * 0.5f;
  box->SetLocalPosition(at);
}

}  // namespace facet
