/*
 * Checks what the analytics service passes to its sink: events in order with their time, session,
 * level and parameters, and nothing while consent is off. An in-memory recorder shows the events
 * as they were handed over, while a JSON lines sink shows the exact text written to disk. Clocks
 * and random seeds are fixed by the tests, so times, lines and session ids can be compared
 * exactly.
 */
#include "platform/services/Analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Records.h"
#include "platform/services/Random.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

using test::LogCapture;
using test::TempDir;

// A service recording into memory with a clock that moves 5 ms per event.
struct Fixture {
  std::int64_t now = 1000;
  // Points into the recorder that the service owns, so it is valid only as long as the service
  // lives.
  AnalyticsRecorder* events = nullptr;
  std::unique_ptr<AnalyticsService> service;

  Fixture() {
    auto recorder = std::make_unique<AnalyticsRecorder>();
    events = recorder.get();
    // The clock captures this fixture by address, so a Fixture must stay where it was built. It
    // advances before it answers, which makes the first event 1005 and the fourth 1020.
    service =
        std::make_unique<AnalyticsService>(std::move(recorder), "session-1", [this] { return now += 5; });
  }
};

TEST(AnalyticsTest, EventsArriveInOrderWithTimeSessionLevelAndParams) {
  Fixture f;
  f.service->LevelStarted(3);
  f.service->Event("Rw_Completed", 3, Params().Add("Claim", "X5"));
  f.service->Event("inc_upgrade", 3, Params().Add("4", "Power").Add("speed", 0.25f).Add("NewHand", 8));
  f.service->LevelCompleted(3);

  const std::vector<AnalyticsEvent>& events = f.events->events();
  ASSERT_EQ(events.size(), 4u);
  const char* names[] = {"LevelStarted", "Rw_Completed", "inc_upgrade", "LevelCompleted"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].name, names[i]);
    EXPECT_EQ(events[i].level, 3);
    EXPECT_EQ(events[i].session, "session-1");
    EXPECT_EQ(events[i].timeMs, 1005 + 5 * static_cast<std::int64_t>(i));
  }
  EXPECT_TRUE(events[0].params.empty());
  EXPECT_EQ(events[2].params, Params().Add("4", "Power").Add("speed", 0.25f).Add("NewHand", 8));
  EXPECT_NE(events[2].params,
            Params().Add("speed", 0.25f).Add("4", "Power").Add("NewHand", 8));  // order counts
}

TEST(AnalyticsTest, ConsentSwitchDropsEventsWhileOff) {
  Fixture f;
  f.service->LevelStarted(1);
  f.service->SetEnabled(false);
  f.service->LevelCompleted(1);
  f.service->Event("Rw_Completed", 1, Params().Add("NewHand", 1));
  f.service->SetEnabled(true);
  f.service->LevelStarted(2);
  // Events sent while consent is off are lost, not held back: only the first and the last of the
  // five calls arrive.
  ASSERT_EQ(f.events->events().size(), 2u);
  EXPECT_EQ(f.events->events()[1].level, 2);
}

TEST(AnalyticsTest, JsonLinesFileAppendsOneObjectPerEventAcrossRuns) {
  TempDir dir;
  const std::filesystem::path file = dir / "analytics.jsonl";
  for (int run = 0; run < 2; ++run) {
    // Each run opens the same file with a new service, so the lines add up while seq starts again
    // at 1. The last line is therefore seq 2 of run-1.
    AnalyticsService service(std::make_unique<JsonLinesSink>(file), "run-" + std::to_string(run),
                             [] { return std::int64_t{1700000000123}; });
    service.LevelStarted(run + 1);
    service.Event("Rw_Completed", run + 1,
                  Params().Add("New_Diamond", 3).Add("Claim", "X5").Add("speed", 0.3f));
  }

  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(
      lines[0],
      R"({"time":1700000000123,"session":"run-0","seq":1,"level":1,"name":"LevelStarted","params":{}})");
  // A float parameter is written in its short form, 0.3, not with the extra digits it would gain
  // as a double.
  EXPECT_EQ(lines[3], R"({"time":1700000000123,"session":"run-1","seq":2,"level":2,"name":"Rw_Completed",)"
                      R"("params":{"New_Diamond":3,"Claim":"X5","speed":0.3}})");
}

TEST(AnalyticsTest, UnwritableFileWarnsOnceAndNeverStopsTheGame) {
  TempDir dir;
  // A plain file takes the folder's name, so the sink can never create its file below it.
  std::ofstream(dir / "blocker") << "a file where the folder should be";
  LogCapture logs;
  AnalyticsService service(std::make_unique<JsonLinesSink>(dir / "blocker" / "analytics.jsonl"), "s");
  for (int level = 1; level <= 3; ++level) service.LevelStarted(level);
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
}

TEST(AnalyticsTest, SessionIdsComeFromTheRandomSource) {
  // Equal seeds must give equal ids, and a different seed a different one.
  Random a(5), b(5), c(6);
  std::string id = AnalyticsService::NewSessionId(a);
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(id, AnalyticsService::NewSessionId(b));
  EXPECT_NE(id, AnalyticsService::NewSessionId(c));
}

}  // namespace
}  // namespace facet
