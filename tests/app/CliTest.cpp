// The `facet` command line, run in-process: what sim prints, how flags fail, and what play hands
// to the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "platform/DataPaths.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "support/CliRun.h"
#include "support/ServicesTestSupport.h"

namespace facet::app {
namespace {

using Result = test::CliResult;
using test::Facet;

// The one JSON line of a sim run.
nlohmann::json Summary(const Result& r) {
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // A single newline means the whole output is one document, so it can be parsed in one go.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  // With exceptions off, bad JSON comes back as a discarded value instead of throwing, and a
  // caller's is_object check then fails cleanly.
  return nlohmann::json::parse(r.out, nullptr, /*allow_exceptions=*/false);
}

TEST(CliSimTest, PrintsOneJsonSummaryOfTheFramesRun) {
  nlohmann::json s = Summary(Facet({"sim", "--frames", "60", "--seed", "3"}));
  // Stops here on a bad parse, since the lookups by key below need an object.
  ASSERT_TRUE(s.is_object());
  EXPECT_EQ(s["scene"], "MainScene");
  EXPECT_EQ(s["frames"], 60);
  EXPECT_EQ(s["seed"], 3);
  EXPECT_GT(s["objects"].get<int>(), 5);
  ASSERT_TRUE(s["hash"].is_string());
  EXPECT_EQ(s["hash"].get<std::string>().size(), 16u);

  EXPECT_EQ(Summary(Facet({"sim"}))["frames"], 600);                // the default length
  EXPECT_EQ(Summary(Facet({"sim", "--frames=30"}))["frames"], 30);  // the '=' spelling
}

// Each call is a complete run from a fresh command line, so equal hashes mean that nothing carried
// over from the run before.
TEST(CliSimTest, TheSeedDecidesTheRun) {
  auto hash = [](std::string seed, std::string frames = "120") {
    return Summary(Facet({"sim", "--frames", frames, "--seed", seed, "--scene", "DemoScene"}))["hash"]
        .get<std::string>();
  };
  EXPECT_EQ(hash("7"), hash("7"));
  EXPECT_NE(hash("7"), hash("8"));
  EXPECT_NE(hash("7", "120"), hash("7", "121"));  // the scene moves from frame to frame
}

// Autoplay alone does not switch to playing by level: the frame count still bounds the run, and
// the output is the single scene summary.
TEST(CliSimTest, WithoutLevelsTheSceneRunsTheGivenFrames) {
  Result r = Facet({"sim", "--autoplay", "--frames", "10"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(Summary(r)["frames"], 10);
}

TEST(CliSimTest, KeepsProgressInTheGivenFileAndReadsTheGivenConfig) {
  test::TempDir dir;
  std::string prefs = (dir / "progress.db").string();
  std::string config = (dir / "config.json").string();
  // The unnamed stream closes at the end of the statement, so the text is on disk before the run
  // opens the file.
  std::ofstream(config) << R"({"LevelOrder": "[1,2,3]"})";
  EXPECT_EQ(Facet({"sim", "--frames", "1", "--prefs", prefs, "--config", config}).code, kExitOk);
  EXPECT_TRUE(std::filesystem::exists(prefs));

  // Opening the same path again truncates it, leaving only the broken text.
  std::ofstream(config) << "{ not json";
  Result bad = Facet({"sim", "--frames", "1", "--config", config});
  EXPECT_EQ(bad.code, kExitFailed);
  // A failed start prints nothing on standard output, so a reader of the results never takes an
  // error for a summary.
  EXPECT_TRUE(bad.out.empty());
}

TEST(CliTest, VerboseAddsTheDiagnosticLinesAndNothingElse) {
  auto run = [](std::vector<std::string> args) {
    // Made anew inside the lambda, so each run's lines are counted apart from those of the other
    // runs.
    test::LogCapture log;  // what the level in force lets through
    Result r = Facet(args);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    return std::pair{r.out, log.Count(LogLevel::Info)};
  };
  auto [quietOut, quietInfo] = run({"sim", "--frames", "30"});
  auto [verboseOut, verboseInfo] = run({"sim", "--frames", "30", "--verbose"});
  // The flag is also accepted before the verb, and the equal counts below show that its position
  // makes no difference.
  auto [firstOut, firstInfo] = run({"--verbose", "sim", "--frames", "30"});
  EXPECT_EQ(quietInfo, 0);
  EXPECT_GT(verboseInfo, 0);
  EXPECT_EQ(firstInfo, verboseInfo);
  EXPECT_EQ(verboseOut, quietOut);  // the results on standard output are the same
  EXPECT_EQ(firstOut, quietOut);
  // The level is shared by the whole process, so a verbose run that left it raised would change
  // what later tests capture.
  EXPECT_EQ(log::Level(), LogLevel::Warning);  // for that run only
}

// These mistakes are found in the arguments themselves and end in kExitUsage, while a config file
// that cannot be parsed ends in kExitFailed.
TEST(CliTest, BadCommandLinesExitWithUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string says;  // part of the message
  };
  // The values cover the ways a number can be wrong: missing, not a number, negative, followed by
  // other characters as in 5x, or below a minimum of 1. The last rows are flags that are valid
  // alone but not together.
  const Case cases[] = {
      {{}, "Usage"},
      {{"fly"}, "unknown verb 'fly'"},
      {{"sim", "--bogus"}, "unknown flag '--bogus'"},
      {{"sim", "extra"}, "unknown argument 'extra'"},
      {{"sim", "--frames"}, "--frames needs a value"},
      {{"sim", "--frames", "ten"}, "--frames wants a whole number"},
      {{"sim", "--frames", "-1"}, "--frames wants a whole number"},
      {{"sim", "--frames", "5x"}, "--frames wants a whole number"},
      {{"sim", "--seed", "-3"}, "--seed wants"},
      {{"sim", "--levels", "0"}, "--levels wants a whole number of 1 or more"},
      {{"sim", "--autoplay=yes"}, "--autoplay takes no value"},
      {{"sim", "--scene", "Nowhere"}, "no scene named 'Nowhere'"},
      {{"play", "--after", "soon"}, "--after wants seconds"},
      {{"play", "--frames", "0"}, "--frames wants a whole number of 1 or more"},
      {{"play", "--shots", "out", "--screenshot", "x.png"}, "--shots does not go with --screenshot"},
      {{"sim", "--ads", "sometimes"}, "--ads wants finished, skipped, failed or unavailable"},
      {{"sim", "--multiplier", "maybe"}, "--multiplier wants always or never"},
      {{"sim", "--skill", "pro"}, "--skill wants careless, average or good"},
      {{"sim", "--offers", "always"}, "--offers wants take, decline or random"},
      {{"sim", "--fail-every", "0"}, "--fail-every wants a whole number of 1 or more"},
      {{"sim", "--check-without", "coin-balance,nope"}, "--check-without wants invariant names"},
      {{"sim", "--report", "--levels", "3"}, "--report does not go with --levels"},
      {{"sim", "--replay", "r.json", "--autoplay"}, "--replay does not go with --autoplay"},
  };
  for (const Case& c : cases) {
    // Joined only to name the failing case in the trace; the first case has no arguments and so
    // shows an empty line.
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Result r = Facet(c.args);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST(CliTest, HelpListsEveryVerbAndEveryFlagItAccepts) {
  Result r = Facet({"--help"});
  EXPECT_EQ(r.code, kExitOk);
  for (const char* verb : {"play", "sim", "export-level", "check-level", "--help"}) {
    EXPECT_NE(r.out.find(verb), std::string::npos) << verb;
  }
  // Every flag the help names for a verb is one the verb takes.
  struct Flag {
    const char* verb;
    // The flag comes first, followed by a value where it takes one; the help text is searched for
    // the first entry only.
    std::vector<std::string> args;
  };
  const Flag flags[] = {
      {"sim", {"--frames", "1"}},        {"sim", {"--seed", "1"}},
      {"sim", {"--levels", "1"}},        {"sim", {"--autoplay"}},
      {"sim", {"--scene", "DemoScene"}}, {"play", {"--screenshot", "x.png"}},
      {"play", {"--after", "1.5"}},      {"play", {"--frames", "2"}},
      {"play", {"--seed", "1"}},         {"sim", {"--skill", "average"}},
      {"sim", {"--ads", "skipped"}},     {"sim", {"--multiplier", "always"}},
      {"sim", {"--upgrades"}},           {"sim", {"--stats"}},
      {"play", {"--record", "x.json"}},  {"sim", {"--verbose"}},
      {"play", {"--shots", "out"}},
  };
  for (const Flag& f : flags) {
    SCOPED_TRACE(f.args[0]);
    EXPECT_NE(r.out.find(f.args[0]), std::string::npos);
    std::vector<std::string> args{f.verb};
    args.insert(args.end(), f.args.begin(), f.args.end());
    // Keeps the sim runs to one frame instead of the default 600. The row that tests --frames
    // itself simply gives it twice.
    if (std::string(f.verb) == "sim") args.insert(args.end(), {"--frames", "1"});
    Result run = Facet(args);
    // Only the message is checked, not the exit code: no window function is passed here, so a play
    // run fails even when its flags are good.
    EXPECT_EQ(run.err.find("unknown"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Facet({"sim", "--help"}).out, r.out);  // a verb's --help is the same text
}

// What `facet play` hands the window, caught instead of opening one.
struct Caught {
  // Copied out during the call, so the test can look at them after the run has ended and its world
  // may be gone.
  window::WindowOptions options;
  std::string scene;
  std::size_t objects = 0;
  // Tells a window opened exactly once from one never opened, which the other fields at their
  // defaults could not.
  int calls = 0;
};
// At file level because CatchPlay is a plain function with nowhere else to leave its results.
// Whoever uses it must reset this first.
Caught caught;

int CatchPlay(World& world, const window::WindowOptions& options) {
  caught.options = options;
  caught.scene = world.sceneName();
  caught.objects = world.objectCount();
  ++caught.calls;
  return 0;
}

TEST(CliPlayTest, HandsTheLoadedSceneAndTheFlagsToTheWindow) {
  test::TempDir dir;
  // Play keeps its files in the data folder: here, not in the user's.
  struct UseFolder {
    // The destructor puts the default folder back even when an ASSERT leaves the test early. Being
    // declared after the temporary folder, it is destroyed first, so the setting never points at a
    // deleted folder.
    explicit UseFolder(const std::filesystem::path& p) { SetDataFolder(p); }
    ~UseFolder() { SetDataFolder({}); }
  } folder(dir.path());
  std::string prefs = (dir / "p.db").string();
  caught = {};
  Result r = Facet({"play", "--screenshot", "shot.png", "--after", "2.5", "--frames", "90", "--prefs", prefs},
                   CatchPlay);
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // Without a call the fields below would hold only their defaults, so the test ends here.
  ASSERT_EQ(caught.calls, 1);
  EXPECT_EQ(caught.scene, "MainScene");
  EXPECT_GT(caught.objects, 5u);
  EXPECT_EQ(caught.options.screenshotPath, "shot.png");
  EXPECT_DOUBLE_EQ(caught.options.screenshotAfter, 2.5);
  EXPECT_EQ(caught.options.maxFrames, 90);
  // No flag sets the size or the title: these are the values play supplies itself.
  EXPECT_EQ(caught.options.width, 540);
  EXPECT_EQ(caught.options.height, 960);
  EXPECT_EQ(caught.options.title, "Facet Run");

  // With no window function given, the same verb has to fail with a message instead of ending
  // quietly.
  Result none = Facet({"play", "--prefs", prefs});  // a build without a window
  EXPECT_EQ(none.code, kExitFailed);
  EXPECT_NE(none.err.find("no window"), std::string::npos);
}

TEST(StateHashTest, SeesEveryObjectsPlaceAndActiveness) {
  World world;
  GameObject& a = world.CreateObject("a");
  GameObject& child = world.CreateObject("child", &a);
  std::string before = StateHash(world);
  // Taking the hash must not change the world, or comparing two runs by it would mean nothing.
  EXPECT_EQ(StateHash(world), before);

  // A tiny step, so a hash that rounded positions coarsely would miss it.
  child.SetLocalPosition({0, 0, 1e-5f});
  std::string moved = StateHash(world);
  EXPECT_NE(moved, before);
  // Activeness counts separately from place: the child has not moved since the last hash.
  child.SetActive(false);
  EXPECT_NE(StateHash(world), moved);
  child.SetActive(true);
  // Back to the earlier value: the hash depends on the present state, not on the changes that led
  // to it.
  EXPECT_EQ(StateHash(world), moved);
  // Only the parent turns, and its position stays the same, so rotation has to be part of the hash
  // as well.
  a.Rotate({0, 90, 0});
  EXPECT_NE(StateHash(world), moved);
}

}  // namespace
}  // namespace facet::app
