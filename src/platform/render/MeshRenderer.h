// Draws a mesh with the object's world transform and its own material.
#pragma once

#include <string>

#include "platform/Object.h"
#include "platform/render/Material.h"

namespace facet {

// The procedural meshes the renderer knows. Game content picks one by name.
namespace mesh {
inline constexpr const char* kBox = "box";            // unit cube centred on the origin
inline constexpr const char* kSphere = "sphere";      // unit diameter
inline constexpr const char* kCylinder = "cylinder";  // unit diameter and height, along y
inline constexpr const char* kDiamond = "diamond";    // the faceted gem
inline constexpr const char* kQuad = "quad";          // unit square in the xz plane, facing up
}  // namespace mesh

class MeshRenderer : public Component {
 public:
  std::string mesh = mesh::kBox;
  Material material;
  bool castShadows = true;
};

}  // namespace facet
