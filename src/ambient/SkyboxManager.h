// Cycles the scene's sky through a list of looks. The scene keeps its own sky for `delay`
// seconds, then takes materials[1], materials[2], ... (skyboxIndex counts up from 0 and is taken
// modulo the list), one look every `delay` seconds, for as long as the object stays active.
// The cycle starts before the first frame; deactivating the object stops it for good.
//
// The sky is the scene's Sky component, looked up at each change. With blendSeconds above zero
// each look fades in from the sky as it is: colour, texture offset and the floats the new look
// names glide over, and the new look is exact once the fade ends. Floats only the old look
// names have no counterpart and drop at the start of the fade, so looks that should fade
// smoothly set the same ones.
#pragma once

#include <vector>

#include "platform/Object.h"
#include "platform/render/Material.h"

namespace facet {

// The look `t` of the way from `from` to `to`; exactly `to` at 1.
Material BlendSky(const Material& from, const Material& to, float t);
// The same, written over `out` (neither `from` nor `to`): a fade's every frame.
void BlendSkyInto(Material& out, const Material& from, const Material& to, float t);

class SkyboxManager : public Component {
 public:
  std::vector<Material> materials;  // at least one
  float delay = 10;                 // seconds each look stays
  float blendSeconds = 0;           // 0 swaps the look at once
  int skyboxIndex = 0;              // run time: the index of the look last set

 protected:
  void OnStart() override;

 private:
  Sequence Cycle();
  void Show(const Material& look);

  bool warnedNoSky_ = false;
};

}  // namespace facet
