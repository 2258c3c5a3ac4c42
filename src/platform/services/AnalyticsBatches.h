// What every analytics queue does, whatever keeps its events: the bound, the batches and the
// back-off. The desktop keeps the events in SQLite and sends on a thread (AnalyticsQueue); the
// browser keeps them in the page's storage and sends with the page's fetch between frames.
//
// A batch is one POST of a JSON array of events (each as ToJsonLine writes it, oldest first). It
// leaves the queue only when the collector answers 2xx; otherwise it is tried again later, the
// wait doubling from one second up to a minute. The queue holds at most `maxEvents`: past that
// the oldest are dropped first, and the log counts them. Drop() (consent withdrawn) empties it.
//
// Delivery is at least once: a batch the collector took just before the game was killed, and
// before the queue let it go, is sent again at the next start. Every event carries its session
// and its number in the session ("seq"), so a collector keeps one of each (session, seq).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Analytics.h"
#include "platform/services/HttpGet.h"

namespace facet {

struct AnalyticsQueueOptions {
  std::string collector;  // https:// (http:// on loopback); empty: queued, never sent
  HttpOptions http{.timeout = std::chrono::milliseconds(5000), .maxBytes = 64 << 10};
  std::size_t maxEvents = 10000;
  std::size_t batchEvents = 100;
  bool background = true;  // false: sent only by Flush (the sim, tests)
};

// Where queued events wait, one line each under an id that grows with every event. Each call
// is one committed change: a kill between two loses neither.
class EventStore {
 public:
  struct Stored {
    std::int64_t id = 0;
    std::string line;
  };
  virtual ~EventStore() = default;
  // False, with the reason logged, when the line could not be kept.
  virtual bool Append(std::string_view line) = 0;
  // Removes all but the newest `keep`; how many went.
  virtual std::size_t DropOldest(std::size_t keep) = 0;
  virtual std::vector<Stored> Oldest(std::size_t count) = 0;
  virtual void RemoveThrough(std::int64_t id) = 0;
  virtual void Clear() = 0;
  virtual std::size_t Count() = 0;
};

class EventBatches {
 public:
  static constexpr std::chrono::milliseconds kFirstWait{1000};
  static constexpr std::chrono::milliseconds kLongestWait{60000};
  // A moment for the events that come together (a level's end) to go as one batch.
  static constexpr std::chrono::milliseconds kGather{2000};

  struct Batch {
    std::string body;  // the JSON array
    std::int64_t last = 0;
    std::size_t count = 0;  // 0: nothing is queued
  };

  EventBatches(std::unique_ptr<EventStore> store, const AnalyticsQueueOptions& options);

  // Queues the event; past the bound the oldest go, counted in the log.
  void Record(const AnalyticsEvent& event);
  void Drop() { store_->Clear(); }
  // The oldest batch, to send.
  Batch Next();
  // The collector's answer to `batch`: true when it took it (2xx) and the batch left the queue;
  // otherwise logged, and the batch stays.
  bool Answered(const Batch& batch, const HttpResponse& response);
  std::size_t Queued() { return store_->Count(); }
  std::size_t Dropped() const { return dropped_; }  // since this start
  const std::string& collector() const { return collector_; }

  // The wait before the next try: none after a batch taken, else doubling within the bounds.
  static std::chrono::milliseconds NextWait(std::chrono::milliseconds wait, bool taken);

 private:
  std::unique_ptr<EventStore> store_;
  std::string collector_;
  std::size_t maxEvents_;
  std::size_t batchEvents_;
  std::size_t dropped_ = 0;
};

}  // namespace facet
