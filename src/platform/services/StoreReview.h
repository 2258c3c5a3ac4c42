// The in-app store review flow, in the two asynchronous steps the game expects: request a review
// flow, which succeeds or fails, then launch it, which completes with nothing to report.
//
// Completions always arrive on the main thread, during a later Pump() (the world pumps once per
// frame), never inside the call that asked: the game's sequence waits a frame at least, as it
// would on a phone.
#pragma once

#include <functional>
#include <vector>

namespace facet {

class StoreReviewService {
 public:
  virtual ~StoreReviewService() = default;

  virtual void RequestReview(std::function<void(bool ok)> done) = 0;
  // Shows the rating prompt made ready by a request that succeeded.
  virtual void LaunchReview(std::function<void()> done) = 0;
  // Delivers the completions that are due.
  virtual void Pump() = 0;
};

// Built in: there is no store to ask, so a request succeeds (or fails, when told to) and a launch
// completes, each on the next Pump. Counts the calls, so tests can also use it.
class BuiltInStoreReview final : public StoreReviewService {
 public:
  void RequestReview(std::function<void(bool ok)> done) override;
  void LaunchReview(std::function<void()> done) override;
  void Pump() override;

  // Requests from now on report failure (as a store without network would).
  void SetRequestsFail(bool fail) { requestsFail_ = fail; }
  int requests() const { return requests_; }
  int launches() const { return launches_; }
  bool pending() const { return !due_.empty(); }

 private:
  std::vector<std::function<void()>> due_;
  bool requestsFail_ = false;
  int requests_ = 0;
  int launches_ = 0;
};

}  // namespace facet
