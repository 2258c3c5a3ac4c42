#include "platform/Sequence.h"

#include <algorithm>

namespace facet {

namespace {
constexpr float kTimeEpsilon = 1e-5f;
}

SequenceRunner::~SequenceRunner() {
  for (Entry& e : entries_) e.handle.destroy();
}

SequenceId SequenceRunner::Start(Component* owner, ObjectId ownerObject, Sequence sequence) {
  Entry entry{sequence.Release(), ownerObject, owner, nextId_++, false};
  if (nextId_ == 0) nextId_ = 1;
  entries_.push_back(entry);
  Resume(entries_.size() - 1);
  if (depth_ == 0) Sweep();
  return SequenceId{entry.id};
}

void SequenceRunner::Resume(std::size_t index) {
  Sequence::Handle h = entries_[index].handle;
  std::uint32_t id = entries_[index].id;
  h.promise().pending = Sequence::promise_type::Pending::None;
  ++depth_;
  h.resume();  // may start further sequences and so move entries_
  --depth_;
  if (h.done()) {
    for (Entry& e : entries_) {
      if (e.id == id) Mark(e);
    }
  }
}

void SequenceRunner::Update(float dt) {
  // Sequences started during this step already ran up to their first wait: leave them be.
  std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (entries_[i].stopped) continue;
    auto& p = entries_[i].handle.promise();
    using Pending = Sequence::promise_type::Pending;
    switch (p.pending) {
      case Pending::Frame: Resume(i); break;
      case Pending::Time:
        p.remaining -= dt;
        // A whisker of tolerance, so that 15 frames of 1/60 s make 0.25 s despite rounding.
        if (p.remaining <= kTimeEpsilon) {
          p.credit = std::max(0.0f, -p.remaining);
          Resume(i);
        }
        break;
      case Pending::Until:
        if ((*p.until)()) {
          p.until.reset();
          Resume(i);
        }
        break;
      case Pending::None: break;
    }
  }
  Sweep();
}

void SequenceRunner::Mark(Entry& e) {
  e.stopped = true;
  anyStopped_ = true;
}

// Most calls find nothing stopped: an object torn down with the scene asks once for itself and
// once for each of its components.
void SequenceRunner::Sweep() {
  if (!anyStopped_) return;
  anyStopped_ = false;
  auto dead =
      std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; });
  for (auto it = dead; it != entries_.end(); ++it) it->handle.destroy();
  entries_.erase(dead, entries_.end());
}

bool SequenceRunner::Running(SequenceId id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.id == id.value && !e.stopped; });
}

void SequenceRunner::Stop(SequenceId id) {
  for (Entry& e : entries_) {
    if (e.id == id.value) Mark(e);
  }
  if (depth_ == 0) Sweep();
}

void SequenceRunner::StopOwnedBy(const Component* owner) {
  for (Entry& e : entries_) {
    if (e.owner == owner) Mark(e);
  }
  if (depth_ == 0) Sweep();
}

void SequenceRunner::StopObject(ObjectId object) {
  for (Entry& e : entries_) {
    if (e.object == object) Mark(e);
  }
  if (depth_ == 0) Sweep();
}

std::size_t SequenceRunner::Count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

}  // namespace facet
