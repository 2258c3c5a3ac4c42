/*
 * Numbers batch keys, collects instances into a bucket per key number, and lays the buckets out as
 * batches. A frame runs Clear, then Add for each instance, then Finish; SortBackToFront takes one
 * of the finished batches. Names are looked up by the same remembered-last linear search as keys.
 */
#include "platform/gfx/Batching.h"

#include <algorithm>
#include <numeric>

#include "platform/Assert.h"

namespace facet::gfx {

std::uint32_t KeyTable::Intern(std::uint16_t mesh, std::uint8_t program, std::uint8_t texture,
                               std::uint8_t flags) {
  const BatchKey key{mesh, program, texture, flags};
  const std::uint64_t packed = key.Packed();
  // The bounds test covers the empty table, where last_ is 0 but there is no entry yet.
  if (last_ < packed_.size() && packed_[last_] == packed) return last_;
  for (std::uint32_t i = 0; i < packed_.size(); ++i) {
    if (packed_[i] == packed) return last_ = i;
  }
  keys_.push_back(key);
  packed_.push_back(packed);
  return last_ = static_cast<std::uint32_t>(keys_.size() - 1);
}

void BatchList::Clear() {
  for (Bucket& b : buckets_) {
    b.instances.clear();
    b.depths.clear();
  }
  batches_.clear();
  total_ = 0;
}

void BatchList::Add(std::uint32_t key, const InstanceData& instance) {
  if (key >= buckets_.size()) buckets_.resize(key + 1);
  buckets_[key].instances.push_back(instance);
}

void BatchList::Add(std::uint32_t key, const InstanceData& instance, float depth) {
  if (key >= buckets_.size()) buckets_.resize(key + 1);
  Bucket& b = buckets_[key];
  b.instances.push_back(instance);
  b.depths.push_back(depth);
}

// Bucket sizes 3, 0 and 2 give the batches {0, 0, 3} and {2, 3, 2}, first instance before count,
// and a total of 5.
void BatchList::Finish() {
  batches_.clear();
  std::uint32_t next = 0;
  for (std::uint32_t key = 0; key < buckets_.size(); ++key) {
    const auto count = static_cast<std::uint32_t>(buckets_[key].instances.size());
    if (count == 0) continue;
    batches_.push_back({key, next, count});
    next += count;
  }
  total_ = next;
}

// Only the order inside the bucket changes, so the batch's first and count stay valid. Instances
// of equal depth keep their submission order.
void BatchList::SortBackToFront(const Batch& batch) {
  Bucket& b = buckets_[batch.key];
  const std::size_t n = b.instances.size();
  FACET_ASSERT(b.depths.size() == n && "only blended instances carry depths to sort by");
  if (n < 2 || b.depths.size() != n) return;
  // Few blended things are in view at once (gate faces, fading pieces): a plain sort will do.
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), 0u);
  std::stable_sort(order_.begin(), order_.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return b.depths[x] > b.depths[y]; });
  sortedInstances_.clear();
  sortedDepths_.clear();
  for (std::uint32_t i : order_) {
    sortedInstances_.push_back(b.instances[i]);
    sortedDepths_.push_back(b.depths[i]);
  }
  // Swapping hands the old storage to the scratch lists, which reuse it for the next sort.
  b.instances.swap(sortedInstances_);
  b.depths.swap(sortedDepths_);
}

int NameTable::Find(std::string_view name) const {
  if (last_ < size() && names_[static_cast<std::size_t>(last_)] == name) return last_;
  for (int i = 0; i < size(); ++i) {
    if (names_[static_cast<std::size_t>(i)] == name) return last_ = i;
  }
  return -1;
}

}  // namespace facet::gfx
