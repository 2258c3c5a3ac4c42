// Saving what the window shows, so a run under Xvfb can be looked at afterwards.
#pragma once

#include <string>

namespace facet::window {

// Reads the current framebuffer (width x height, from the bottom-left corner) and writes it as
// an RGB PNG with the top row first. False, with a logged reason, when the file can't be written.
bool SaveFramebufferPng(const std::string& path, int width, int height);

}  // namespace facet::window
