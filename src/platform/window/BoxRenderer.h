// A stand-in renderer: every active mesh renderer drawn as a flat-shaded box with the object's
// world transform and its material colour, under one directional light, through the main camera.
//
// It knows nothing of meshes, textures or the screen layer; the real renderer replaces it whole.
// It needs a current GL ES 3 context for its whole life.
#pragma once

namespace facet {
class World;
}

namespace facet::window {

class BoxRenderer {
 public:
  BoxRenderer() = default;
  BoxRenderer(const BoxRenderer&) = delete;
  BoxRenderer& operator=(const BoxRenderer&) = delete;
  ~BoxRenderer();

  // Compiles the program and uploads the cube; false (and a logged reason) when GL refuses.
  bool Init();
  // Clears to the camera's background and draws the scene into a width x height framebuffer.
  void Draw(const World& world, int width, int height);

 private:
  unsigned program_ = 0;
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  int uViewProjection_ = -1;
  int uModel_ = -1;
  int uNormalMatrix_ = -1;
  int uColor_ = -1;
  int uLightDirection_ = -1;
};

}  // namespace facet::window
