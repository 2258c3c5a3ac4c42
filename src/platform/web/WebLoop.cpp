#include "platform/web/WebLoop.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>
// The timer query's names and its 64-bit read.
#define GL_GLEXT_PROTOTYPES
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/Renderer.h"
#include "platform/services/Services.h"
#include "platform/web/WebPrefs.h"
#include "platform/window/DetailWatch.h"
#include "platform/window/FixedStep.h"

// The page shell (index.html) defines these; a page without them just goes on.
// clang-format off
EM_JS(void, facet_page_failed, (const char* text), {
  if (typeof window.facetFail === "function") window.facetFail(UTF8ToString(text));
});
// clang-format on

// clang-format off
EM_JS(void, facet_page_first_frame, (), {
  if (typeof window.facetFirstFrame === "function") window.facetFirstFrame();
});
// clang-format on

// Calls facet_idle with the milliseconds the browser says it has free before its next frame, the
// next time it has any (after `waitMs` without, with none). A browser without idle callbacks
// calls it in a task of its own, with `fallbackMs`.
// clang-format off
EM_JS(void, facet_request_idle, (double waitMs, double fallbackMs), {
  if (typeof requestIdleCallback === "function") {
    requestIdleCallback(function(deadline) { _facet_idle(deadline.timeRemaining()); }, {timeout: waitMs});
  } else {
    setTimeout(function() { _facet_idle(fallbackMs); }, 0);
  }
});
// clang-format on

namespace facet::web {
namespace {

// Touches and presses as the loop saw them; the counts feed the debug hook.
struct PointerState {
  long finger = -1;           // identifier of the touch that is the finger; -1: none
  bool mouseHeld = false;     // the left button, when no finger is down
  Vec2 last;                  // last position given to the game, in backing pixels
  std::uint64_t presses = 0;  // frames whose input step saw a press
  std::uint64_t releases = 0;
  std::uint64_t touches = 0;  // touch events taken (start, move, end)
};

// The GPU's time for each frame drawn, where the browser can time it (a timer query), for the
// detail watch. The times come in a frame or a few after their frames; a frame drawn while every
// query still waits goes untimed.
class GpuClock {
 public:
  bool Start(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) {
    on_ = emscripten_webgl_enable_extension(context, "EXT_disjoint_timer_query_webgl2") == EM_TRUE;
    if (on_) glGenQueries(kQueries, ids_.data());
    return on_;
  }

  // Around the drawing of a frame at the watch's `step`.
  void Begin(int step) {
    if (!on_ || waiting_ == kQueries) return;
    const int slot = (first_ + waiting_) % kQueries;
    steps_[static_cast<std::size_t>(slot)] = step;
    glBeginQuery(GL_TIME_ELAPSED_EXT, ids_[static_cast<std::size_t>(slot)]);
    timing_ = true;
  }
  void End() {
    if (!timing_) return;
    glEndQuery(GL_TIME_ELAPSED_EXT);
    timing_ = false;
    ++waiting_;
  }

  // Calls take(milliseconds, step) for each time that came in, oldest first. Times taken while
  // the GPU's clock jumped (a reset, a change of its speed) are dropped untold.
  template <typename Take>
  void Collect(Take take) {
    int ready = 0;
    for (; ready < waiting_; ++ready) {
      GLuint available = 0;
      glGetQueryObjectuiv(ids_[static_cast<std::size_t>((first_ + ready) % kQueries)],
                          GL_QUERY_RESULT_AVAILABLE, &available);
      if (!available) break;
    }
    if (ready == 0) return;
    GLint disjoint = 0;
    glGetIntegerv(GL_GPU_DISJOINT_EXT, &disjoint);
    for (; ready > 0; --ready, --waiting_, first_ = (first_ + 1) % kQueries) {
      GLuint64 ns = 0;
      glGetQueryObjectui64vEXT(ids_[static_cast<std::size_t>(first_)], GL_QUERY_RESULT, &ns);
      if (!disjoint) take(static_cast<double>(ns) / 1e6, steps_[static_cast<std::size_t>(first_)]);
      ++told_;
    }
  }

  bool on() const { return on_; }
  std::uint64_t told() const { return told_; }  // times that came in, since the start

 private:
  static constexpr int kQueries = 4;
  std::array<GLuint, kQueries> ids_{};
  std::array<int, kQueries> steps_{};
  int first_ = 0, waiting_ = 0;  // the oldest query waiting, and how many wait
  std::uint64_t told_ = 0;
  bool on_ = false, timing_ = false;
};

struct Loop {
  World* world = nullptr;
  LoopOptions options;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  gfx::Renderer renderer;
  window::FixedStepClock clock;
  double lastSeconds = 0;
  std::uint64_t drawn = 0;
  int width = 0, height = 0;  // backing store, in pixels
  double cssWidth = 1, cssHeight = 1;
  // The page was resized (or zoomed, turned, made full screen) since the size was last read:
  // reading it forces the browser to lay the page out, so it is not read every frame.
  bool resized = true;
  PointerState pointer;
  gfx::FontBaker font;  // baking a few glyphs a frame until the text can show
  bool baking = false;
  bool starting = false;  // options.startupPart has more to do
  // The world's detail (its samples, then its scale), given up a step at a time, for good, while
  // the frames run late.
  window::DetailWatch detail;
  GpuClock gpu;
  double frameBegan = 0;        // ms, the last frame's start
  double firstFrame = 0;        // ms, when the first frame began
  double frameMs = 0;           // the last frame's own work
  double startUpMs = 0;         // start-up work done since the last frame
  bool startUpOverran = false;  // and some of it ran past the time the browser had free
  struct Step {                 // a step of detail the watch took
    long long frame;            // the drawn frame that took it
    double ms;                  // after the first frame
    int samples;                // what the renderer drew with from then on
    float scale;
  };
  std::vector<Step> detailSteps;  // in the order taken
  bool detailFixed = false;       // the page set it (FixSamples, FixScale): the watch looks no more
  // The game's work per frame drawn, until the page takes it (TakeFrameWork).
  std::vector<float> stepMs, buildMs, submitMs;
  std::vector<std::uint8_t> steps;       // fixed steps run in the frame
  std::vector<std::uint32_t> triangles;  // drawn in the frame
};

// A page that never reads its frame work keeps no more than this many frames of it.
constexpr std::size_t kFrameWorkKept = 36000;

Loop* theLoop = nullptr;  // lives as long as the page; read by the debug hook

// CSS pixels from the canvas's top left to backing pixels from its bottom left, the game's way.
Vec2 ToPixels(const Loop& loop, double cssX, double cssY) {
  double sx = loop.width / loop.cssWidth, sy = loop.height / loop.cssHeight;
  return {static_cast<float>(cssX * sx), static_cast<float>(loop.height - cssY * sy)};
}

// Keeps the backing store at the canvas's CSS size times the pixel ratio (capped).
void FollowCanvasSize(Loop& loop) {
  if (!loop.resized) return;
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size(loop.options.canvas.c_str(), &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS)
    return;
  if (cssW < 1 || cssH < 1) return;  // not laid out yet: asked again next frame
  loop.resized = false;
  double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, loop.options.maxPixelRatio);
  int w = static_cast<int>(std::lround(cssW * ratio)), h = static_cast<int>(std::lround(cssH * ratio));
  loop.cssWidth = cssW;
  loop.cssHeight = cssH;
  if (w == loop.width && h == loop.height) return;
  emscripten_set_canvas_element_size(loop.options.canvas.c_str(), w, h);
  loop.width = w;
  loop.height = h;
  World& world = *loop.world;
  world.screen().width = static_cast<float>(w);
  world.screen().height = static_cast<float>(h);
  world.input().SetScreenSize(static_cast<float>(w), static_cast<float>(h));
}

void Down(Loop& loop, Vec2 p) {
  loop.pointer.last = p;
  loop.world->input().QueuePointerDown(p);
}
void Move(Loop& loop, Vec2 p) {
  loop.pointer.last = p;
  loop.world->input().QueuePointerMove(p);
}
void Up(Loop& loop, Vec2 p) {
  loop.pointer.last = p;
  loop.world->input().QueuePointerUp(p);
}

// Returning true prevents the browser's default for every touch event: no scroll, zoom or
// pull-to-refresh, and no mouse events copied from the touch (which would press twice).
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* user) {
  Loop& loop = *static_cast<Loop*>(user);
  ++loop.pointer.touches;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& t = event->touches[i];
    if (!t.isChanged) continue;
    Vec2 p = ToPixels(loop, static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (loop.pointer.finger >= 0 || loop.pointer.mouseHeld) continue;  // one finger only
      loop.pointer.finger = t.identifier;
      Down(loop, p);
    } else if (t.identifier == loop.pointer.finger) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        Move(loop, p);
      } else {  // end or cancel
        loop.pointer.finger = -1;
        Up(loop, p);
      }
    }
  }
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
  Loop& loop = *static_cast<Loop*>(user);
  if (event->button != 0) return EM_FALSE;
  // Presses and moves come from the canvas, in its own coordinates; the release from the whole
  // window, so a drag that leaves the canvas still ends (where the pointer was last seen).
  Vec2 p = ToPixels(loop, static_cast<double>(event->targetX), static_cast<double>(event->targetY));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (loop.pointer.finger >= 0 || loop.pointer.mouseHeld) return EM_FALSE;
      loop.pointer.mouseHeld = true;
      Down(loop, p);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      // A finger has no position off the glass: only a held button moves the pointer.
      if (loop.pointer.mouseHeld) Move(loop, p);
      return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (!loop.pointer.mouseHeld) return EM_FALSE;
      loop.pointer.mouseHeld = false;
      Up(loop, loop.pointer.last);
      return EM_TRUE;
    default: return EM_FALSE;
  }
}

// A hidden page or a lost focus never delivers the release: lift the finger now.
void LiftPointer(Loop& loop) {
  if (loop.pointer.finger < 0 && !loop.pointer.mouseHeld) return;
  loop.pointer.finger = -1;
  loop.pointer.mouseHeld = false;
  Up(loop, loop.pointer.last);
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
  static_cast<Loop*>(user)->resized = true;
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
  if (event->hidden) LiftPointer(*static_cast<Loop*>(user));
  return EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
  LiftPointer(*static_cast<Loop*>(user));
  return EM_FALSE;
}

// The font's glyphs, then the rest of the start-up work, a part at a time in the time the browser
// has free between frames: done at once they would hold the page for a second on a slow phone,
// and done in the frames (as they were) a glyph made the frame one of a slow phone's longest. A
// part is begun while kLeastIdleMs are left, and one is always done, so the start-up goes on on
// a page that is never idle. A part may run past the time given: the next frame's lateness is
// then forgiven as a busy start-up frame's (DetailWatch).
constexpr double kIdleWaitMs = 50, kLeastIdleMs = 1, kFallbackIdleMs = 4;

void RequestIdleWork() { facet_request_idle(kIdleWaitMs, kFallbackIdleMs); }

void IdleWork(Loop& loop, double freeMs) {
  const double begin = emscripten_get_now(), until = begin + freeMs;
  do {
    if (loop.baking) {
      loop.baking = loop.font.Step();
      if (!loop.baking) {
        loop.renderer.SetFont(loop.font.Finish());
        log::Info("web: font baked by frame {}", loop.drawn);
      }
    } else if (loop.starting) {
      loop.starting = loop.options.startupPart();
      if (!loop.starting) log::Info("web: start-up work done by frame {}", loop.drawn);
    }
  } while ((loop.baking || loop.starting) && emscripten_get_now() + kLeastIdleMs < until);
  const double end = emscripten_get_now();
  loop.startUpMs += end - begin;
  loop.startUpOverran = loop.startUpOverran || end > until;
  if (loop.baking || loop.starting) RequestIdleWork();
}

// The detail the watch stepped down to, from this frame on; `why` is what it saw.
void TakeDetailStep(Loop& loop, double begin, const std::string& why) {
  const window::Detail& d = loop.detail.detail();
  loop.renderer.SetSamples(d.samples);
  loop.renderer.SetScale(d.scale);
  loop.detailSteps.push_back({static_cast<long long>(loop.drawn), begin - loop.firstFrame,
                              loop.renderer.samples(), loop.renderer.scale()});
  const std::string what = d.scale < 1
                               ? fmt::format("the world at {:.2f} of each side", loop.renderer.scale())
                               : std::string("antialiasing off");
  log::Info("web: {} from frame {} ({:.0f} ms in): {}", what, loop.drawn, loop.detailSteps.back().ms, why);
}

constexpr std::uint64_t kWarmUpFrame = 3;  // the frame before the one drawn twice (see Frame)

void Frame(void* user) {
  Loop& loop = *static_cast<Loop*>(user);
  World& world = *loop.world;
  FollowCanvasSize(loop);
  const double begin = emscripten_get_now();
  if (loop.drawn == 0) loop.firstFrame = begin;
  // A frame followed by start-up work that ran into the next frame's time is told with the two
  // together (DetailWatch::Observe). Work that fitted in the browser's free time held nothing up:
  // a late frame after it was the device's, and counts as any other.
  const double slicedMs = loop.startUpOverran ? loop.frameMs + loop.startUpMs : 0;
  const window::DetailWatch& watch = loop.detail;
  loop.gpu.Collect([&](double ms, int step) {
    if (loop.detailFixed || !loop.detail.ObserveGpu(ms, step)) return;
    TakeDetailStep(loop, begin,
                   fmt::format("the GPU busy past {:.0f} ms in {} of the last {} frames timed",
                               window::DetailWatch::kGpuBusyMs, watch.gpuBusy(), watch.gpuCounted()));
  });
  if (loop.drawn > 0 && !loop.detailFixed && loop.detail.Observe(begin - loop.frameBegan, slicedMs)) {
    const int counted = watch.counted();
    TakeDetailStep(loop, begin,
                   fmt::format("{} of the last {} frames late, {} stutters in {}", watch.late(),
                               std::min(counted, window::DetailWatch::kWindow), watch.stutters(), counted));
  }
  loop.frameBegan = begin;
  double now = begin / 1000.0;
  const int stepsDue = loop.clock.Advance(now - loop.lastSeconds);
  const std::uint64_t loads = world.scenesLoaded();
  for (int steps = stepsDue; steps > 0; --steps) {
    if (loop.options.beforeStep) loop.options.beforeStep(world);
    world.Step();
    if (world.input().PointerDown()) ++loop.pointer.presses;
    if (world.input().PointerUp()) ++loop.pointer.releases;
    if (world.scenesLoaded() != loads) break;
  }
  // The steps' taps reach the phone in one ask.
  if (world.services().haptics) world.services().haptics->Flush();
  // A scene that came in spent its time being built, not played: the steps still due go, and
  // the next frame makes none of that time up (a burst of steps that was a second late frame).
  loop.lastSeconds = world.scenesLoaded() != loads ? emscripten_get_now() / 1000.0 : now;
  const double stepped = emscripten_get_now();
  // Between the last two steps, as far as real time has gone: smooth at 120 or 144 Hz.
  const bool timed = !loop.detailFixed && watch.step() < window::DetailWatch::kLowest;
  if (timed) loop.gpu.Begin(watch.step());
  loop.renderer.Draw(world, loop.width, loop.height,
                     static_cast<float>(loop.clock.pending() / loop.clock.step()));
  if (timed) loop.gpu.End();
  if (loop.stepMs.size() < kFrameWorkKept) {
    loop.stepMs.push_back(static_cast<float>(stepped - begin));
    loop.buildMs.push_back(static_cast<float>(loop.renderer.stats().buildMs));
    loop.submitMs.push_back(static_cast<float>(loop.renderer.stats().submitMs));
    loop.steps.push_back(static_cast<std::uint8_t>(stepsDue));
    loop.triangles.push_back(static_cast<std::uint32_t>(loop.renderer.stats().triangles));
  }
  loop.frameMs = emscripten_get_now() - begin;
  loop.startUpMs = 0;
  loop.startUpOverran = false;
  if (++loop.drawn == 1) {
    facet_page_first_frame();
    if (loop.baking || loop.starting) RequestIdleWork();
  }
  // While the page still comes in, the world is drawn once the way it is without samples, in case
  // the detail watch gives them up: on a software GPU the first such frame waited 80-210 ms at 4x
  // slower, a second or two into the level.
  if (loop.drawn == kWarmUpFrame && loop.renderer.samples() > 0) loop.renderer.WarmSingleSample();
}

bool MakeContext(Loop& loop) {
  // The page asked the canvas for this context while the game downloaded (index.html), with the
  // same attributes: a canvas gives its first context to every later request, whatever it asks.
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;  // the page behind never shows through
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;  // the renderer's own samples, which it can give up (Frame)
  attributes.enableExtensionsByDefault = EM_FALSE;
  loop.context = emscripten_webgl_create_context(loop.options.canvas.c_str(), &attributes);
  if (loop.context <= 0) return false;
  return emscripten_webgl_make_context_current(loop.context) == EMSCRIPTEN_RESULT_SUCCESS;
}

}  // namespace

int Run(World& world, const LoopOptions& options) {
  auto* loop = new Loop();  // the page owns the loop from here on: never freed
  loop->world = &world;
  loop->options = options;
  loop->clock = window::FixedStepClock(world.time().fixedDelta, /*maxSteps=*/5);
  const auto noContext = [&] {
    log::Error("web: no WebGL 2 context on {}", options.canvas);
    facet_page_failed("This browser cannot show the game: it needs WebGL 2.");
    return 1;  // the loop stays: its renderer must not reach for a context that never was
  };
  if (!MakeContext(*loop)) return noContext();
  loop->renderer.StartPrograms();
  if (options.buildScene) options.buildScene(world);
  const double start = emscripten_get_now();
  if (!loop->renderer.Init()) return noContext();
  loop->renderer.SetSamples(window::DetailWatch::kSteps[0].samples);
  // A GPU without samples of its own to give has only the world's size.
  if (loop->renderer.samples() == 0) loop->detail = window::DetailWatch(1);
  loop->gpu.Start(loop->context);
  log::Info("web: {} on {}; programs, meshes and textures ready in {:.0f} ms",
            reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)), emscripten_get_now() - start);
  // Baked from the bundled font between the first frames (see IdleWork): a missing font draws
  // no text, the game still runs.
  loop->baking = loop->font.BeginFile(options.fontFile);
  loop->starting = static_cast<bool>(options.startupPart);
  theLoop = loop;
  FollowCanvasSize(*loop);

  const char* canvas = loop->options.canvas.c_str();
  emscripten_set_touchstart_callback(canvas, loop, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(canvas, loop, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(canvas, loop, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, loop, EM_FALSE, OnTouch);
  emscripten_set_mousedown_callback(canvas, loop, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(canvas, loop, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_FALSE, OnMouse);
  emscripten_set_visibilitychange_callback(loop, EM_FALSE, OnVisibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_FALSE, OnResize);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_FALSE, OnBlur);

  loop->lastSeconds = emscripten_get_now() / 1000.0;
  // 0: at the browser's animation frames; true: main() stops here and the page runs the loop.
  emscripten_set_main_loop_arg(Frame, loop, 0, EM_TRUE);
  return 0;
}

namespace {

// 0.8 rather than 0.800000011920929.
double Rounded(float scale) { return static_cast<double>(std::lround(scale * 1000)) / 1000; }

// The last frame's meshes by the name the renderer holds them under: instances and triangles.
nlohmann::ordered_json DrawnMeshes(const gfx::Renderer& renderer) {
  const gfx::FrameBuilder& builder = renderer.builder();
  const gfx::FrameData& frame = renderer.frame();
  std::vector<std::pair<long long, long long>> drawn(builder.meshes().size());
  auto count = [&](std::uint32_t key, std::uint32_t instances) {
    const std::size_t mesh = builder.keys().Get(key).mesh;
    drawn[mesh].first += instances;
    drawn[mesh].second += static_cast<long long>(instances) * builder.meshes()[mesh].triangles;
  };
  for (const gfx::Batch& b : frame.batches.batches()) count(b.key, b.count);
  for (const gfx::Batch& b : frame.still) count(b.key, b.count);
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i].first > 0) out[builder.meshes()[i].name] = {drawn[i].first, drawn[i].second};
  }
  return out;
}

}  // namespace

std::string DebugState() {
  nlohmann::ordered_json state;
  if (!theLoop) {
    state["running"] = false;
    return state.dump();
  }
  const Loop& loop = *theLoop;
  World& world = *loop.world;
  state["running"] = true;
  state["scene"] = world.sceneName();
  state["frame"] = world.time().frame;
  state["drawn"] = loop.drawn;
  state["objects"] = world.objectCount();
  const gfx::RenderStats& stats = loop.renderer.stats();
  state["renderer"] = {{"font", loop.renderer.hasFont()}, {"drawCalls", stats.drawCalls},
                       {"triangles", stats.triangles},    {"instances", stats.instances},
                       {"batches", stats.batches},        {"meshes", DrawnMeshes(loop.renderer)}};
  // The world's detail: the samples and the scale drawn with now, the watch's step, the late
  // frames and the separate stutters among the last ones watched since its last step, whether the
  // GPU's time can be read and how many times came in, the frames the GPU was busy past its budget
  // among the last it timed, and each step it took.
  state["renderer"]["samples"] = loop.renderer.samples();
  state["renderer"]["scale"] = Rounded(loop.renderer.scale());
  state["renderer"]["detailStep"] = loop.detail.step();
  state["renderer"]["lateFrames"] = loop.detail.late();
  state["renderer"]["stutters"] = loop.detail.stutters();
  state["renderer"]["gpuClock"] = loop.gpu.on();
  state["renderer"]["gpuTimes"] = loop.gpu.told();
  state["renderer"]["gpuBusy"] = loop.detail.gpuBusy();
  state["renderer"]["gpuTimed"] = loop.detail.gpuCounted();
  state["renderer"]["detailFixed"] = loop.detailFixed;
  state["renderer"]["copies"] = loop.renderer.copies();
  state["renderer"]["copied"] = stats.copied;
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const Loop::Step& s : loop.detailSteps) {
    steps.push_back({{"frame", s.frame}, {"ms", s.ms}, {"samples", s.samples}, {"scale", Rounded(s.scale)}});
  }
  state["renderer"]["detailSteps"] = steps;
  state["screen"] = {{"width", loop.width},
                     {"height", loop.height},
                     {"cssWidth", loop.cssWidth},
                     {"cssHeight", loop.cssHeight}};
  Input& input = world.input();
  Vec2 viewport = input.PointerViewport();
  state["pointer"] = {{"held", input.PointerHeld()},       {"x", input.PointerPosition().x},
                      {"y", input.PointerPosition().y},    {"viewportX", viewport.x},
                      {"viewportY", viewport.y},           {"presses", loop.pointer.presses},
                      {"releases", loop.pointer.releases}, {"touchEvents", loop.pointer.touches}};
  Services& services = world.services();
  if (const AudioService* audio = services.audio.get()) {
    state["sound"] = {
        {"on", audio->soundOn()}, {"voices", audio->busyVoices()}, {"music", audio->musicLevel()}};
  }
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  if (services.prefs) {
    state["storage"] = StorageKind(*services.prefs);
    for (const auto& entry : services.prefs->values()) {
      std::visit([&](auto v) { prefs[entry.first] = v; }, entry.second);
    }
  }
  state["prefs"] = prefs;
  return state.dump();
}

std::string DebugObject(std::string_view name) {
  nlohmann::ordered_json out;
  const GameObject* object = theLoop ? theLoop->world->FindByName(name, /*includeInactive=*/true) : nullptr;
  out["found"] = object != nullptr;
  if (object) {
    Vec3 p = object->position();
    out["active"] = object->activeInHierarchy();
    out["position"] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
  }
  return out.dump();
}

void FixSamples(int samples) {
  if (!theLoop) return;
  theLoop->detailFixed = true;
  theLoop->renderer.SetScale(1);  // samples are had only at full size
  theLoop->renderer.SetSamples(samples);
}

void FixScale(float scale) {
  if (!theLoop) return;
  theLoop->detailFixed = true;
  theLoop->renderer.SetScale(scale);
}

void FixCopies(bool on) {
  if (theLoop) theLoop->renderer.SetCopies(on);
}

std::string TakeFrameWork() {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (!theLoop) return out.dump();
  Loop& loop = *theLoop;
  out["step"] = loop.stepMs;
  out["build"] = loop.buildMs;
  out["submit"] = loop.submitMs;
  out["steps"] = loop.steps;
  out["triangles"] = loop.triangles;
  loop.steps.clear();
  loop.triangles.clear();
  loop.stepMs.clear();
  loop.buildMs.clear();
  loop.submitMs.clear();
  return out.dump();
}

}  // namespace facet::web

// The page's debug hooks read these (Module.facetDebug() in index.html). The text stays valid
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* facet_debug_state() {
  static std::string text;
  text = facet::web::DebugState();
  return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* facet_debug_object(const char* name) {
  static std::string text;
  text = facet::web::DebugObject(name);
  return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void facet_set_samples(int samples) { facet::web::FixSamples(samples); }

extern "C" EMSCRIPTEN_KEEPALIVE void facet_set_scale(float scale) { facet::web::FixScale(scale); }

extern "C" EMSCRIPTEN_KEEPALIVE void facet_set_copies(int on) { facet::web::FixCopies(on != 0); }

extern "C" EMSCRIPTEN_KEEPALIVE void facet_idle(double freeMs) {
  if (facet::web::theLoop) facet::web::IdleWork(*facet::web::theLoop, freeMs);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* facet_frame_work() {
  static std::string text;
  text = facet::web::TakeFrameWork();
  return text.c_str();
}
