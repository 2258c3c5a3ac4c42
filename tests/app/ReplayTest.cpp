// Replays: a recorded run played again gives the same lines, from the progress and the remote
// values it started with, whatever the store holds by then; a damaged file is a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Replay.h"
#include "level/Keys.h"
#include "platform/DataPaths.h"
#include "platform/World.h"
#include "platform/gfx/FrameBuilder.h"
#include "platform/services/SqlitePrefs.h"
#include "platform/window/FixedStep.h"
#include "platform/window/InputFeed.h"
#include "support/CliRun.h"
#include "support/ServicesTestSupport.h"

namespace facet::app {
namespace {

using Result = test::CliResult;
using test::Facet;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReplayTest, ATwoLevelAutoplayReplaysLineForLineFromItsStartingProgress) {
  test::TempDir dir;
  const std::string prefs = (dir / "progress.db").string();
  const std::string config = (dir / "config.json").string();
  const std::string replay = (dir / "run.json").string();
  {
    // Progress a player already has: a later level number (on the order's first, shortest files),
    // coins and a power upgrade.
    auto store = SqlitePrefs::Open(prefs);
    keys::Level.Set(*store, 3);
    keys::LevelPref.Set(*store, 0);
    keys::Coin.Set(*store, 250);
    keys::Power.Set(*store, 1.2f);
  }
  std::ofstream(config) << R"({"LevelFunnel": {"levelFunnel": [0, 1, 2, 3]}, "InterFirstLevel": 9})";

  // A budget that fits the two levels: the changed run below is given up by then.
  Result recorded = Facet({"sim", "--levels", "2", "--frames", "2600", "--autoplay", "--seed", "7", "--prefs",
                           prefs, "--config", config, "--record", replay});
  ASSERT_EQ(recorded.code, kExitOk) << recorded.err;
  ASSERT_EQ(std::count(recorded.out.begin(), recorded.out.end(), '\n'), 2) << recorded.out;
  EXPECT_NE(recorded.out.find("\"level\":3"), std::string::npos) << recorded.out;

  // The store has moved on by two levels; the replay starts where the recording did.
  Result replayed = Facet({"sim", "--replay", replay});
  EXPECT_EQ(replayed.code, kExitOk) << replayed.err;
  EXPECT_EQ(replayed.out, recorded.out);

  // Another finger gives another run, and the replay says so.
  std::string text = Read(replay);
  const std::string firstTap = "{\"frame\":0,\"samples\":[[\"down\"";
  auto at = text.find(firstTap);
  ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
  text.replace(at + firstTap.size() - 6, 6, "\"move\"");  // the start tap becomes a hover
  std::ofstream(replay, std::ios::trunc) << text;
  Result changed = Facet({"sim", "--replay", replay});
  EXPECT_EQ(changed.code, kExitFailed);
  EXPECT_NE(changed.err.find("went another way"), std::string::npos) << changed.err;
}

TEST(ReplayTest, AWindowSessionReplaysHeadlessToTheSameState) {
  test::TempDir dir;
  struct UseFolder {
    explicit UseFolder(const std::filesystem::path& p) { SetDataFolder(p); }
    ~UseFolder() { SetDataFolder({}); }
  } folder(dir.path());
  const std::string replay = (dir / "play.json").string();
  // A window that is not the default size, a start tap, a drag and a developer key, over frames
  // of the window's own fixed steps (several samples may wait for one step).
  static std::string endHash;
  auto window = [](World& world, const window::WindowOptions& options) {
    window::InputFeed feed(world, options.onInput);
    feed.ScreenSize(600, 1000);
    world.StepFrames(20);
    feed.Down({300, 500});
    feed.Up({300, 500});
    world.StepFrames(3);
    feed.Down({300, 300});
    for (int i = 0; i < 90; ++i) {
      feed.Move({300.0f + static_cast<float>(i) * 1.5f, 300});
      world.Step();
    }
    feed.KeyDown(Key::D);
    feed.Up({435, 300});
    world.StepFrames(200);
    endHash = StateHash(world);
    return 0;
  };
  Result played = Facet({"play", "--scene", "MainScene", "--seed", "11", "--record", replay}, window);
  ASSERT_EQ(played.code, kExitOk) << played.err;

  Result replayed = Facet({"sim", "--replay", replay});
  EXPECT_EQ(replayed.code, kExitOk) << replayed.err;
  EXPECT_NE(replayed.out.find("\"hash\":\"" + endHash + "\""), std::string::npos) << replayed.out;
  EXPECT_NE(replayed.out.find("\"frames\":313"), std::string::npos) << replayed.out;
}

// The window draws between fixed steps; that is the renderer's business. An autoplayed run
// stepped by a 60, 120 or 144 Hz display, drawn between the steps at every frame, ends in the
// state it ends in undrawn.
TEST(ReplayTest, DrawingBetweenStepsAtAnyRefreshRateLeavesTheRunAsItWas) {
  static double hz = 0;  // 0: stepped and never drawn
  static std::string hash;
  auto window = [](World& world, const window::WindowOptions& options) {
    constexpr std::uint64_t kFrames = 400;
    window::FixedStepClock clock(world.time().fixedDelta);
    gfx::FrameBuilder builder;
    gfx::FrameData frame;
    while (world.time().frame < kFrames) {
      int steps = hz > 0 ? clock.Advance(1 / hz) : 1;
      for (; steps > 0 && world.time().frame < kFrames; --steps) {
        options.beforeStep(world);
        world.Step();
      }
      if (hz > 0)
        builder.Build(world, 540, 960, nullptr, frame, static_cast<float>(clock.pending() / clock.step()));
    }
    hash = StateHash(world);
    return 0;
  };
  auto run = [&](double rate) {
    test::TempDir dir;
    SetDataFolder(dir.path());
    hz = rate;
    const Result played = Facet({"play", "--autoplay", "--seed", "5"}, window);
    SetDataFolder({});
    EXPECT_EQ(played.code, kExitOk) << played.err;
    return hash;
  };
  const std::string undrawn = run(0);
  for (double rate : {60.0, 120.0, 144.0}) EXPECT_EQ(run(rate), undrawn) << rate << " Hz";
}

TEST(ReplayTest, TheFileKeepsEveryKindOfSampleAndValueExactly) {
  Replay r;
  r.madeBy = "sim";
  r.scene = "MainScene";
  r.seed = 18446744073709551615ull;
  r.remoteConfig = *ParseJson(R"({"A": 0.4, "B": "12", "C": {"x": [1, 2.5]}})");
  r.progress = {{"Coin", 7}, {"Power", 1.0f}, {"Tiny", 1e-7f}};
  r.sim.levels = 3;
  r.sim.ads = AdMode::Skipped;
  r.sim.multiplier = MultiplierMode::Always;
  r.sim.skill = kCareless;
  r.frames = 100;
  r.endHash = "0123456789abcdef";
  using K = window::InputSample::Kind;
  r.input = {{0, {{K::Screen, {540, 960}}, {K::Down, {0.1f, 1.0f / 3.0f}}}},
             {5, {{K::Move, {-2.5f, 1e6f}}, {K::Key, {}, Key::Escape}, {K::Up, {3, 4}}}}};

  std::string error;
  std::optional<Replay> back = ParseReplay(ReplayText(r), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->input, r.input);
  EXPECT_EQ(back->progress, r.progress);  // a float 1.0 stays a float, an int stays an int
  EXPECT_EQ(DumpJson(back->remoteConfig), DumpJson(r.remoteConfig));
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->sim.ads, AdMode::Skipped);
  EXPECT_EQ(back->sim.multiplier, MultiplierMode::Always);
  EXPECT_EQ(back->sim.skill.name, "careless");
  EXPECT_EQ(back->sim.levels, 3);
}

TEST(ReplayTest, ABrokenOrForeignFileIsAMessageAndExitCodeOne) {
  test::TempDir dir;
  const std::string good =
      R"({"format":"facet-replay-1","made_by":"play","scene":"DemoScene","seed":1,"reseed":true,)"
      R"("remote_config":{},"progress":{},"frames":10,"end_hash":"x","input":[)";
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"", "not valid JSON"},
      {"{\"format\": ", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {R"({"levelFunnel": [1, 2]})", "no \"format\""},
      {R"({"format": "facet-replay-9"})", "this build reads"},
      {R"({"format": "facet-replay-1"})", "\"made_by\""},
      {good + R"({"frame": 3, "samples": [["tap", 1, 2]]}]})", "no sample kind \"tap\""},
      {good + R"({"frame": 3, "samples": [["down", "1", 2]]}]})", "must be a number"},
      {good + R"({"frame": 3, "samples": [["key", "Q"]]}]})", "no key named \"Q\""},
      {good + R"({"frame": 4, "samples": []}, {"frame": 2, "samples": []}]})", "rising order"},
      {good + R"({"frame": 11, "samples": []}]})", "past the run's end"},
      {good + R"({"frame": -1, "samples": []}]})", "\"frame\" must be a whole number"},
      {R"({"format":"facet-replay-1","made_by":"sim","scene":"MainScene","seed":1,"reseed":false,)"
       R"("remote_config":{},"progress":{"Coin":"lots"},"frames":1,"end_hash":"","input":[]})",
       "\"Coin\" must be an int or a float"},
      {R"({"format":"facet-replay-1","made_by":"sim","scene":"MainScene","seed":1,"reseed":false,)"
       R"("remote_config":{},"progress":{},"frames":1,"end_hash":"","input":[],)"
       R"("sim":{"levels":1,"frames_per_level":9,"autoplay":true,"ads":"maybe","multiplier":"never",)"
       R"("upgrades":false,"skill":"good"}})",
       "no mode \"maybe\""},
      {good + "]}", "cannot be loaded"},  // well formed, but no scene of that name here
      // Counts that would replay for ever, or wrap to a negative count.
      {R"({"format":"facet-replay-1","made_by":"play","scene":"DemoScene","seed":1,"reseed":true,)"
       R"("remote_config":{},"progress":{},"frames":10000000000000000000,"end_hash":"x","input":[]})",
       "\"frames\" is 10000000000000000000, more than the"},
      {R"({"format":"facet-replay-1","made_by":"sim","scene":"MainScene","seed":1,"reseed":false,)"
       R"("remote_config":{},"progress":{},"frames":1,"end_hash":"","input":[],)"
       R"("sim":{"levels":18446744073709551615,"frames_per_level":9,"autoplay":true,"ads":"finished",)"
       R"("multiplier":"never","upgrades":false,"skill":"good"}})",
       "\"levels\" is 18446744073709551615, more than the"},
      {R"({"format":"facet-replay-1","made_by":"play","scene":"DemoScene","seed":1,"reseed":true,"remote_config":)"
       R"({"InterFirstLevel":)" +
           std::string(100000, '[') + std::string(100000, ']') +
           R"(},"progress":{},"frames":10,"end_hash":"x","input":[]})",
       "nested deeper"},
      {good.substr(0, good.find("\"remote_config\"")) + R"("remote_config":{"InterFirstLevel":"soon"},)" +
           good.substr(good.find("\"progress\"")) + "]}",
       "\"remote_config\": \"InterFirstLevel\" = soon is not an integer"},
  };
  const std::string file = (dir / "replay.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    if (c.says == "cannot be loaded") text.replace(text.find("DemoScene"), 9, "Atlantis");
    std::ofstream(file, std::ios::trunc) << text;
    Result r = Facet({"sim", "--replay", file});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  Result missing = Facet({"sim", "--replay", (dir / "nowhere.json").string()});
  EXPECT_EQ(missing.code, kExitFailed);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  // The replay brings its own settings.
  Result mixed = Facet({"sim", "--replay", file, "--seed", "4"});
  EXPECT_EQ(mixed.code, kExitUsage);
  EXPECT_NE(mixed.err.find("does not go with --seed"), std::string::npos) << mixed.err;
}

}  // namespace
}  // namespace facet::app
