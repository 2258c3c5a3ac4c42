// The scene's sky. One object of the scene carries it; the renderer and whoever changes the sky
// find it with world.Find<Sky>(). A scene without one shows the main camera's background colour.
#pragma once

#include "platform/Object.h"
#include "platform/render/Material.h"

namespace facet {

class Sky : public Component {
 public:
  Material material{.shader = "sky"};
};

}  // namespace facet
