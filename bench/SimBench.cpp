// Headless simulation speed: the longest shipped level played by the autoplayer, in simulated
// frames per second of wall time and as a multiple of real time (60 frames a second), with the
// stack as a new player has it and with a full stack; then the cost of a frame with 1,000 and
// with 10,000 prints on the road, which should be the same.
//
// The level scene is MainScene when it carries the run objects; otherwise the bench builds the
// same scene itself (the level builder with the shipped course and levels, plus the run objects).
#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

#include "BenchResult.h"
#include "app/AutoPlayer.h"
#include "app/Sim.h"
#include "content/MainScene.h"
#include "content/Resources.h"
#include "content/RunObjects.h"
#include "content/Templates.h"
#include "course/LevelInitilazier.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "level/LevelFile.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"

namespace facet {
namespace {

using Clock = std::chrono::steady_clock;

// The shipped level file whose finish lies farthest.
int LongestLevel() {
  int best = 0;
  float farthest = -1;
  for (std::size_t i = 0; i < std::size(content::kLevelFiles); ++i) {
    TextResource file =
        content::LoadTextResource("levels/LevelJsons/" + std::string(content::kLevelFiles[i]) + ".json");
    if (auto level = level::ReadLevelFile(file.text); level && level->finishPosition.z > farthest) {
      farthest = level->finishPosition.z;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// A world at the start of the longest level, with `extraDiamonds` saved as the start bonus.
struct Bench {
  Services services = Services::ForTests(1);
  World world{&services};
  std::string scene;

  explicit Bench(int extraDiamonds) {
    services.remoteConfig->LoadDocument(R"({"LevelFunnel": {"levelFunnel": [)" +
                                        std::to_string(LongestLevel()) + "]}}");
    keys::StartDiamondAmount.Set(*services.prefs, extraDiamonds);
    RegisterMainScene(world);
    world.LoadSceneNow(kMainScene);
    scene = kMainScene;
  }
};

struct Played {
  long long frames = 0;
  double seconds = 0;
  std::string line;
};

Played PlayLongest(int extraDiamonds) {
  Bench b(extraDiamonds);
  std::ostringstream out, err;
  app::SimOptions options{.levels = 1, .framesPerLevel = 60LL * 600, .autoplay = true};
  const long long before = static_cast<long long>(b.world.time().frame);
  const auto t0 = Clock::now();
  app::PlayLevels(b.world, options, out, err);
  Played p;
  p.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  p.frames = static_cast<long long>(b.world.time().frame) - before;
  p.line = out.str();
  if (!p.line.empty() && p.line.back() == '\n') p.line.pop_back();
  return p;
}

// Microseconds per frame of a running level with `prints` prints already on the road.
double FrameCostWithPrints(int prints) {
  Bench b(15);
  World& world = b.world;
  GameManager& gm = *GameManager::instance;
  for (int i = 0; i < prints; ++i) {
    const float x = gm.xList[static_cast<std::size_t>(i) % gm.xList.size()];
    GameObject& print = world.Spawn(gm.dropObject, {x, gm.objYPos, -5.0f - 0.01f * static_cast<float>(i)});
    print.SetEulerAngles(gm.objRot);
    print.SetLocalScale(gm.objScale);
  }
  app::AutoPlayer player(true);
  for (int i = 0; i < 120; ++i) {  // start the run and let the spawns settle
    player.BeforeFrame(world);
    world.Step();
  }
  constexpr int kFrames = 900;
  const auto t0 = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    player.BeforeFrame(world);
    world.Step();
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kFrames;
}

}  // namespace
}  // namespace facet

int main() {
  using namespace facet;
  log::SetSink([](LogLevel, std::string_view) {});  // the finish area logs every contact

  std::printf("Headless simulation, longest shipped level, autoplayer, one core\n");
  for (int extra : {0, 47}) {
    Played p = PlayLongest(extra);
    for (int run = 0; run < 2; ++run) {  // the best of three: the machine's noise only slows
      Played again = PlayLongest(extra);
      if (again.seconds < p.seconds) p = again;
    }
    const double fps = static_cast<double>(p.frames) / p.seconds;
    std::printf("  stack of %2d: %lld frames in %.3f s = %.0f frames/s = %.0fx real time\n    %s\n",
                extra + 1, p.frames, p.seconds, fps, fps / 60.0, p.line.c_str());
    bench::Result("sim, longest level, stack of " + std::to_string(extra + 1), fps / 60.0, "x real time",
                  bench::Goal::AtLeast, 1000);
  }
  std::printf("Frame cost with prints on the road (16 diamonds, running)\n");
  double base = 0;
  for (int prints : {0, 1000, 10000}) {
    const double us = FrameCostWithPrints(prints);
    if (prints == 0) base = us;
    std::printf("  %5d prints: %.2f us/frame (%.2fx the cost without prints)\n", prints, us, us / base);
    if (prints > 0)
      bench::Result("sim frame with " + std::to_string(prints) + " prints / none", us / base, "x");
  }
  return 0;
}
