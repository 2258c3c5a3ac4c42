// The desktop window: GLFW with an OpenGL ES 3.0 context through EGL, the mouse as the finger,
// drawn by gfx::Renderer with the system's DejaVu Sans Bold. F3 toggles the frame-time overlay
// (milliseconds per frame, draw calls, triangles); the developer keys go to the game.
//
// Only this folder and gfx/ include GL headers, and only this one GLFW; this header includes
// none of them, so the app can hand a world to the window without knowing how it is drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window/InputFeed.h"

namespace facet {
class World;
}

namespace facet::window {

struct FrameShots {
  std::vector<std::string> files;
  bool quit = false;
};

struct WindowOptions {
  int width = 540;  // portrait, in screen coordinates; the window stays resizable
  int height = 960;
  std::string title = "Facet Run";
  std::string screenshotPath;   // when set: write the frame drawn at `screenshotAfter` as PNG and quit
  double screenshotAfter = 0;   // seconds of game time
  long maxFrames = 0;           // quit after this many drawn frames; 0 runs until the window closes
  InputFeed::Listener onInput;  // sees every sample the window hands the world (a replay recorder)
  std::function<void(World&)> beforeStep;  // runs before each step of the world (an autoplayer)
  // After each draw, before it is shown: the PNG files to write that frame to, and whether to stop
  // (pictures of chosen moments).
  std::function<FrameShots(World&)> afterDraw;
};

// Opens the window and runs the world in it until it closes (or the options say stop): fixed
// 1/60 s steps as real time calls for, then a draw of the latest state. Returns the process
// exit code: 0, or 1 when there is no display or no context could be made.
int Run(World& world, const WindowOptions& options);

// The message for a machine without a display, or empty when $DISPLAY or $WAYLAND_DISPLAY is set.
std::string NoDisplayMessage();

}  // namespace facet::window
