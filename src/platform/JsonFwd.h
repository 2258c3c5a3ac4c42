// The JSON document type and its reader's bounds, without the JSON library itself: headers that
// only name a document include this; the files that build, read or write one include
// platform/Records.h.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace facet {

// Our JSON document type: keys keep their order and numbers are single-precision, like the game.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// Bounds on a JSON document that no real file comes near. Text beyond them is refused before a
// value is built, so a hostile document cannot exhaust the stack or the memory, or take minutes.
struct JsonLimits {
  std::size_t maxBytes = std::size_t{16} << 20;   // the whole text
  int maxDepth = 32;                              // lists and objects inside one another
  std::size_t maxEntries = std::size_t{1} << 20;  // entries of one list, or keys of one object
};

}  // namespace facet
