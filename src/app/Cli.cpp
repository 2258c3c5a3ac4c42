#include "app/Cli.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/PlayReplay.h"
#include "app/Replay.h"
#include "app/Scenes.h"
#include "app/Sim.h"
#include "app/StateHash.h"
#include "content/MainScene.h"
#include "content/Resources.h"
#include "course/AuthoringScene.h"
#include "course/LevelInitilazier.h"
#include "course/LevelSaver.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "level/LevelFile.h"
#include "platform/Log.h"
#include "platform/Records.h"
#include "platform/World.h"
#include "platform/services/Services.h"

namespace facet::app {
namespace {

constexpr std::string_view kUsage = R"(Usage: facet VERB [FLAGS]

Verbs:
  play                 open the game window (540x960 portrait; the mouse is the finger)
    --screenshot FILE  write the frame shown at --after as a PNG, then quit
    --after SECONDS    game time before the screenshot (default 0)
    --frames N         quit after N drawn frames (default: run until the window closes)
    --seed S           seed of the random source (default: a new one every run)
    --prefs FILE       keep progress in this SQLite file (default: progress.db in the data folder)
    --config FILE      take the remote configuration from this JSON document
    --scene NAME       the scene to load (MainScene, DemoScene or GfxShowcase; default MainScene)
    --record FILE      save the session as a replay for `facet sim --replay` (written on close)
    --autoplay         let the autoplayer play in the window (a demo, or screenshots mid-run)
  sim                  run the game headless in fixed 1/60 s frames; prints a JSON summary
    --frames N         frames to run (default 600)
    --seed S           seed of the random source (default 1)
    --prefs FILE       keep progress in this SQLite file (default: fresh progress in memory)
    --config FILE      take the remote configuration from this JSON document (key -> value)
    --levels N         levels to play, advancing as a player would, one JSON line per level;
                       --frames is then each level's budget (default 14400), after which the
                       level is given up
    --autoplay         steer by itself
    --skill NAME       how well it steers: careless, average or good (default good)
    --ads MODE         what advertisements do: finished, skipped, failed or unavailable
                       (default finished)
    --multiplier WHEN  on the win screen take the multiplied continue: always or never
                       (default never)
    --upgrades         buy the count and power upgrades on the start screen while coins suffice
    --record FILE      save the run as a replay: seed, remote values, starting progress, input
    --replay FILE      play a replay again and print what the recorded run printed; every other
                       setting comes from the file (only --stats goes with it)
    --report           the balance report: the level order's first pass and 30 more levels,
                       autoplayed at each skill from fresh progress, as a table
    --stats            with --levels: time, peak memory and memory after levels 10, 100 and 500,
                       to standard error at the end
    --scene NAME       the scene to load (MainScene, DemoScene or GfxShowcase; default MainScene)
  export-level SCENE.json [--data-dir DIR]
                       export an authoring scene as the level file DIR/LevelJsons/<scene name>.json
    --data-dir DIR     the folder holding LevelJsons (default: the shipped data/levels)
  check-level FILE...  check level files (a folder: every .json in it); prints "ok" or each fault
  --help               this text

Logs go to standard error; results of sim to standard output.
)";

// ---- Flags -------------------------------------------------------------------------------

// One flag of a verb. A flag with a value takes it as the next argument or after '='.
struct Flag {
  std::string_view name;                             // "--frames"
  std::string_view wants;                            // what a good value is, empty for a switch
  std::function<bool(std::string_view value)> take;  // false: the value is not what it wants
};

bool ParseWhole(std::string_view text, long long min, long long& out) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min) return false;
  out = v;
  return true;
}

bool ParseSeed(std::string_view text, std::uint64_t& out) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

// Floats through strtod: the web build's library has no floating-point from_chars.
bool ParseSeconds(std::string_view text, double& out) {
  std::string s(text);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !(v >= 0) || v > 1e9) return false;
  out = v;
  return true;
}

Flag Whole(std::string_view name, long long min, long long& field) {
  return {name, min == 0 ? "a whole number of 0 or more" : "a whole number of 1 or more",
          [min, &field](std::string_view v) { return ParseWhole(v, min, field); }};
}
Flag Text(std::string_view name, std::string_view wants, std::string& field) {
  return {name, wants, [&field](std::string_view v) {
            field = std::string(v);
            return !field.empty();
          }};
}
Flag Switch(std::string_view name, bool& field) {
  return {name, {}, [&field](std::string_view) {
            field = true;
            return true;
          }};
}

// Reads `args` against `flags`. On a fault, tells `err` what was wrong and returns false.
// Arguments that are not flags go to `positional` when the verb takes them.
bool ParseFlags(std::string_view verb, std::span<const std::string> args, std::span<const Flag> flags,
                std::ostream& err, std::vector<std::string>* positional = nullptr) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags) {
      if (f.name == name) flag = &f;
    }
    if (!flag && positional && !arg.starts_with("-")) {
      positional->push_back(std::string(arg));
      continue;
    }
    if (!flag) {
      err << "facet " << verb << ": unknown " << (arg.starts_with("-") ? "flag" : "argument") << " '" << arg
          << "'\n";
      return false;
    }
    if (flag->wants.empty()) {
      if (inlineValue) {
        err << "facet " << verb << ": " << name << " takes no value\n";
        return false;
      }
      flag->take({});
      continue;
    }
    std::string_view value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      err << "facet " << verb << ": " << name << " needs a value: " << flag->wants << "\n";
      return false;
    }
    if (!flag->take(value)) {
      err << "facet " << verb << ": " << name << " wants " << flag->wants << ", not '" << value << "'\n";
      return false;
    }
  }
  return true;
}

// ---- Shared set-up of play and sim ---------------------------------------------------------

struct RunOptions {
  std::optional<std::uint64_t> seed;  // none: the verb's default
  std::string prefs;
  std::string config;
  std::string scene = kMainScene;
};

std::vector<Flag> RunFlags(RunOptions& o) {
  return {{"--seed", "a whole number of 0 or more",
           [&o](std::string_view v) {
             std::uint64_t seed = 0;
             if (!ParseSeed(v, seed)) return false;
             o.seed = seed;
             return true;
           }},
          Text("--prefs", "a file name", o.prefs),
          Text("--config", "a file name", o.config),
          Text("--scene", "a scene name", o.scene)};
}

// Sim's services: all in memory, seeded; progress in a SQLite file when asked for.
std::unique_ptr<Services> HeadlessServices(const std::string& prefs, std::uint64_t seed) {
  auto services = std::make_unique<Services>(Services::ForTests(seed));
  if (!prefs.empty()) services->prefs = SqlitePrefs::Open(prefs);
  return services;
}

// Play's services: progress, the config cache and the analytics log in the data folder, unless
// told otherwise.
std::unique_ptr<Services> DesktopServices(const std::string& prefs, std::uint64_t seed) {
  auto services = std::make_unique<Services>(Services::ForDesktop({.seed = seed}));
  if (!prefs.empty()) services->prefs = SqlitePrefs::Open(prefs);
  services->random->Seed(seed);  // ForDesktop reads 0 as "from the clock"; a given seed is a seed
  return services;
}

bool ReadFile(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

// A --config document stands in for the remote one. It is not cached: a developer's override
// must not outlive the run. `text` gets the document taken, for a replay to carry.
bool UseConfigFile(Services& services, const std::string& config, std::ostream& err,
                   std::string* text = nullptr) {
  if (config.empty()) return true;
  services.remoteConfig = std::make_unique<RemoteConfig>();
  std::string document;
  if (ReadFile(config, document) && services.remoteConfig->LoadDocument(document, config)) {
    if (text) *text = std::move(document);
    return true;
  }
  if (document.empty()) log::Error("remote config: cannot read {}", config);
  err << "facet: cannot use the remote configuration in " << config << " (see the log above)\n";
  return false;
}

// The remote values in force as a replay keeps them: the document they were taken from.
Json RemoteDocument(const std::string& text) {
  std::optional<Json> doc = text.empty() ? std::nullopt : ParseJson(text);
  return doc && doc->is_object() ? *doc : Json::object();
}

// The flags given on a command line, by name.
std::vector<std::string> GivenFlags(std::span<const std::string> args) {
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a.starts_with("--")) names.push_back(a.substr(0, a.find('=')));
  }
  return names;
}

// Ends a recording with the world's final frame and state and the input heard, and writes it.
bool SaveRecording(Replay& recording, const ReplayRecorder& recorder, const World& world,
                   const std::string& file, std::string_view verb, std::ostream& err) {
  recording.frames = world.time().frame;
  recording.endHash = StateHash(world);
  recording.input = recorder.frames();
  std::string error;
  if (SaveReplay(recording, file, &error)) return true;
  err << "facet " << verb << ": --record: " << error << "\n";
  return false;
}

// ---- Verbs -------------------------------------------------------------------------------

int Sim(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  RunOptions run;
  long long frames = -1, levels = 0;  // -1: the mode's own default
  SimOptions options;
  std::string record, replay;
  bool report = false;
  std::vector<Flag> flags = RunFlags(run);
  flags.push_back(Whole("--frames", 0, frames));
  flags.push_back(Whole("--levels", 1, levels));
  flags.push_back(Switch("--autoplay", options.autoplay));
  flags.push_back({"--skill", "careless, average or good", [&](std::string_view v) {
                     auto skill = ParseSkill(v);
                     if (skill) options.skill = *skill;
                     return skill.has_value();
                   }});
  flags.push_back({"--ads", "finished, skipped, failed or unavailable", [&](std::string_view v) {
                     auto mode = ParseAdMode(v);
                     if (mode) options.ads = *mode;
                     return mode.has_value();
                   }});
  flags.push_back({"--multiplier", "always or never", [&](std::string_view v) {
                     auto mode = ParseMultiplierMode(v);
                     if (mode) options.multiplier = *mode;
                     return mode.has_value();
                   }});
  flags.push_back(Switch("--upgrades", options.upgrades));
  flags.push_back(Text("--record", "a file name", record));
  flags.push_back(Text("--replay", "a file name", replay));
  flags.push_back(Switch("--report", report));
  flags.push_back(Switch("--stats", options.stats));
  if (!ParseFlags("sim", args, flags, err)) {
    err << "\n" << kUsage;
    return kExitUsage;
  }
  // Flags that mean nothing together.
  auto refuse = [&](std::string_view mode, std::initializer_list<std::string_view> allowed) {
    for (const std::string& given : GivenFlags(args)) {
      if (given == mode || std::find(allowed.begin(), allowed.end(), given) != allowed.end()) continue;
      err << "facet sim: " << mode << " does not go with " << given << "\n";
      return true;
    }
    return false;
  };
  if (!replay.empty()) {
    if (refuse("--replay", {"--stats"})) return kExitUsage;
    return PlayReplay(replay, options.stats, out, err);
  }
  if (report) {
    if (refuse("--report",
               {"--seed", "--config", "--frames", "--autoplay", "--ads", "--multiplier", "--upgrades"})) {
      return kExitUsage;
    }
    ReportOptions ro{.seed = run.seed.value_or(1),
                     .ads = options.ads,
                     .multiplier = options.multiplier,
                     .upgrades = options.upgrades};
    if (frames >= 0) ro.framesPerLevel = frames;
    if (!run.config.empty() && !ReadFile(run.config, ro.config)) {
      err << "facet sim: cannot read " << run.config << "\n";
      return kExitFailed;
    }
    return BalanceReport(ro, out, err);
  }

  std::uint64_t seed = run.seed.value_or(1);
  auto services = HeadlessServices(run.prefs, seed);
  std::string configText;
  if (!UseConfigFile(*services, run.config, err, &configText)) return kExitFailed;
  ApplyAdMode(*services->ads, options.ads);
  World world(services.get());
  // The game flow controller writes the start value of "Level" when it exists; until then, here.
  keys::Level.GetOrStart(*services->prefs);
  app::Replay recording{.madeBy = "sim",
                        .scene = run.scene,
                        .seed = seed,
                        .remoteConfig = RemoteDocument(configText),
                        .progress = services->prefs->values()};
  if (!LoadScene(world, run.scene, "sim", err)) return kExitUsage;
  ReplayRecorder recorder;
  int code = kExitOk;
  if (levels > 0) {
    options.levels = levels;
    if (frames >= 0) options.framesPerLevel = frames;
    AutoPlayer player(AutoPlayerOptions{.steer = options.autoplay,
                                        .skill = options.skill,
                                        .ads = options.ads,
                                        .multiplier = options.multiplier,
                                        .upgrades = options.upgrades,
                                        .seed = seed});
    if (!record.empty()) player.SetListener(recorder.Listener());
    code = PlayLevels(world, options, player, out, err);
  } else {
    options.levels = 0;
    world.StepFrames(static_cast<int>(frames < 0 ? 600 : frames));
    nlohmann::ordered_json summary;
    summary["scene"] = world.sceneName();
    summary["seed"] = seed;
    summary["frames"] = world.time().frame;
    summary["objects"] = world.objectCount();
    summary["hash"] = StateHash(world);
    out << summary.dump() << "\n" << std::flush;
  }
  if (!record.empty()) {
    recording.sim = options;
    if (!SaveRecording(recording, recorder, world, record, "sim", err)) return kExitFailed;
  }
  return code;
}

int Play(std::span<const std::string> args, std::ostream& err, PlayBackend backend) {
  RunOptions run;
  window::WindowOptions window;
  long long frames = 0;
  std::string record;
  std::vector<Flag> flags = RunFlags(run);
  flags.push_back(Text("--screenshot", "a file name", window.screenshotPath));
  flags.push_back({"--after", "seconds of 0 or more",
                   [&](std::string_view v) { return ParseSeconds(v, window.screenshotAfter); }});
  flags.push_back(Whole("--frames", 1, frames));
  flags.push_back(Text("--record", "a file name", record));
  bool autoplay = false;
  flags.push_back(Switch("--autoplay", autoplay));
  if (!ParseFlags("play", args, flags, err)) {
    err << "\n" << kUsage;
    return kExitUsage;
  }
  window.maxFrames = static_cast<long>(frames);
  if (!backend) {
    err << "facet play: this build has no window; try facet sim\n";
    return kExitFailed;
  }

  std::uint64_t seed = run.seed ? *run.seed : std::random_device{}();
  auto services = DesktopServices(run.prefs, seed);
  std::string configText;
  if (!UseConfigFile(*services, run.config, err, &configText)) return kExitFailed;
  if (run.config.empty() && services->remoteConfig->size() > 0) {
    ReadFile(services->remoteConfig->cacheFile(), configText);  // the cached copy is what is in force
  }
  World world(services.get());
  app::Replay recording{.madeBy = "play",
                        .scene = run.scene,
                        .seed = seed,
                        .reseed = true,
                        .remoteConfig = RemoteDocument(configText),
                        .progress = services->prefs->values()};
  if (!LoadScene(world, run.scene, "play", err)) return kExitUsage;
  log::Info("play: scene {}, seed {}", run.scene, seed);
  ReplayRecorder recorder;
  if (!record.empty()) window.onInput = recorder.Listener();
  // The autoplayer plays in the window as in the sim, a new level each time the flow controller
  // is a new one; patient with advertisements.
  AutoPlayer player(AutoPlayerOptions{});
  if (autoplay) {
    ApplyAdMode(*services->ads, AdMode::Finished);
    if (!record.empty()) player.SetListener(recorder.Listener());
    window.beforeStep = [&player, level = static_cast<const GameManager*>(nullptr)](World& w) mutable {
      if (GameManager::instance != level) {
        level = GameManager::instance;
        player.NewLevel();
      }
      player.BeforeFrame(w);
    };
  }
  const int code = backend(world, window);
  if (!record.empty()) {
    if (!SaveRecording(recording, recorder, world, record, "play", err)) return kExitFailed;
    log::Info("play: {} frames recorded in {} (end state {})", recording.frames, record, recording.endHash);
  }
  return code;
}

// facet export-level SCENE.json [--data-dir DIR]: loads the authoring scene into a world of its
// own and exports it. Every failure is a message and exit code 1, and no file.
int ExportLevel(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  std::string dataDir;
  std::vector<std::string> scenes;
  const Flag flags[] = {Text("--data-dir", "a folder", dataDir)};
  if (!ParseFlags("export-level", args, flags, err, &scenes)) return kExitUsage;
  if (scenes.size() != 1) {
    err << "facet export-level: give one authoring scene file\n";
    return kExitUsage;
  }
  const std::filesystem::path sceneFile = scenes.front();
  std::string text;
  if (!ReadFile(sceneFile, text)) {
    err << "facet export-level: cannot read " << sceneFile.string() << "\n";
    return kExitFailed;
  }
  World world;
  std::string error;
  if (!level::LoadAuthoringScene(world, text, sceneFile.stem().string(), &error)) {
    err << "facet export-level: " << sceneFile.string() << ": " << error << "\n";
    return kExitFailed;
  }
  const std::filesystem::path folder =
      dataDir.empty() ? content::ShippedDataFolder() / "levels" : std::filesystem::path(dataDir);
  auto written = LevelSaver::SaveLevel(world, folder, &error);
  if (!written) {
    err << "facet export-level: " << sceneFile.string() << ": " << error << "; no file written\n";
    return kExitFailed;
  }
  out << written->string() << "\n";
  return kExitOk;
}

// facet check-level FILE...: "FILE: ok", or one line per fault; exit code 1 on any fault.
int CheckLevel(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> names;
  if (!ParseFlags("check-level", args, {}, err, &names)) return kExitUsage;
  if (names.empty()) {
    err << "facet check-level: give one or more level files\n";
    return kExitUsage;
  }
  std::vector<std::filesystem::path> files;
  for (const std::string& name : names) {
    std::error_code ec;
    if (!std::filesystem::is_directory(name, ec)) {
      files.emplace_back(name);
      continue;
    }
    std::vector<std::filesystem::path> inside;
    for (const auto& entry : std::filesystem::directory_iterator(name, ec)) {
      if (entry.path().extension() == ".json") inside.push_back(entry.path());
    }
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
  }
  bool anyFault = false;
  for (const std::filesystem::path& file : files) {
    std::string text;
    if (!ReadFile(file, text)) {
      out << file.string() << ": cannot read\n";
      anyFault = true;
      continue;
    }
    std::vector<level::LevelFault> faults = level::CheckLevelFile(text);
    if (faults.empty()) out << file.string() << ": ok\n";
    for (const level::LevelFault& fault : faults) out << file.string() << ": " << fault.Text() << "\n";
    anyFault = anyFault || !faults.empty();
  }
  return anyFault ? kExitFailed : kExitOk;
}

}  // namespace

std::string Usage() { return std::string(kUsage); }

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, PlayBackend play) {
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string& verb = args[0];
  std::span<const std::string> rest(args.begin() + 1, args.end());
  for (const std::string& a : rest) {
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return kExitOk;
    }
  }
  if (verb == "--help" || verb == "-h" || verb == "help") {
    out << kUsage;
    return kExitOk;
  }
  if (verb == "sim") return Sim(rest, out, err);
  if (verb == "play") return Play(rest, err, play);
  if (verb == "export-level") return ExportLevel(rest, out, err);
  if (verb == "check-level") return CheckLevel(rest, out, err);
  err << "facet: unknown verb '" << verb << "'\n\n" << kUsage;
  return kExitUsage;
}

}  // namespace facet::app
