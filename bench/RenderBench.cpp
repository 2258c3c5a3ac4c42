// The renderer on a long course seen from its end (the barrel line), with 1,000 and with 20,000
// prints on the road: draw calls and triangles per frame, the instance data uploaded, and the CPU
// time of one frame's gathering and submission. The prints are settled, as the game's are once
// pressed, so neither the gathering nor the upload should grow with them. Draws offscreen through EGL (mesa's
// surfaceless platform, else the default display with a pbuffer), so it needs no window and no display.
//
//   RenderBench                 the table
//   RenderBench --shots DIR     also writes DIR/showcase.png, closeup.png, course-end.png and
//                               course-back.png
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BenchResult.h"
#include "content/GfxShowcase.h"
#include "platform/World.h"
#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/Renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using facet::World;
namespace gfx = facet::gfx;

constexpr int kWidth = 540, kHeight = 960;  // the window's portrait size
constexpr int kWarmup = 10, kFrames = 120;
constexpr int kDrawCallGoal = 40;
constexpr double kCpuGoalMs = 0.5;
constexpr double kGrowthGoal = 1.10;  // 20,000 prints against 1,000: within 10 %

// An offscreen GL ES 3 context with a colour + depth framebuffer bound.
class Offscreen {
 public:
  bool Open() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
      display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
      display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
      if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor))
        return Fail("no EGL display");
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count < 1)
      return Fail("no ES 3 config");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) return Fail("no ES 3 context");
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
      const EGLint pbufferAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
      surface_ = eglCreatePbufferSurface(display_, config, pbufferAttributes);
      if (!eglMakeCurrent(display_, surface_, surface_, context_))
        return Fail("cannot make the context current");
    }
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(2, renderbuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      return Fail("incomplete framebuffer");
    std::printf("GL: %s on %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
  }
  ~Offscreen() {
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    eglTerminate(display_);
  }

 private:
  static bool Fail(const char* why) {
    std::fprintf(stderr, "RenderBench: %s (EGL error 0x%x)\n", why, static_cast<unsigned>(eglGetError()));
    return false;
  }
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  GLuint framebuffer_ = 0, renderbuffers_[2] = {};
};

bool SavePng(const std::string& path) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth * kHeight * 4));
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth * kHeight * 3));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::memcpy(&rgb[static_cast<std::size_t>((y * kWidth + x) * 3)],
                  &rgba[static_cast<std::size_t>(((kHeight - 1 - y) * kWidth + x) * 4)], 3);
    }
  }
  const bool ok = stbi_write_png(path.c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3) != 0;
  std::printf("%s %s\n", ok ? "wrote" : "cannot write", path.c_str());
  return ok;
}

struct Result {
  int prints = 0;
  int drawCalls = 0;
  long long triangles = 0;
  int instances = 0;
  double buildMs = 0, submitMs = 0, gpuMs = 0, uploadKiB = 0;
};

// A world showing the given scene on the window's screen, stepped a second so particles are out.
void Prepare(World& world, const facet::GfxShowcaseOptions& options) {
  world.screen().width = kWidth;
  world.screen().height = kHeight;
  world.RegisterScene("Bench", [options](World& w) { facet::BuildGfxShowcase(w, options); });
  world.LoadSceneNow("Bench");
  world.StepSeconds(1);
}

// Turns the main camera to look back from high above the finish over the whole course: every
// print in view, the worst case for the instance stream.
void LookBack(World& world) {
  if (facet::GameObject* camera = world.FindWithTag("MainCamera")) {
    camera->SetPosition({0, 40, 330});
    camera->SetRotation(facet::Quat::LookRotation({0, -40, -150}));
  }
}

// One course and its frames: what each frame gathered, submitted, left for the GPU and uploaded.
class Course {
 public:
  Course(int prints, bool lookBack) : prints_(prints) {
    Prepare(world_, {.prints = prints, .courseLength = 320, .cameraAtEnd = true});
    if (lookBack) LookBack(world_);
  }

  // A step, then a frame, as in play: what moves is sent again, a print once pressed is not.
  void Frame(gfx::Renderer& renderer, bool kept) {
    world_.Step();
    renderer.Draw(world_, kWidth, kHeight);
    const auto start = std::chrono::steady_clock::now();
    glFinish();  // what is left for the GPU (here: mesa's software rasteriser)
    const double finish =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!kept) return;
    build_.push_back(renderer.stats().buildMs);
    submit_.push_back(renderer.stats().submitMs);
    gpu_.push_back(finish);
    upload_.push_back(static_cast<double>(renderer.stats().instanceBytes) / 1024);
  }

  Result Medians(const gfx::Renderer& renderer) const {
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    Result r;
    r.prints = prints_;
    r.drawCalls = renderer.stats().drawCalls;
    r.triangles = renderer.stats().triangles;
    r.instances = renderer.stats().instances;
    r.buildMs = median(build_);
    r.submitMs = median(submit_);
    r.gpuMs = median(gpu_);
    r.uploadKiB = median(upload_);
    return r;
  }

 private:
  World world_;
  int prints_;
  std::vector<double> build_, submit_, gpu_, upload_;
};

// The course with 1,000 prints and with 20,000, a frame of each in turn, each with a renderer of
// its own (a renderer keeps what it gathered of one world): a slow spell of the machine slows
// both alike, so the growth rows compare like with like. Measured one after the other, the
// gather's growth swung between 0.8 and 1.1 from run to run.
std::pair<Result, Result> Measure(gfx::Renderer& small, gfx::Renderer& large, bool lookBack) {
  Course few(1000, lookBack), many(20000, lookBack);
  for (int i = 0; i < kWarmup + kFrames; ++i) {
    const bool kept = i >= kWarmup;
    // Which goes first swaps each time: each frame follows the other course's as often.
    if (i % 2) {
      few.Frame(small, kept);
      many.Frame(large, kept);
    } else {
      many.Frame(large, kept);
      few.Frame(small, kept);
    }
  }
  return {few.Medians(small), many.Medians(large)};
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) {
      shots = argv[++i];
    } else {
      std::fprintf(stderr, "usage: RenderBench [--shots DIR]\n");
      return 2;
    }
  }
  Offscreen context;
  if (!context.Open()) return 1;
  gfx::Renderer renderer, other;
  for (gfx::Renderer* r : {&renderer, &other}) {
    if (!r->Init()) return 1;
    r->SetFont(gfx::LoadFontAtlas(gfx::kDefaultFontPath));
  }

  if (!shots.empty()) {
    World showcase;
    Prepare(showcase, {});
    renderer.Draw(showcase, kWidth, kHeight);
    SavePng(shots + "/showcase.png");
    if (facet::GameObject* camera = showcase.FindWithTag("MainCamera")) {
      camera->SetPosition({2.2f, 2.6f, -3.4f});
      camera->SetRotation(facet::Quat::LookRotation(facet::Vec3{0, 0.9f, 1.2f} - camera->position()));
    }
    renderer.Draw(showcase, kWidth, kHeight);
    SavePng(shots + "/closeup.png");
    World course;
    Prepare(course, {.prints = 20000, .courseLength = 320, .cameraAtEnd = true});
    renderer.Draw(course, kWidth, kHeight);
    renderer.SetOverlay(gfx::StatsText(renderer.stats(), 16.7, 17.9, kWidth, kHeight));  // F3's look
    renderer.Draw(course, kWidth, kHeight);
    renderer.SetOverlay("");
    SavePng(shots + "/course-end.png");
    LookBack(course);
    renderer.Draw(course, kWidth, kHeight);
    SavePng(shots + "/course-back.png");
  }

  bool allMet = true;
  for (bool lookBack : {false, true}) {
    const auto [small, large] = Measure(renderer, other, lookBack);
    std::printf("\n%s, %dx%d, median of %d frames\n",
                lookBack
                    ? "Long course (320 units) seen from above its end, looking back: every print in view"
                    : "Long course (320 units) seen from its end (the barrel line)",
                kWidth, kHeight, kFrames);
    std::printf("%-34s %13s %13s %8s\n", "", "1,000 prints", "20,000 prints", "goal");
    std::printf("%-34s %13d %13d %8s\n", "draw calls per frame", small.drawCalls, large.drawCalls,
                ("<= " + std::to_string(kDrawCallGoal)).c_str());
    std::printf("%-34s %13lld %13lld %8s\n", "triangles per frame", small.triangles, large.triangles, "");
    std::printf("%-34s %13d %13d %8s\n", "mesh instances drawn", small.instances, large.instances, "");
    std::printf("%-34s %13.1f %13.1f %8s\n", "instance data uploaded, KiB", small.uploadKiB, large.uploadKiB,
                "flat");
    std::printf("%-34s %13.3f %13.3f %8.1f\n", "CPU gather (scene walk, batches), ms", small.buildMs,
                large.buildMs, kCpuGoalMs);
    std::printf("%-34s %13.3f %13.3f %8s\n", "CPU GL submit, ms *", small.submitMs, large.submitMs, "");
    std::printf("%-34s %13.3f %13.3f %8s\n", "GPU finish, ms *", small.gpuMs, large.gpuMs, "");
    // A batch of many instances takes a few draws of copies of its mesh, and a huge one a single
    // instanced draw: the draws stay within the growth goal however many prints are in view.
    const double callGrowth =
        small.drawCalls > 0 ? static_cast<double>(large.drawCalls) / small.drawCalls : 0;
    const bool callsOk = large.drawCalls <= kDrawCallGoal && callGrowth <= kGrowthGoal;
    const bool cpuOk = large.buildMs <= kCpuGoalMs;
    const double gatherGrowth = small.buildMs > 0 ? large.buildMs / small.buildMs : 0;
    const double uploadGrowth = small.uploadKiB > 0 ? large.uploadKiB / small.uploadKiB : 0;
    const bool flatOk = gatherGrowth <= kGrowthGoal && uploadGrowth <= kGrowthGoal;
    allMet = allMet && callsOk && cpuOk && flatOk;
    const std::string view = lookBack ? "looking back" : "from the end";
    facet::bench::Result("render draw calls, 20,000 prints, " + view, large.drawCalls, "calls",
                         facet::bench::Goal::AtMost, kDrawCallGoal);
    facet::bench::Result("render draw calls growth 1,000 -> 20,000 prints, " + view, callGrowth, "x",
                         facet::bench::Goal::AtMost, kGrowthGoal);
    facet::bench::Result("render CPU gather, 20,000 prints, " + view, large.buildMs, "ms",
                         facet::bench::Goal::AtMost, kCpuGoalMs);
    facet::bench::Result("render CPU gather growth 1,000 -> 20,000 prints, " + view, gatherGrowth, "x",
                         facet::bench::Goal::AtMost, kGrowthGoal);
    facet::bench::Result("render instance upload growth 1,000 -> 20,000 prints, " + view, uploadGrowth, "x",
                         facet::bench::Goal::AtMost, kGrowthGoal);
    std::printf(
        "draw calls: %s (x%.2f with the prints); CPU gather at 20,000 prints: %s; flat prints "
        "(gather x%.2f, upload x%.2f): %s\n",
        callsOk ? "met" : "MISSED", callGrowth, cpuOk ? "met" : "MISSED", gatherGrowth, uploadGrowth,
        flatOk ? "met" : "MISSED");
  }
  std::printf(
      "\n* on this machine GL is mesa's software renderer: its \"submit\" includes the vertex shading\n"
      "  that a GPU does (it grows with the prints in view), so the gather and upload rows measure\n"
      "  what the game's CPU pays per frame.\n");
  std::printf("%s\n", allMet ? "all goals met" : "SOME GOALS MISSED");
  return 0;
}
