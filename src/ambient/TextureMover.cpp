#include "ambient/TextureMover.h"

#include "platform/render/MeshRenderer.h"

namespace facet {

void TextureMover::OnCreate() { rr = GetComponent<MeshRenderer>(); }

void TextureMover::OnUpdate() {
  // A renderer added after this component is picked up on its first frame.
  if (!rr && !(rr = GetComponent<MeshRenderer>())) return;
  currentOffset += textureMoveSpeed * DeltaTime();
  rr->material.textureOffset = currentOffset;
}

}  // namespace facet
