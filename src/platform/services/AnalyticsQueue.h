// Analytics delivered: events wait in a queue on disk (SQLite, one committed row per event, so a
// kill loses none) and go to the collector in batches of JSON on a thread of their own.
//
// A batch is one POST of a JSON array of events (each as ToJsonLine writes it, oldest first). It
// leaves the queue only when the collector answers 2xx; otherwise it is tried again later, the
// wait doubling from one second up to a minute. The queue holds at most `maxEvents`: past that
// the oldest are dropped first, and the log counts them. Drop() (consent withdrawn) empties it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/Analytics.h"
#include "platform/services/HttpGet.h"

struct sqlite3;

namespace facet {

struct AnalyticsQueueOptions {
  std::string collector;  // https:// (http:// on loopback); empty: queued, never sent
  HttpOptions http{.timeout = std::chrono::milliseconds(5000), .maxBytes = 64 << 10};
  std::size_t maxEvents = 10000;
  std::size_t batchEvents = 100;
  bool background = true;  // false: sent only by Flush (the sim, tests)
};

class AnalyticsQueue final : public AnalyticsSink {
 public:
  // Opens (or makes) the queue in `file`; nothing when it cannot, with the reason logged.
  static std::unique_ptr<AnalyticsQueue> Open(const std::filesystem::path& file,
                                              AnalyticsQueueOptions options);
  ~AnalyticsQueue() override;  // stops the sender; what is still queued stays for the next start
  AnalyticsQueue(const AnalyticsQueue&) = delete;
  AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

  void Record(const AnalyticsEvent& event) override;
  void Drop() override;

  // Sends batches until the queue is empty, one is refused, or `timeout` has passed. True when the
  // queue is empty at the end.
  bool Flush(std::chrono::milliseconds timeout);
  std::size_t Queued() const;
  std::size_t Dropped() const;  // since this start

 private:
  AnalyticsQueue(sqlite3* db, AnalyticsQueueOptions options);
  // Sends the oldest batch: true when it was taken (or there was none).
  bool SendBatch(std::chrono::milliseconds timeout, bool* empty);
  void Run();
  bool Stopping() const;

  sqlite3* db_;
  AnalyticsQueueOptions options_;
  mutable std::mutex mutex_;  // guards db_ and the fields below
  std::condition_variable wake_;
  bool stopping_ = false;
  bool pending_ = false;  // events came since the sender last looked
  std::size_t dropped_ = 0;
  std::mutex sending_;  // one batch in flight at a time
  std::thread sender_;
};

}  // namespace facet
