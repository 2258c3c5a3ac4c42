#include "app/Cli.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <string_view>

#include "app/AutoPlayer.h"
#include "app/JourneyCheck.h"
#include "app/LevelCheck.h"
#include "app/Live.h"
#include "app/PlayReplay.h"
#include "app/Replay.h"
#include "app/RunSetup.h"
#include "app/Scenes.h"
#include "app/Shots.h"
#include "app/Sim.h"
#include "app/SimModes.h"
#include "content/Resources.h"
#include "course/AuthoringScene.h"
#include "course/LevelSaver.h"
#include "flow/GameManager.h"
#include "flow/Settings.h"
#include "level/CourseFixtures.h"
#include "level/Keys.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/HttpGet.h"
#include "platform/services/RemoteConfig.h"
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
    --remote URL       fetch the remote configuration from here, in the background; the next
                       level built takes it (default: "remote" of data/live.json; none if empty)
    --analytics URL    send analytics events to this collector (default: "analytics" of
                       data/live.json; none if empty: they go to analytics.jsonl)
    --ca-file FILE     trust the certificate authority in this PEM file too (a test server's)
    --scene NAME       the scene to load (MainScene, DemoScene or GfxShowcase; default MainScene)
    --record FILE      save the session as a replay for `facet sim --replay` (written on close)
    --autoplay         let the autoplayer play in the window (a demo, or screenshots mid-run)
    --shots DIR        autoplay one level and write a picture of each of its moments (start,
                       gates, a gate opening, arena, barrels, final collectables, win, offer)
                       into DIR, and all of them on one sheet, DIR/sheet.png; then quit
  sim                  run the game headless in fixed 1/60 s frames; prints a JSON summary
    --frames N         frames to run (default 600)
    --seed S           seed of the random source (default 1)
    --prefs FILE       keep progress in this SQLite file (default: fresh progress in memory)
    --config FILE      take the remote configuration from this JSON document (key -> value)
    --remote URL       fetch the remote configuration from here before the first level (also
                       with --report); the default and --ca-file are play's
    --analytics URL    queue the run's events and send them to this collector before exiting
                       (at most 5 s); never from data/live.json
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
    --offers POLICY    answer every offer, pop-up and side button, and the hand offer: take,
                       decline or random (default: leave them be)
    --fail-every K     give up every K-th level through the heads-up "Quit", then leave the fail
                       screen as a player would
    --check            the journey check: invariants over the whole session; the first breach is
                       one line on standard error and the exit code 1
    --check-without NAMES
                       leave these invariants (comma-separated) out of --check: coin-balance,
                       payout-once, level-advance, drum-models, grant-looks, gain-labels, way-forward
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
                       and its obstacles, zones and hole grids as <scene name>.fixtures.json beside it
    --data-dir DIR     the folder holding LevelJsons (default: the shipped data/levels)
  check-level FILE...  check level files (a folder: every .json in it) with the fixtures file
                       beside each; prints "ok" or each fault, and warnings of layouts that do
                       not play (a gate in a no-press area, overlapping fixtures, ...)
    --strict           warnings count as faults
  remote-keys          the keys a remote document may tune, each with the type it takes
  --verbose            (any verb) also log the game's diagnostic lines, not only warnings and
                       errors; FACET_VERBOSE=1 in the environment does the same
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

// ---- Flags of play and sim, and play's services ------------------------------------------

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
          {"--remote", "an https:// address (http:// only on this machine)",
           [&o](std::string_view v) {
             o.remote = v;
             return RefusedAddress(v).empty();
           }},
          {"--analytics", "an https:// address (http:// only on this machine)",
           [&o](std::string_view v) {
             o.analytics = v;
             return RefusedAddress(v).empty();
           }},
          Text("--ca-file", "a file name", o.caFile),
          Text("--scene", "a scene name", o.scene)};
}

// The remote address when no flag gave one: data/live.json's. A --config document stands in for
// the remote one, so none is fetched beside it. False (and a message) for both flags at once.
bool TakeLiveAddress(RunOptions& o, std::string_view verb, std::ostream& err) {
  if (!o.remote.empty() && !o.config.empty()) {
    err << "facet " << verb << ": --remote does not go with --config\n";
    return false;
  }
  // The sim's events are made up: they go to a collector only when its flag names one.
  const bool play = verb == "play";
  if ((o.remote.empty() && o.config.empty()) || (play && o.analytics.empty())) {
    const LiveAddresses live = ReadLiveAddresses(content::ShippedDataFolder() / "live.json");
    if (o.remote.empty() && o.config.empty()) o.remote = live.remote;
    if (play && o.analytics.empty()) o.analytics = live.analytics;
  }
  return true;
}

// Play's services: progress, the config cache and the analytics log in the data folder, unless
// told otherwise.
// With a remote address in `live`, a fresh document is fetched in the background.
std::unique_ptr<Services> DesktopServices(const std::string& prefs, std::uint64_t seed,
                                          const RunOptions& live) {
  auto services = std::make_unique<Services>(Services::ForDesktop({.remoteConfigAddress = live.remote,
                                                                   .analyticsAddress = live.analytics,
                                                                   .caFile = live.caFile,
                                                                   .seed = seed}));
  if (!prefs.empty()) services->prefs = SqlitePrefs::Open(prefs);
  // Before the first event: no event is kept or sent without the player's consent.
  services->analytics->SetEnabled(settings::AnalyticsConsent(*services->prefs));
  services->random->Seed(seed);  // ForDesktop reads 0 as "from the clock"; a given seed is a seed
  return services;
}

// The flags given on a command line, by name.
std::vector<std::string> GivenFlags(std::span<const std::string> args) {
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a.starts_with("--")) names.push_back(a.substr(0, a.find('=')));
  }
  return names;
}

// ---- Sim's flags ----------------------------------------------------------------------

// --check-without's names, comma-separated, into `names`; false for an unknown one or none.
bool TakeInvariantNames(std::string_view list, std::set<std::string, std::less<>>& names) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (std::find(std::begin(kInvariants), std::end(kInvariants), name) == std::end(kInvariants))
      return false;
    names.emplace(name);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return !names.empty();
}

// A flag whose value one of the sim's Parse functions reads into `field`.
template <typename T, typename Parse>
Flag Choice(std::string_view name, std::string_view wants, T& field, Parse parse) {
  return {name, wants, [&field, parse](std::string_view v) {
            auto parsed = parse(v);
            if (parsed) field = *parsed;
            return parsed.has_value();
          }};
}

// The flags of sim; `levels` and `failEvery` are read whole, and go into the options after.
std::vector<Flag> SimFlags(SimRequest& r, long long& levels, long long& failEvery) {
  SimOptions& o = r.options;
  std::vector<Flag> flags = RunFlags(r.run);
  flags.push_back(Whole("--frames", 0, r.frames));
  flags.push_back(Whole("--levels", 1, levels));
  flags.push_back(Switch("--autoplay", o.autoplay));
  flags.push_back(Choice("--skill", "careless, average or good", o.skill, ParseSkill));
  flags.push_back(Choice("--ads", "finished, skipped, failed or unavailable", o.ads, ParseAdMode));
  flags.push_back(Choice("--multiplier", "always or never", o.multiplier, ParseMultiplierMode));
  flags.push_back(Switch("--upgrades", o.upgrades));
  flags.push_back({"--offers", "take, decline or random", [&o](std::string_view v) {
                     auto policy = ParseOfferPolicy(v);
                     if (policy) o.offers = *policy;
                     return policy.has_value() && *policy != OfferPolicy::Ignore;
                   }});
  flags.push_back(Whole("--fail-every", 1, failEvery));
  flags.push_back(Switch("--check", o.check));
  flags.push_back({"--check-without", "invariant names, comma-separated",
                   [&o](std::string_view v) { return TakeInvariantNames(v, o.checkWithout); }});
  flags.push_back(Text("--record", "a file name", r.record));
  flags.push_back(Text("--replay", "a file name", r.replay));
  flags.push_back(Switch("--report", r.report));
  flags.push_back(Switch("--stats", o.stats));
  return flags;
}

// A flag given beside `mode` that is not one of `allowed`: named to `err`, and true.
bool RefusedBeside(std::span<const std::string> args, std::string_view mode,
                   std::initializer_list<std::string_view> allowed, std::ostream& err) {
  for (const std::string& given : GivenFlags(args)) {
    if (given == mode || std::find(allowed.begin(), allowed.end(), given) != allowed.end()) continue;
    err << "facet sim: " << mode << " does not go with " << given << "\n";
    return true;
  }
  return false;
}

// Reads sim's command line into `r`; false, and why to `err`, for a fault or flags that mean
// nothing together.
bool ParseSim(std::span<const std::string> args, SimRequest& r, std::ostream& err) {
  long long levels = 0, failEvery = 0;
  if (!ParseFlags("sim", args, SimFlags(r, levels, failEvery), err)) {
    err << "\n" << kUsage;
    return false;
  }
  if (!TakeLiveAddress(r.run, "sim", err)) return false;
  if (!r.replay.empty()) return !RefusedBeside(args, "--replay", {"--stats"}, err);
  if (r.report) {
    return !RefusedBeside(args, "--report",
                          {"--seed", "--config", "--remote", "--ca-file", "--frames", "--autoplay", "--ads",
                           "--multiplier", "--upgrades"},
                          err);
  }
  r.options.levels = levels;
  if (levels > 0 && r.frames >= 0) r.options.framesPerLevel = r.frames;
  r.options.failEvery = static_cast<int>(std::min<long long>(failEvery, std::numeric_limits<int>::max()));
  return true;
}

// ---- Verbs -------------------------------------------------------------------------------

// facet remote-keys: the keys a remote document may tune, with the type each takes.
int RemoteKeys(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "facet remote-keys: takes no arguments\n";
    return kExitUsage;
  }
  for (const RemoteKey& key : keys::KnownRemoteKeys()) {
    const char* type = key.kind == RemoteKey::Kind::Int     ? "a whole number"
                       : key.kind == RemoteKey::Kind::Float ? "a number"
                                                            : "a record: an object, or a text holding one";
    out << key.name << "  " << type << "\n";
  }
  return kExitOk;
}

int Sim(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  SimRequest request;
  if (!ParseSim(args, request, err)) return kExitUsage;
  if (!request.replay.empty()) return PlayReplay(request.replay, request.options.stats, out, err);
  if (request.report) return SimReport(request, out, err);
  if (request.options.levels > 0) return SimLevels(request, out, err);
  return SimFrames(request, out, err);
}

// What play's command line asks for.
struct PlayRequest {
  RunOptions run;
  window::WindowOptions window;
  std::string record;    // the replay file to write on close; empty: none
  std::string shotsDir;  // the folder of the moments' pictures; empty: none
  bool autoplay = false;
};

// Reads play's command line into `r`; false, and why to `err`, for a fault or flags that mean
// nothing together.
bool ParsePlay(std::span<const std::string> args, PlayRequest& r, std::ostream& err) {
  long long frames = 0;
  std::vector<Flag> flags = RunFlags(r.run);
  flags.push_back(Text("--screenshot", "a file name", r.window.screenshotPath));
  flags.push_back({"--after", "seconds of 0 or more",
                   [&r](std::string_view v) { return ParseSeconds(v, r.window.screenshotAfter); }});
  flags.push_back(Whole("--frames", 1, frames));
  flags.push_back(Text("--record", "a file name", r.record));
  flags.push_back(Switch("--autoplay", r.autoplay));
  flags.push_back(Text("--shots", "a folder", r.shotsDir));
  if (!ParseFlags("play", args, flags, err)) {
    err << "\n" << kUsage;
    return false;
  }
  if (!TakeLiveAddress(r.run, "play", err)) return false;
  if (!r.shotsDir.empty() && (!r.window.screenshotPath.empty() || !r.record.empty())) {
    // Its own taps (declining an offer already pictured) are not the autoplayer's to record.
    err << "facet play: --shots does not go with " << (r.record.empty() ? "--screenshot" : "--record")
        << "\n";
    return false;
  }
  r.window.maxFrames = static_cast<long>(frames);
  return true;
}

// The shipped desktop services for play, with the remote document in force and its text in
// `configText`; null after a fault, told to `err`. A recorded session fetches before its first
// level, as the sim does, so the replay carries the one document it ran with; otherwise the
// fetch runs beside the game.
std::unique_ptr<Services> PlayServices(const PlayRequest& r, std::uint64_t seed, std::string& configText,
                                       std::ostream& err) {
  RunOptions live = r.run;
  if (!r.record.empty()) live.remote.clear();
  auto services = DesktopServices(r.run.prefs, seed, live);
  if (!UseConfigFile(*services, r.run.config, err, &configText)) return nullptr;
  if (!r.record.empty() && !r.run.remote.empty()) {
    services->remoteConfig->Refresh(r.run.remote, RemoteHttp(r.run));
  }
  if (r.run.config.empty() && services->remoteConfig->size() > 0) {
    // The cached copy is what is in force.
    if (auto cached = ReadWholeFile(services->remoteConfig->cacheFile())) configText = std::move(*cached);
  }
  return services;
}

// The autoplayer plays in the window as in the sim, a new level each time the flow controller is
// a new one; patient with advertisements. While pictures are taken, a screen stays up for its
// picture.
void LetAutoplayerPlay(window::WindowOptions& window, AutoPlayer& player, ShotWatch& shots, bool taking,
                       AdService& ads) {
  ApplyAdMode(ads, AdMode::Finished);
  window.beforeStep = [&player, &shots, taking,
                       level = static_cast<const GameManager*>(nullptr)](World& w) mutable {
    if (GameManager::instance != level) {
      level = GameManager::instance;
      player.NewLevel();
    }
    if (taking && shots.BeforeStep(w)) return;
    player.BeforeFrame(w);
  };
}

// Writes each moment's picture into `dir` as it comes, and quits once all came or the level
// ended; stale pictures of an earlier run are removed first.
void TakeShots(window::WindowOptions& window, ShotWatch& shots, const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (std::size_t i = 0; i < kShotMoments.size(); ++i) std::filesystem::remove(ShotFile(dir, i), ec);
  window.afterDraw = [&shots, &dir](World& w) {
    window::FrameShots frame;
    for (std::size_t i : shots.AfterDraw(w)) frame.files.push_back(ShotFile(dir, i).string());
    frame.quit = shots.AllTaken() || shots.LevelOver();
    return frame;
  };
}

// After the window closed: the contact sheet, and a fault when a moment never came.
int FinishShots(const ShotWatch& shots, const std::string& dir, std::ostream& err) {
  const std::filesystem::path sheet = std::filesystem::path(dir) / "sheet.png";
  if (!WriteContactSheet(dir, sheet)) return kExitFailed;
  std::string missing;
  for (std::size_t i = 0; i < kShotMoments.size(); ++i) {
    if (!shots.Taken(i)) missing += std::string(missing.empty() ? "" : ", ") + kShotMoments[i].name;
  }
  if (!missing.empty()) {
    err << "facet play: --shots: the run ended before these moments came: " << missing << "\n";
    return kExitFailed;
  }
  log::Info("play: the pictures and the sheet are in {}", dir);
  return kExitOk;
}

int Play(std::span<const std::string> args, std::ostream& err, PlayBackend backend) {
  PlayRequest r;
  if (!ParsePlay(args, r, err)) return kExitUsage;
  if (!backend) {
    err << "facet play: this build has no window; try facet sim\n";
    return kExitFailed;
  }
  const std::uint64_t seed = r.run.seed ? *r.run.seed : std::random_device{}();
  std::string configText;
  auto services = PlayServices(r, seed, configText, err);
  if (!services) return kExitFailed;
  World world(services.get());
  app::Replay recording{.madeBy = "play",
                        .scene = r.run.scene,
                        .seed = seed,
                        .reseed = true,
                        .remoteConfig = RemoteDocument(configText),
                        .progress = services->prefs->values()};
  if (!LoadScene(world, r.run.scene, "play", err)) return kExitUsage;
  log::Info("play: scene {}, seed {}", r.run.scene, seed);

  ReplayRecorder recorder;
  AutoPlayer player(AutoPlayerOptions{});
  ShotWatch shots;
  if (!r.record.empty()) r.window.onInput = recorder.Listener();
  if (r.autoplay || !r.shotsDir.empty()) {
    if (!r.record.empty()) player.SetListener(recorder.Listener());
    LetAutoplayerPlay(r.window, player, shots, !r.shotsDir.empty(), *services->ads);
  }
  if (!r.shotsDir.empty()) TakeShots(r.window, shots, r.shotsDir);

  const int code = backend(world, r.window);
  if (!r.record.empty()) {
    if (!SaveRecording(recording, recorder, world, r.record, "play", err)) return kExitFailed;
    log::Info("play: {} frames recorded in {} (end state {})", recording.frames, r.record, recording.endHash);
  }
  if (!r.shotsDir.empty() && code == kExitOk) return FinishShots(shots, r.shotsDir, err);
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
  const std::optional<std::string> text = ReadWholeFile(sceneFile);
  if (!text) {
    err << "facet export-level: cannot read " << sceneFile.string() << "\n";
    return kExitFailed;
  }
  World world;
  std::string error;
  if (!level::LoadAuthoringScene(world, *text, sceneFile.stem().string(), &error)) {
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

// facet check-level [--strict] FILE...: "FILE: ok", or one line per fault and per layout
// warning; exit code 1 on any fault, and with --strict on any warning too.
int CheckLevel(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> names;
  bool strict = false;
  const Flag flags[] = {Switch("--strict", strict)};
  if (!ParseFlags("check-level", args, flags, err, &names)) return kExitUsage;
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
      // A level's fixtures file is checked with its level.
      const std::string file = entry.path().filename().string();
      if (entry.path().extension() == ".json" && !level::IsFixturesFileName(file))
        inside.push_back(entry.path());
    }
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
  }
  bool anyFault = false;
  for (const std::filesystem::path& file : files) {
    const LevelCheckCount count = CheckLevelAndFixtures(file, out);
    anyFault = anyFault || count.faults > 0 || (strict && count.warnings > 0);
  }
  return anyFault ? kExitFailed : kExitOk;
}

}  // namespace

std::string Usage() { return std::string(kUsage); }

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, PlayBackend play) {
  // --verbose, before or after the verb, shows the diagnostic lines for this run only: the level
  // is put back at the end.
  std::vector<std::string> words;
  bool verbose = false;
  for (const std::string& a : args) {
    if (a == "--verbose") {
      verbose = true;
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  struct LevelScope {
    LogLevel previous;
    ~LevelScope() { log::SetLevel(previous); }
  } scope{verbose ? log::SetLevel(LogLevel::Info) : log::Level()};
  const std::string& verb = words[0];
  std::span<const std::string> rest(words.begin() + 1, words.end());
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
  if (verb == "remote-keys") return RemoteKeys(rest, out, err);
  err << "facet: unknown verb '" << verb << "'\n\n" << kUsage;
  return kExitUsage;
}

}  // namespace facet::app
