// A small scene that shows the engine at work until the level scene exists: a slab of road under
// a camera, boxes cruising down it, one that pulses and turns, and a gate that lights up while a
// shuttling box passes through it. `facet sim` and `facet play` load it by default.
#pragma once

namespace facet {

class World;

inline constexpr const char* kDemoScene = "DemoScene";

// Registers the scene builder under kDemoScene. Lanes and speeds come from the world's seeded
// random source, so a seed gives the same run every time.
void RegisterDemoScene(World& world);

}  // namespace facet
