#include "platform/services/StoreReview.h"

#include "platform/Log.h"

namespace facet {

void BuiltInStoreReview::RequestReview(std::function<void(bool ok)> done) {
  ++requests_;
  bool ok = !requestsFail_;
  due_.push_back([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

void BuiltInStoreReview::LaunchReview(std::function<void()> done) {
  ++launches_;
  log::Info("store review: the rating prompt would show here");
  due_.push_back([done = std::move(done)] {
    if (done) done();
  });
}

void BuiltInStoreReview::Pump() {
  // Take this frame's completions first: one that asks for the next step is answered next frame.
  std::vector<std::function<void()>> now;
  now.swap(due_);
  for (auto& completion : now) completion();
}

}  // namespace facet
