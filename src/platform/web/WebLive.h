// The live services of the web build, kept in the page's localStorage beside the progress
// (under keys of their own, "facet-run-live/...", which resetting progress leaves alone):
//   - the last good remote document, as one entry (StorageDocumentCache);
//   - the analytics queue, one entry per event (WebAnalyticsQueue), sent with the page's fetch
//     between frames. Its bound, batches and back-off are EventBatches', as on the desktop.
// Storage the browser refuses (private modes, a full quota) costs the cache or the queued
// events, said once in the log; the game goes on.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/services/AnalyticsBatches.h"
#include "platform/services/RemoteConfig.h"

namespace facet::web {

class StorageDocumentCache final : public DocumentCache {
 public:
  std::optional<std::string> Read() const override;
  bool Write(std::string_view text) const override;
  std::string SetAside() const override;
  std::string Name() const override;
};

class WebAnalyticsQueue final : public AnalyticsSink {
 public:
  // The browser's share of the page's storage is small: fewer events wait than on the desktop.
  static constexpr std::size_t kMaxEvents = 2000;

  explicit WebAnalyticsQueue(AnalyticsQueueOptions options);
  // A batch still on its way is abandoned: it stays queued, and goes again at the next visit.
  ~WebAnalyticsQueue() override = default;

  void Record(const AnalyticsEvent& event) override;
  void Drop() override { batches_.Drop(); }
  // Each frame: takes the collector's answer when it came, and sends the next batch when due.
  void Pump(float dt) override;

  std::size_t Queued() { return batches_.Queued(); }
  std::size_t Dropped() const { return batches_.Dropped(); }
  const std::string& collector() const { return options_.collector; }

 private:
  AnalyticsQueueOptions options_;
  EventBatches batches_;
  std::unique_ptr<HttpRequest> request_;  // the batch on its way
  EventBatches::Batch batch_;
  std::chrono::milliseconds now_{0};  // frame time since the start of the visit
  std::chrono::milliseconds nextTry_{EventBatches::kGather};
  std::chrono::milliseconds wait_{0};
  bool pending_ = true;  // events may wait (an earlier visit's, at the start)
};

// For the page's view of the live services (Module._facet_live_state): what the remote values
// in force are, and the queue.
void WatchLive(const RemoteConfig* remote, WebAnalyticsQueue* queue);

}  // namespace facet::web
