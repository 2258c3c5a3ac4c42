#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace facet::gfx {

// What a drawing pass makes of each component type, asked for every component it walks past,
// most of them scripts: a type seen lately is found in a slot picked by its address before the
// list of every type seen is searched, and a type never seen is classified once, by its first
// component to pass.
template <typename Kind, std::size_t kSlots>
class TypeKinds {
 public:
  template <typename Component, typename Classify>
  Kind Of(const Component& c, Classify&& classify) {
    const std::type_info& type = typeid(c);
    auto& slot = recent_[(reinterpret_cast<std::uintptr_t>(&type) >> 2) % kSlots];
    if (slot.first == &type) return slot.second;
    for (const auto& entry : seen_) {
      if (entry.first == &type || *entry.first == type) {
        slot = entry;
        return entry.second;
      }
    }
    seen_.emplace_back(&type, classify(c));
    slot = seen_.back();
    return slot.second;
  }

 private:
  std::vector<std::pair<const std::type_info*, Kind>> seen_;
  std::array<std::pair<const std::type_info*, Kind>, kSlots> recent_{};
};

}  // namespace facet::gfx
