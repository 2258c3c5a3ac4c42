#include "platform/Handle.h"

namespace facet {

ObjectId ObjectRegistry::Acquire() {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(generations_.size());
    generations_.push_back(1);
  }
  return {index, generations_[index]};
}

void ObjectRegistry::Release(ObjectId id) {
  FACET_ASSERT(Alive(id) && "released an object twice");
  if (!Alive(id)) return;
  // A new generation makes every old id of this slot dead; zero stays the null generation.
  generations_[id.index] += 1;
  if (generations_[id.index] == 0) generations_[id.index] = 1;
  freeSlots_.push_back(id.index);
}

}  // namespace facet
