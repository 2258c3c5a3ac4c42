// The remote document fetched from a real HTTPS server on this machine, with a certificate made
// for the test.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "app/BalanceReport.h"
#include "content/MainScene.h"
#include "finish/FinishSingleLiner.h"
#include "platform/World.h"
#include "platform/services/HttpGet.h"
#include "platform/services/Services.h"
#include "support/CliRun.h"
#include "support/LiveServer.h"

namespace facet {
namespace {

using namespace std::chrono_literals;
using test::LiveServer;
using test::LogCapture;
using test::TempDir;

constexpr const char* kPowers = R"({"FinalVarilPowers":{"finalVarilPowers":[7,8,9]}})";
constexpr const char* kChangedPowers = R"({"FinalVarilPowers":{"finalVarilPowers":[70,80]}})";

void WaitForFetch(const RemoteConfig& config) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (config.Fetching() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
  ASSERT_FALSE(config.Fetching());
}

std::vector<int> BarrelPowers(World& world) {
  world.Step();
  auto liners = world.FindAll<FinishSingleLiner>(true);
  return liners.empty() ? std::vector<int>{} : liners.front()->pl.finalVarilPowers;
}

TEST(LiveFetchTest, TheCertificateIsCheckedAndOnlyLoopbackMayBePlain) {
  LiveServer server;
  server.Serve("doc.json", kPowers);
  EXPECT_EQ(HttpGet(server.Address("doc.json"), {.caFile = server.caFile()}).body, kPowers);
  // The system's authorities never signed the test's certificate.
  HttpResponse untrusted = HttpGet(server.Address("doc.json"));
  EXPECT_EQ(untrusted.status, 0);
  EXPECT_FALSE(untrusted.error.empty());

  for (const char* address :
       {"http://127.0.0.1:9/x", "http://localhost/x", "http://[::1]:80/x", "https://example.org/x"}) {
    EXPECT_EQ(RefusedAddress(address), "") << address;
  }
  for (const char* address : {"http://example.org/x", "http://10.0.0.1/x", "http://127.0.0.1.example.org/x",
                              "ftp://127.0.0.1/x", "file:///etc/passwd", "not an address"}) {
    EXPECT_NE(RefusedAddress(address), "") << address;
    EXPECT_FALSE(HttpGet(address).error.empty()) << address;
  }
  // What a page's address may name: this machine only, whatever the scheme.
  for (const char* address : {"http://127.0.0.1:9/x", "https://localhost/x", "https://[::1]:8443/x"}) {
    EXPECT_TRUE(IsLoopbackAddress(address)) << address;
  }
  for (const char* address :
       {"https://example.org/x", "http://127.0.0.1.example.org/x", "ftp://127.0.0.1/x"}) {
    EXPECT_FALSE(IsLoopbackAddress(address)) << address;
  }
}

// The window's fetch runs beside the game: what it brings counts from the next level built, and
// a changed document changes the level after it.
TEST(LiveFetchTest, AFetchedDocumentChangesTheNextLevelNotTheCurrentOne) {
  LiveServer server;
  TempDir dir;
  LogCapture logs;
  Services services = Services::ForTests(3);
  services.remoteConfig = std::make_unique<RemoteConfig>(dir / "remote-config.json");
  World world(&services);
  RegisterMainScene(world);
  world.LoadSceneNow(kMainScene);
  const std::vector<int> shipped = BarrelPowers(world);
  ASSERT_FALSE(shipped.empty());

  server.Serve("doc.json", kPowers);
  services.remoteConfig->StartRefresh(server.Address("doc.json"), {.caFile = server.caFile()});
  WaitForFetch(*services.remoteConfig);
  world.StepFrames(3);
  EXPECT_FALSE(services.remoteConfig->Has("FinalVarilPowers"));  // mid-level: nothing changes
  // Kept as the last good copy as it arrived: a game closed now starts with it next time.
  EXPECT_EQ(RemoteConfig(dir / "remote-config.json").LoadCache(), true);
  world.LoadSceneNow(kMainScene);
  EXPECT_EQ(BarrelPowers(world), (std::vector<int>{7, 8, 9}));

  server.Serve("doc.json", kChangedPowers);
  services.remoteConfig->StartRefresh(server.Address("doc.json"), {.caFile = server.caFile()});
  WaitForFetch(*services.remoteConfig);
  world.LoadSceneNow(kMainScene);
  EXPECT_EQ(BarrelPowers(world), (std::vector<int>{70, 80}));
}

// Whatever the server does wrong, the values in place and the cache stay, and no fetch takes
// longer than its time-out.
TEST(LiveFetchTest, ABadServerChangesNothingAndCostsAtMostTheTimeout) {
  LiveServer server;
  server.Serve("hostile.json", R"({"FinalVarilPowers":"[[[[[[[[[[[[[[[["})");
  server.Serve("wrong-type.json", R"({"InterFirstLevel":"soon"})");
  const char* names[] = {"hang", "fail", "big", "half", "missing.json", "hostile.json", "wrong-type.json"};
  for (const char* name : names) {
    TempDir dir;
    LogCapture logs;
    RemoteConfig config(dir / "remote-config.json");
    ASSERT_TRUE(config.LoadDocument(kPowers));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(config.Refresh(server.Address(name), {.timeout = 400ms, .caFile = server.caFile()})) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << name;
    EXPECT_TRUE(config.Has("FinalVarilPowers")) << name;
    EXPECT_FALSE(config.Has("InterFirstLevel")) << name;
    RemoteConfig cached(dir / "remote-config.json");
    EXPECT_TRUE(cached.LoadCache()) << name;
    EXPECT_TRUE(cached.Has("FinalVarilPowers")) << name;
    EXPECT_GE(logs.Count(LogLevel::Warning) + logs.Count(LogLevel::Error), 1) << name;
  }

  // In the background a hanging server never holds up a level build.
  RemoteConfig config;
  config.StartRefresh(server.Address("hang"), {.timeout = 400ms, .caFile = server.caFile()});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(config.TakeFetched());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

// The sim fetches before its first level, and its replay carries the document it ran with.
TEST(LiveFetchTest, TheSimFetchesFirstAndItsReplayCarriesTheDocument) {
  LiveServer server;
  TempDir dir;
  LogCapture logs;
  server.Serve("doc.json", kPowers);
  const std::string replay = (dir / "run.replay").string();
  test::CliResult run = test::Facet({"sim", "--remote", server.Address("doc.json"), "--ca-file",
                                     server.caFile(), "--frames", "5", "--record", replay});
  ASSERT_EQ(run.code, 0) << run.err;
  std::ifstream in(replay);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("finalVarilPowers"), std::string::npos);
  test::CliResult again = test::Facet({"sim", "--replay", replay});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, run.out);

  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case refused[] = {
      {{"sim", "--remote", "http://example.org/doc.json"}, 2},
      {{"sim", "--remote", server.Address("doc.json"), "--config", replay}, 2},
      {{"sim", "--report", "--remote", server.Address("fail"), "--ca-file", server.caFile()}, 1},
  };
  for (const Case& c : refused) EXPECT_EQ(test::Facet(c.args).code, c.code) << c.args[2];

  // The operator's list of what a document may tune.
  test::CliResult keys = test::Facet({"remote-keys"});
  EXPECT_EQ(keys.code, 0);
  EXPECT_NE(keys.out.find("FinalVarilPowers  a record"), std::string::npos) << keys.out;
}

// The operator's look at a candidate before it goes live: `facet sim --remote URL --report` fetches
// it as the game would and plays the report under it. Cut to the order's first level here (the
// whole report is minutes of play): under barrels of power 1 every player gets farther than
// under the shipped powers.
TEST(LiveFetchTest, TheReportShowsTheBalanceUnderACandidateDocument) {
  LiveServer server;
  LogCapture logs;
  server.Serve("shipped.json", R"({"LevelFunnel":{"levelFunnel":[0]}})");
  server.Serve(
      "candidate.json",
      R"({"LevelFunnel":{"levelFunnel":[0]},"FinalVarilPowers":{"finalVarilPowers":[1,1,1,1,1,1,1,1,1,1,1,1,1,1]}})");
  // The "all" line's score of each player, careless to good.
  auto scores = [&](const std::string& name) {
    app::ReportOptions options{.extraLevels = 0};
    RemoteConfig fetched;
    EXPECT_TRUE(fetched.Refresh(server.Address(name), {.caFile = server.caFile()}, &options.config)) << name;
    std::ostringstream out, err;
    EXPECT_EQ(app::BalanceReport(options, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::vector<int> all;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream cells(line);
      std::vector<std::string> cell{std::istream_iterator<std::string>(cells), {}};
      if (cell.empty() || cell[0] != "all") continue;
      // score, coins, dia, gates, secs, tries for each player
      for (std::size_t at = 1; at < cell.size(); at += 6) all.push_back(std::stoi(cell[at]));
    }
    return all;
  };
  const std::vector<int> shipped = scores("shipped.json"), candidate = scores("candidate.json");
  ASSERT_EQ(shipped.size(), 3u);
  ASSERT_EQ(candidate.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_GT(candidate[i], shipped[i]) << "player " << i;
}

}  // namespace
}  // namespace facet
