// A mesh with three deformations (blend shapes) whose weights the game sets: the final
// collectables swell through them as bullets strike. It is a mesh renderer, so everything that
// looks for a renderer finds it; the mesh name tells the renderer which deformation targets apply.
#pragma once

#include <algorithm>
#include <array>

#include "platform/Assert.h"
#include "platform/render/MeshRenderer.h"

namespace facet {

class DeformableMesh : public MeshRenderer {
 public:
  static constexpr int kWeightCount = 3;
  static constexpr float kMaxWeight = 100;

  // Weight of deformation `index` (0, 1 or 2), from 0 (none) to 100 (full).
  float blendWeight(int index) const {
    FACET_ASSERT(index >= 0 && index < kWeightCount && "no such deformation");
    if (index < 0 || index >= kWeightCount) return 0;
    return weights_[static_cast<std::size_t>(index)];
  }
  // Clamped to 0..100.
  void SetBlendWeight(int index, float weight) {
    FACET_ASSERT(index >= 0 && index < kWeightCount && "no such deformation");
    if (index < 0 || index >= kWeightCount) return;
    weights_[static_cast<std::size_t>(index)] = std::clamp(weight, 0.0f, kMaxWeight);
  }
  const std::array<float, kWeightCount>& blendWeights() const { return weights_; }

 private:
  std::array<float, kWeightCount> weights_{};
};

}  // namespace facet
