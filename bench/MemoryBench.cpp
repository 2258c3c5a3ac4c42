// Memory over a long session: 500 levels played headless by the autoplayer from fresh progress,
// as `facet sim --levels 500 --autoplay` plays them, with the resident memory read after levels
// 50, 100 and 500. Whatever a level leaves behind (objects, pairs, pools, logs) shows as growth
// between the later readings; the first 50 levels fill the pools and caches once.
//
// Goal: the memory after level 500 at most 5 % above that after level 50.
#include <cstdio>
#include <map>
#include <sstream>

#include "BenchResult.h"
#include "app/Sim.h"
#include "content/MainScene.h"
#include "level/Keys.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/Services.h"

int main() {
  using namespace facet;
  log::SetSink([](LogLevel, std::string_view) {});

  constexpr long long kLevels = 500;
  Services services = Services::ForHeadless(1);
  World world(&services);
  keys::Level.GetOrStart(*services.prefs);
  RegisterMainScene(world);
  world.LoadSceneNow(kMainScene);

  std::map<long long, long> rss;  // KiB after that many levels
  long long played = 0;
  app::SimOptions options{.levels = kLevels, .framesPerLevel = 60LL * 240, .autoplay = true};
  options.onLevel = [&](const app::LevelResult&) {
    ++played;
    if (played == 1 || played == 50 || played == 100 || played == kLevels) rss[played] = app::CurrentRssKib();
  };
  std::ostringstream out, err;
  const int code = app::PlayLevels(world, options, out, err);
  if (code != 0 || played != kLevels || rss[50] <= 0) {
    std::printf("the session did not play %lld levels (exit %d, %lld played): %s\n", kLevels, code, played,
                err.str().c_str());
    return 1;
  }

  std::printf("Resident memory over %lld levels (autoplayer, fresh progress)\n", kLevels);
  for (const auto& [level, kib] : rss) std::printf("  after level %3lld: %7.1f MiB\n", level, kib / 1024.0);
  bench::Result("memory after level 50", rss[50] / 1024.0, "MiB");
  bench::Result("memory after level 500", rss[kLevels] / 1024.0, "MiB");
  bench::Result("memory growth, level 50 to 500", 100.0 * (rss[kLevels] - rss[50]) / rss[50], "%",
                bench::Goal::AtMost, 5);
  return 0;
}
