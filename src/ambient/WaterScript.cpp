/*
 * Builds up one offset from frame time and writes it to the material twice.
 */
#include "ambient/WaterScript.h"

#include "platform/render/MeshRenderer.h"

namespace facet {

void WaterScript::OnUpdate() {
  // Looked up until found, then kept; currentY does not advance before that.
  if (!renderer_ && !(renderer_ = GetComponent<MeshRenderer>())) return;
  currentY += yMoveSpeed * DeltaTime();
  renderer_->material.textureOffset = {0, currentY};
  renderer_->material.SetFloat("_OffsetY", currentY);
}

}  // namespace facet
