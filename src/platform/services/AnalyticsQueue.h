// Analytics delivered from the desktop: events wait in a queue on disk (SQLite, one committed row
// per event, so a kill loses none) and go to the collector in batches of JSON on a thread of
// their own. The bound, the batches and the back-off are EventBatches'.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/services/Analytics.h"
#include "platform/services/AnalyticsBatches.h"
#include "platform/services/HttpGet.h"

namespace facet {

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
  AnalyticsQueue(std::unique_ptr<EventStore> store, AnalyticsQueueOptions options);
  // Sends the oldest batch: true when it was taken (or there was none).
  bool SendBatch(std::chrono::milliseconds timeout, bool* empty);
  void Run();
  bool Stopping() const;

  AnalyticsQueueOptions options_;
  mutable std::mutex mutex_;  // guards batches_ and the fields below
  mutable EventBatches batches_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool pending_ = false;  // events came since the sender last looked
  std::mutex sending_;    // one batch in flight at a time
  std::thread sender_;
};

}  // namespace facet
