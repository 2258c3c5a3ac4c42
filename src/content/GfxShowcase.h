// The renderer's own scene: everything it draws, in the game's look, for screenshots and the
// render benchmark. A road over water, the drum with its diamonds and hands, prints pressed into
// the road, gates with their numbers, a doubler's sparkle, a swelling collectable, the barrel
// line, and a screen layer with a level label, a coin counter, a progress bar, a timer and
// buttons (one pressed-looking, one not interactable).
//
// Built from the engine layer alone (it needs none of the game), so any world can load it:
// RegisterGfxShowcase adds it under kGfxShowcaseScene. The render benchmark builds it too.
#pragma once

namespace facet {

class World;

inline constexpr const char* kGfxShowcaseScene = "GfxShowcase";

struct GfxShowcaseOptions {
  int prints = 1000;         // on the road, ahead of the drum (all along it on a long course)
  float courseLength = 60;   // road length; gates every 12 units, the barrel line at the end
  bool cameraAtEnd = false;  // look at the barrel line from the end of the course
  bool screenLayer = true;
};

void BuildGfxShowcase(World& world, const GfxShowcaseOptions& options = {});
void RegisterGfxShowcase(World& world);

}  // namespace facet
