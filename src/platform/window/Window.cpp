#include "platform/window/Window.h"

#include <GLES3/gl3.h>
// GLES3 above already declares GL: GLFW must not pull in a desktop GL header of its own.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/Renderer.h"
#include "platform/window/FixedStep.h"
#include "platform/window/Screenshot.h"

namespace facet::window {
namespace {

// What the GLFW callbacks reach through the window's user pointer.
struct Bridge {
  World* world = nullptr;
  InputFeed feed;
  bool pointerHeld = false;  // the left button, as the one finger
  bool overlay = false;      // F3: the frame-time overlay
};

// Null once the loop is over: late events on the way out are dropped.
Bridge* BridgeOf(GLFWwindow* window) { return static_cast<Bridge*>(glfwGetWindowUserPointer(window)); }

// GLFW gives the cursor in window coordinates from the top left; the game wants framebuffer
// pixels from the bottom left. They differ on HiDPI screens, where one window unit is several
// pixels.
Vec2 CursorPixels(GLFWwindow* window) {
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  int ww = 0, wh = 0, fw = 0, fh = 0;
  glfwGetWindowSize(window, &ww, &wh);
  glfwGetFramebufferSize(window, &fw, &fh);
  float sx = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(fh) / static_cast<float>(wh) : 1.0f;
  return {static_cast<float>(x) * sx, static_cast<float>(fh) - static_cast<float>(y) * sy};
}

std::optional<Key> MapKey(int key) {
  switch (key) {
    case GLFW_KEY_A: return Key::A;
    case GLFW_KEY_C: return Key::C;
    case GLFW_KEY_D: return Key::D;
    case GLFW_KEY_M: return Key::M;
    case GLFW_KEY_N: return Key::N;
    case GLFW_KEY_R: return Key::R;
    case GLFW_KEY_S: return Key::S;
    case GLFW_KEY_T: return Key::T;
    case GLFW_KEY_W: return Key::W;
    case GLFW_KEY_F3: return Key::F3;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    default: return std::nullopt;
  }
}

void OnMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  Bridge* b = BridgeOf(window);
  if (!b) return;
  if (action == GLFW_PRESS) {
    b->pointerHeld = true;
    b->feed.Down(CursorPixels(window));
  } else if (action == GLFW_RELEASE && b->pointerHeld) {
    b->pointerHeld = false;
    b->feed.Up(CursorPixels(window));
  }
}

void OnCursorMove(GLFWwindow* window, double /*x*/, double /*y*/) {
  // A finger has no position when it is off the glass: only a held button moves the pointer.
  Bridge* b = BridgeOf(window);
  if (b && b->pointerHeld) b->feed.Move(CursorPixels(window));
}

void OnFocus(GLFWwindow* window, int focused) {
  // The release of a button held while focus leaves never arrives; lift the finger now.
  Bridge* b = BridgeOf(window);
  if (b && !focused && b->pointerHeld) {
    b->pointerHeld = false;
    b->feed.Up(CursorPixels(window));
  }
}

void OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
  if (action != GLFW_PRESS) return;  // held keys repeat; a developer key acts once per press
  Bridge* b = BridgeOf(window);
  if (b && key == GLFW_KEY_F3) b->overlay = !b->overlay;
  if (auto k = MapKey(key); b && k) b->feed.KeyDown(*k);
}

void OnFramebufferSize(GLFWwindow* window, int width, int height) {
  if (Bridge* b = BridgeOf(window)) b->feed.ScreenSize(static_cast<float>(width), static_cast<float>(height));
}

void OnGlfwError(int code, const char* description) { log::Error("glfw: {} (0x{:x})", description, code); }

// Real milliseconds per drawn frame, smoothed over about half a second, for the overlay.
class FrameTimer {
 public:
  void Tick(double now) {
    if (last_ > 0) {
      const double ms = (now - last_) * 1000.0;
      average_ = average_ > 0 ? average_ + (ms - average_) * 0.03 : ms;
      worst_ = std::max(worst_ * 0.995, ms);
    }
    last_ = now;
  }
  double average() const { return average_; }
  double worst() const { return worst_; }

 private:
  double last_ = 0, average_ = 0, worst_ = 0;
};

// The frame loop; the context is current and the renderer ready.
int Loop(GLFWwindow* window, World& world, gfx::Renderer& renderer, const WindowOptions& options) {
  const Bridge* bridge = BridgeOf(window);
  FixedStepClock clock(world.time().fixedDelta, /*maxSteps=*/5);
  FrameTimer timer;
  double last = glfwGetTime();
  long drawn = 0;
  while (!glfwWindowShouldClose(window)) {
    glfwPollEvents();
    double now = glfwGetTime();
    const std::uint64_t loads = world.scenesLoaded();
    for (int steps = clock.Advance(now - last); steps > 0; --steps) {
      if (options.beforeStep) options.beforeStep(world);
      world.Step();
      if (world.scenesLoaded() != loads) break;
    }
    // A scene that came in spent its time being built, not played: none of it is made up.
    last = world.scenesLoaded() != loads ? glfwGetTime() : now;
    timer.Tick(now);

    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    // The overlay shows the previous frame's numbers: this one's are not known until it is drawn.
    renderer.SetOverlay(bridge && bridge->overlay
                            ? gfx::StatsText(renderer.stats(), timer.average(), timer.worst(), width, height)
                            : "");
    // Between the last two steps, as far as real time has gone; a screenshot shows a step itself.
    const float blend =
        options.screenshotPath.empty() ? static_cast<float>(clock.pending() / clock.step()) : 1.0f;
    renderer.Draw(world, width, height, blend);
    ++drawn;

    if (options.afterDraw) {
      FrameShots shots = options.afterDraw(world);
      for (const std::string& file : shots.files) {
        if (!SaveFramebufferPng(file, width, height)) return 1;
      }
      if (shots.quit) return 0;
    }
    bool lastFrame = options.maxFrames > 0 && drawn >= options.maxFrames;
    if (!options.screenshotPath.empty()) {
      // Unscaled game time, so a paused game still gets its picture taken.
      double gameSeconds = static_cast<double>(world.time().frame) * world.time().fixedDelta;
      if (gameSeconds >= options.screenshotAfter || lastFrame) {
        return SaveFramebufferPng(options.screenshotPath, width, height) ? 0 : 1;
      }
    }
    glfwSwapBuffers(window);
    if (lastFrame) break;
  }
  return 0;
}

}  // namespace

std::string NoDisplayMessage() {
  auto empty = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  if (!empty("DISPLAY") || !empty("WAYLAND_DISPLAY")) return {};
  return "No display found: $DISPLAY and $WAYLAND_DISPLAY are both empty; run under xvfb-run or on a desktop";
}

int Run(World& world, const WindowOptions& options) {
  if (std::string message = NoDisplayMessage(); !message.empty()) {
    log::Error("{}", message);
    return 1;
  }
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    log::Error("cannot start GLFW: no usable display");
    return 1;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);  // the renderer keeps its soft shadows in alpha
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_SAMPLES, 4);
  GLFWwindow* window =
      glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!window) {
    // Some drivers offer no multisampled configuration; jagged edges beat no window.
    glfwWindowHint(GLFW_SAMPLES, 0);
    window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  }
  if (!window) {
    log::Error("cannot open an OpenGL ES 3.0 window through EGL (mesa's EGL and DRI drivers missing?)");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  log::Info("window: {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  int result = 1;
  {
    gfx::Renderer renderer;  // lives and dies while the context is current
    if (renderer.Init()) {
      // Without the font the game still runs, without text (the reason is logged).
      renderer.SetFont(gfx::LoadFontAtlas(gfx::kDefaultFontPath));
      Bridge bridge{&world, InputFeed(world, options.onInput)};
      glfwSetWindowUserPointer(window, &bridge);
      glfwSetMouseButtonCallback(window, OnMouseButton);
      glfwSetCursorPosCallback(window, OnCursorMove);
      glfwSetWindowFocusCallback(window, OnFocus);
      glfwSetKeyCallback(window, OnKey);
      glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
      int width = 0, height = 0;
      glfwGetFramebufferSize(window, &width, &height);
      bridge.feed.ScreenSize(static_cast<float>(width), static_cast<float>(height));
      result = Loop(window, world, renderer, options);
      glfwSetWindowUserPointer(window, nullptr);
    }
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return result;
}

}  // namespace facet::window
