// Every procedural mesh the renderer builds, by the name content puts in MeshRenderer::mesh.
//
// The first five are declared with MeshRenderer; the rest are the game's own shapes. Sizes are
// unit sizes: content scales the object to the size it wants.
#pragma once

#include <array>
#include <string_view>

#include "platform/render/MeshRenderer.h"

namespace facet::mesh {

inline constexpr const char* kRoad = "road";      // a slab like "box", with kerb lines along the top edges
inline constexpr const char* kBarrel = "barrel";  // unit height along y, bulging to unit diameter, dark hoops
inline constexpr const char* kGate = "gate";    // two posts and a head bar in the xy plane; bottom centre at
                                                // the origin, 1 wide, 1 high
inline constexpr const char* kHand = "hand";    // a cartoon glove, fingers up (+y), palm toward -z, 1 high
inline constexpr const char* kDrum = "drum";    // the roller: unit diameter and length along x, with rims
inline constexpr const char* kPrint = "print";  // a diamond's print: a flat faceted octagon, 1 across its
                                                // flats, 0.08 high, centred

inline constexpr std::array<std::string_view, 11> kAll = {
    kBox, kSphere, kCylinder, kDiamond, kQuad, kRoad, kBarrel, kGate, kHand, kDrum, kPrint,
};

}  // namespace facet::mesh
