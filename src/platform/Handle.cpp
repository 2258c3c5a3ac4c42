#include "platform/Handle.h"

namespace facet {

std::vector<std::uint32_t>& ObjectRegistry::Generations() {
  static std::vector<std::uint32_t> generations(1, 0);  // slot 0 is never handed out
  return generations;
}

std::vector<std::uint32_t>& ObjectRegistry::FreeSlots() {
  static std::vector<std::uint32_t> free;
  return free;
}

ObjectId ObjectRegistry::Acquire() {
  auto& gens = Generations();
  auto& free = FreeSlots();
  std::uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(gens.size());
    gens.push_back(1);
  }
  return {index, gens[index]};
}

void ObjectRegistry::Release(ObjectId id) {
  auto& gens = Generations();
  FACET_ASSERT(Alive(id) && "released an object twice");
  if (!Alive(id)) return;
  // A new generation makes every old id of this slot dead.
  gens[id.index] += 1;
  if (gens[id.index] == 0) gens[id.index] = 1;
  FreeSlots().push_back(id.index);
}

bool ObjectRegistry::Alive(ObjectId id) {
  const auto& gens = Generations();
  return id.index != 0 && id.index < gens.size() && gens[id.index] == id.generation;
}

}  // namespace facet
