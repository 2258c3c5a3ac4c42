// Analytics delivered to a real collector on this machine: the queue on disk, its batches, and
// the player's consent.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/Settings.h"
#include "platform/DataPaths.h"
#include "platform/Records.h"
#include "platform/services/AnalyticsQueue.h"
#include "platform/services/SqlitePrefs.h"
#include "support/CliRun.h"
#include "support/LiveServer.h"

namespace facet {
namespace {

using namespace std::chrono_literals;
using test::LiveServer;
using test::LogCapture;
using test::TempDir;

AnalyticsEvent Numbered(int i) {
  return {.timeMs = 1000 + i, .session = "s", .level = 1, .name = "E" + std::to_string(i)};
}

// The names of every event the collector took, in the order taken.
std::vector<std::string> ReceivedNames(const LiveServer& collector) {
  std::vector<std::string> names;
  for (const std::string& batch : collector.Received()) {
    std::optional<Json> events = ParseJson(batch);
    if (!events || !events->is_array()) {
      ADD_FAILURE() << "not a batch: " << batch;
      continue;
    }
    for (const Json& event : *events) names.push_back(event.value("name", ""));
  }
  return names;
}

std::unique_ptr<AnalyticsQueue> OpenQueue(const std::filesystem::path& file, const LiveServer& collector,
                                          std::size_t maxEvents = 100) {
  return AnalyticsQueue::Open(file, {.collector = collector.Address("collect"),
                                     .maxEvents = maxEvents,
                                     .batchEvents = 3,
                                     .background = false});
}

// A refused batch stays queued and a killed game keeps its queue: every event arrives once.
TEST(AnalyticsDeliveryTest, EveryEventArrivesOnceAcrossARefusedBatchAndAKill) {
  LiveServer collector(LiveServer::Scheme::Http);
  TempDir dir;
  LogCapture logs;
  {
    auto queue = OpenQueue(dir / "queue.db", collector);
    ASSERT_TRUE(queue);
    for (int i = 0; i < 5; ++i) queue->Record(Numbered(i));
    collector.RefuseBatches(1);
    EXPECT_FALSE(queue->Flush(2s));
    EXPECT_EQ(queue->Queued(), 5u);
    EXPECT_TRUE(queue->Flush(2s));  // the first batch and the rest
    EXPECT_EQ(queue->Queued(), 0u);
    for (int i = 5; i < 8; ++i) queue->Record(Numbered(i));
    // A kill leaves the files as they are while the game runs: copied now, opened below.
    for (const char* suffix : {"", "-wal"}) {
      std::filesystem::copy_file(dir / (std::string("queue.db") + suffix),
                                 dir / (std::string("killed.db") + suffix));
    }
  }
  auto restarted = OpenQueue(dir / "killed.db", collector);
  ASSERT_TRUE(restarted);
  EXPECT_EQ(restarted->Queued(), 3u);
  EXPECT_TRUE(restarted->Flush(2s));
  EXPECT_EQ(ReceivedNames(collector),
            (std::vector<std::string>{"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7"}));
  EXPECT_EQ(collector.Received().size(), 3u);  // E0-E2, E3-E4, E5-E7
}

TEST(AnalyticsDeliveryTest, AFullQueueDropsTheOldestAndSaysSo) {
  LiveServer collector(LiveServer::Scheme::Http);
  TempDir dir;
  LogCapture logs;
  auto queue = OpenQueue(dir / "queue.db", collector, 3);
  for (int i = 0; i < 5; ++i) queue->Record(Numbered(i));
  EXPECT_EQ(queue->Queued(), 3u);
  EXPECT_EQ(queue->Dropped(), 2u);
  EXPECT_GE(logs.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(queue->Flush(2s));
  EXPECT_EQ(ReceivedNames(collector), (std::vector<std::string>{"E2", "E3", "E4"}));

  // A collector that is not there: the events wait, and the flush gives up within its time.
  auto nowhere = AnalyticsQueue::Open(dir / "nowhere.db", {.collector = "http://127.0.0.1:9/collect"});
  nowhere->Record(Numbered(9));
  EXPECT_FALSE(nowhere->Flush(1s));
  EXPECT_EQ(nowhere->Queued(), 1u);
}

TEST(AnalyticsDeliveryTest, WithConsentOffNothingIsQueuedOrSent) {
  LiveServer collector(LiveServer::Scheme::Http);
  TempDir dir;
  LogCapture logs;
  AnalyticsService analytics(OpenQueue(dir / "queue.db", collector), "s", [] { return std::int64_t{1}; });
  auto* queue = static_cast<AnalyticsQueue*>(analytics.sink());
  analytics.Event("Before", 1);
  analytics.SetEnabled(false);  // what was queued goes too
  analytics.Event("During", 1);
  EXPECT_EQ(queue->Queued(), 0u);
  analytics.SetEnabled(true);
  analytics.Event("After", 1);
  EXPECT_TRUE(queue->Flush(2s));
  EXPECT_EQ(ReceivedNames(collector), (std::vector<std::string>{"After"}));
}

// The sim sends its run's events before it exits, and none when the saved progress says no.
TEST(AnalyticsDeliveryTest, TheSimDeliversItsEventsUnlessConsentIsOff) {
  for (bool consent : {true, false}) {
    LiveServer collector;
    TempDir dir;
    LogCapture logs;
    SetDataFolder(dir.path());
    const std::string prefs = (dir / "progress.db").string();
    SqlitePrefs::Open(prefs)->SetInt("AnalyticsConsent", consent ? settings::kOn : settings::kOff);
    test::CliResult run =
        test::Facet({"sim", "--levels", "1", "--frames", "600", "--autoplay", "--prefs", prefs, "--analytics",
                     collector.Address("collect"), "--ca-file", collector.caFile()});
    SetDataFolder({});
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> names = ReceivedNames(collector);
    if (consent) {
      EXPECT_NE(std::find(names.begin(), names.end(), "LevelStarted"), names.end()) << names.size();
    } else {
      EXPECT_TRUE(names.empty()) << names.front();
    }
  }
}

}  // namespace
}  // namespace facet
