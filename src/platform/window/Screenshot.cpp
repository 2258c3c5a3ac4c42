#include "platform/window/Screenshot.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/Log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace facet::window {

bool SaveFramebufferPng(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) {
    log::Error("screenshot: the framebuffer is empty ({}x{})", width, height);
    return false;
  }
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<unsigned char> rgba(w * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // RGBA bytes are the one read format every GL ES implementation must accept.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (GLenum error = glGetError(); error != GL_NO_ERROR) {
    log::Error("screenshot: reading the framebuffer failed (GL error 0x{:x})", error);
    return false;
  }
  // GL's rows run bottom-up, PNG's top-down; the alpha of a window is meaningless, so drop it.
  std::vector<unsigned char> rgb(w * h * 3);
  for (std::size_t y = 0; y < h; ++y) {
    const unsigned char* src = &rgba[(h - 1 - y) * w * 4];
    unsigned char* dst = &rgb[y * w * 3];
    for (std::size_t x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    log::Error("screenshot: cannot write {}", path);
    return false;
  }
  log::Info("screenshot: wrote {} ({}x{})", path, width, height);
  return true;
}

}  // namespace facet::window
