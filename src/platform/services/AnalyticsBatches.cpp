/*
 * Queues events as JSON lines in a store and hands them out in batches. Next copies the oldest
 * lines without removing them, the caller sends the body, and Answered lets them go once they are
 * taken. There is no lock here, so callers on several threads must serialise their calls.
 */
#include "platform/services/AnalyticsBatches.h"

#include <algorithm>

#include "platform/Log.h"

namespace facet {

// A batch size of 0 would make Next return count 0, which reads as an empty queue, so both limits
// are at least 1.
EventBatches::EventBatches(std::unique_ptr<EventStore> store, const AnalyticsQueueOptions& options)
    : store_(std::move(store)),
      collector_(options.collector),
      maxEvents_(std::max<std::size_t>(options.maxEvents, 1)),
      batchEvents_(std::max<std::size_t>(options.batchEvents, 1)) {}

void EventBatches::Record(const AnalyticsEvent& event) {
  if (!store_->Append(ToJsonLine(event))) return;
  const std::size_t droppedNow = store_->DropOldest(maxEvents_);
  if (droppedNow == 0) return;
  dropped_ += droppedNow;
  // Warns at the first drop and whenever the total passes a thousand: dropping 3 to reach 1001
  // gives 1 < 3.
  if (dropped_ == droppedNow || dropped_ % 1000 < droppedNow) {
    log::Warn("analytics: the queue is full ({} events); {} oldest dropped so far", maxEvents_, dropped_);
  }
}

EventBatches::Batch EventBatches::Next() {
  Batch batch;
  batch.body = "[";
  for (EventStore::Stored& event : store_->Oldest(batchEvents_)) {
    if (batch.count++ > 0) batch.body += ',';
    batch.body += event.line;
    batch.last = event.id;
  }
  batch.body += ']';
  return batch;
}

bool EventBatches::Answered(const Batch& batch, const HttpResponse& response) {
  if (!response.error.empty() || response.status < 200 || response.status > 299) {
    log::Warn("analytics: the collector {} did not take {} events ({}); they stay queued", collector_,
              batch.count,
              response.error.empty() ? "status " + std::to_string(response.status) : response.error);
    return false;
  }
  // Taken: these go (a Drop meanwhile may have removed them already).
  store_->RemoveThrough(batch.last);
  log::Info("analytics: {} events delivered to {}", batch.count, collector_);
  return true;
}

std::chrono::milliseconds EventBatches::NextWait(std::chrono::milliseconds wait, bool taken) {
  // From 0 the doubled wait is still 0 and clamps up to 1000 ms; further failures give 2000, 4000
  // and so on to 32000, then 64000 clamps to 60000.
  return taken ? std::chrono::milliseconds{0} : std::clamp(wait * 2, kFirstWait, kLongestWait);
}

}  // namespace facet
