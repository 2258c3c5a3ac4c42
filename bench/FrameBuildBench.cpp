// The frame build on the CPU: FrameBuilder::Build once before each fixed step while the
// autoplayer plays a level to its end (level 6, an arena, and level 16, a long road), at the
// page's size. Prints and collected things pile up over the level, so the late frames are the
// ones to watch: the table keeps the p50 and p95 of the whole level.
//
//   FrameBuildBench                the table
//   FrameBuildBench --frames FILE  also writes a hash of every frame built, one a line: two
//                                  builds that draw the same hand over the same file
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchResult.h"
#include "app/AutoPlayer.h"
#include "app/Sim.h"
#include "content/MainScene.h"
#include "level/Keys.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/FrameBuilder.h"
#include "platform/services/Services.h"

namespace facet {
namespace {

using Clock = std::chrono::steady_clock;

// The autoplayer, with a frame built before each step.
class BuildingFinger : public app::Finger {
 public:
  explicit BuildingFinger(const gfx::FontAtlas* font)
      : player_(app::AutoPlayerOptions{.steer = true}), font_(font) {}
  void BeforeFrame(World& world) override {
    const auto t0 = Clock::now();
    builder_.Build(world, 390, 844, font_, frame_, 1);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (hashes) *hashes << Hash() << '\n';
    objects = std::max(objects, world.objectCount());
    player_.BeforeFrame(world);
  }
  void NewLevel() override { player_.NewLevel(); }

  std::vector<double> micros;
  std::ostream* hashes = nullptr;
  std::size_t objects = 0;

 private:
  // FNV-1a over everything the renderer is handed, in the order it draws it.
  std::uint64_t Hash() const {
    std::uint64_t h = 1469598103934665603ull;
    auto bytes = [&](const void* p, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    const gfx::FrameData& f = frame_;
    for (const gfx::Batch& b : f.batches.batches()) {
      const std::uint64_t key = builder_.keys().Get(b.key).Packed();
      bytes(&key, sizeof key);
      for (const gfx::InstanceData& in : f.batches.Instances(b)) bytes(&in, sizeof in);
    }
    bytes(f.solid.data(), f.solid.size() * sizeof(std::uint32_t));
    bytes(f.blended.data(), f.blended.size() * sizeof(std::uint32_t));
    for (const gfx::Batch& b : f.still) {
      const std::uint64_t key = builder_.keys().Get(b.key).Packed();
      bytes(&key, sizeof key);
      bytes(&b.first, sizeof b.first);
      bytes(&b.count, sizeof b.count);
      bytes(builder_.still()[b.key].instances.data() + b.first, b.count * sizeof(gfx::InstanceData));
    }
    bytes(f.shadows.data(), f.shadows.size() * sizeof(gfx::InstanceData));
    bytes(f.particles.data(), f.particles.size() * sizeof(gfx::ParticleInstance));
    bytes(f.worldText.vertices.data(), f.worldText.vertices.size() * sizeof(gfx::QuadVertex));
    bytes(f.screen.vertices.data(), f.screen.vertices.size() * sizeof(gfx::QuadVertex));
    bytes(&f.camera.viewProjection, sizeof f.camera.viewProjection);
    bytes(&f.sky.zenith, sizeof f.sky.zenith);
    bytes(&f.culled, sizeof f.culled);
    return h;
  }

  app::AutoPlayer player_;
  const gfx::FontAtlas* font_;
  gfx::FrameBuilder builder_;
  gfx::FrameData frame_;
};

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void PlayLevel(int level, const gfx::FontAtlas* font, std::ostream* hashes) {
  Services services = Services::ForTests(1);
  keys::Level.Set(*services.prefs, level);
  keys::LevelPref.Set(*services.prefs, level - 1);
  World world{&services};
  RegisterMainScene(world);
  world.LoadSceneNow(kMainScene);
  BuildingFinger finger(font);
  finger.hashes = hashes;
  std::ostringstream out, err;
  app::SimOptions options{.levels = 1, .framesPerLevel = 60LL * 600, .autoplay = true};
  app::PlayLevels(world, options, finger, out, err);
  const double p50 = Quantile(finger.micros, 0.5), p95 = Quantile(finger.micros, 0.95);
  std::printf("  level %2d: %zu frames, up to %zu objects: build p50 %.1f us, p95 %.1f us\n", level,
              finger.micros.size(), finger.objects, p50, p95);
  const std::string name = "frame build, level " + std::to_string(level);
  bench::Result(name + ", p50", p50, "us");
  bench::Result(name + ", p95", p95, "us");
}

}  // namespace
}  // namespace facet

int main(int argc, char** argv) {
  using namespace facet;
  log::SetSink([](LogLevel, std::string_view) {});
  static const std::optional<gfx::FontAtlas> font = gfx::LoadFontAtlas(gfx::kDefaultFontPath);
  std::printf("Frame build (FrameBuilder::Build, 390x844), autoplayed level to its end, one core\n");
  std::ofstream hashes;
  if (argc == 3 && std::string(argv[1]) == "--frames") hashes.open(argv[2]);
  for (int level : {6, 16}) PlayLevel(level, font ? &*font : nullptr, hashes.is_open() ? &hashes : nullptr);
  return 0;
}
