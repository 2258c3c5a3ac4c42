// The headless replay player of the WebAssembly build, run under Node:
//
//   node facet-replay.js REPLAY DATA_DIR
//       plays a recorded run as `facet sim --replay REPLAY` does and prints the same lines. A run
//       recorded by the desktop build that ends in the same state here plays the same on a phone.
//   node facet-replay.js --record FILE DATA_DIR LEVELS SEED SKILL
//       the autoplayer plays LEVELS levels from fresh progress, as `facet sim --levels LEVELS
//       --autoplay --seed SEED --skill SKILL --record FILE` does: a run recorded here, for the
//       desktop build to replay.
//
// Both read the shipped data from DATA_DIR.

#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/AutoPlayer.h"
#include "app/Cli.h"
#include "app/PlayReplay.h"
#include "app/Replay.h"
#include "app/RunSetup.h"
#include "app/Scenes.h"
#include "app/Sim.h"
#include "content/MainScene.h"
#include "content/Resources.h"
#include "level/Keys.h"
#include "platform/World.h"
#include "platform/services/Services.h"

namespace {

using namespace facet;
using namespace facet::app;

template <typename T>
std::optional<T> Whole(std::string_view text, T min) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min) return std::nullopt;
  return v;
}

// The autoplayed levels of a fresh start, recorded into `file`; the level lines to `out`.
int RecordLevels(const std::string& file, const SimOptions& options, std::uint64_t seed, std::ostream& out,
                 std::ostream& err) {
  auto services = std::make_unique<Services>(Services::ForHeadless(seed));
  ApplyAdMode(*services->ads, options.ads);
  World world(services.get());
  keys::Level.GetOrStart(*services->prefs);
  Replay recording{.madeBy = "sim", .scene = kMainScene, .seed = seed, .progress = services->prefs->values()};
  if (!LoadScene(world, kMainScene, "facet-replay", err)) return kExitFailed;
  AutoPlayer player(
      AutoPlayerOptions{.steer = true, .skill = options.skill, .ads = options.ads, .seed = seed});
  ReplayRecorder recorder;
  player.SetListener(recorder.Listener());
  const int code = PlayLevels(world, options, player, out, err);
  recording.sim = options;
  if (!SaveRecording(recording, recorder, world, file, "facet-replay", err)) return kExitFailed;
  return code;
}

int Record(char** argv) {
  const std::optional<long long> levels = Whole<long long>(argv[4], 1);
  const std::optional<std::uint64_t> seed = Whole<std::uint64_t>(argv[5], 0);
  const std::optional<Skill> skill = ParseSkill(argv[6]);
  if (!levels || !seed || !skill) {
    std::cerr << "usage: facet-replay --record FILE DATA_DIR LEVELS SEED careless|average|good\n";
    return kExitUsage;
  }
  content::SetShippedDataFolder(argv[3]);
  SimOptions options{.levels = *levels, .autoplay = true, .skill = *skill};
  return RecordLevels(argv[2], options, *seed, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  int code = kExitUsage;
  if (argc == 7 && std::string_view(argv[1]) == "--record") {
    code = Record(argv);
  } else if (argc == 3) {
    content::SetShippedDataFolder(argv[2]);
    code = PlayReplay(argv[1], false, std::cout, std::cerr);
  } else {
    std::cerr << "usage: facet-replay REPLAY DATA_DIR\n"
                 "       facet-replay --record FILE DATA_DIR LEVELS SEED careless|average|good\n";
  }
  std::cout << std::flush;
  return code;
}
