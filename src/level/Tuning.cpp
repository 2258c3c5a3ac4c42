#include "level/Tuning.h"

#include <algorithm>
#include <cstdint>

namespace facet {

bool IsOfferLevel(const std::vector<int>& levels, int level) {
  return std::find(levels.begin(), levels.end(), level) != levels.end();
}

bool IsHandOfferLevel(int level, int frequency) {
  // For 0 the remainder is taken to be the level itself; wide arithmetic keeps INT_MIN % -1 defined.
  if (frequency == 0) return false;
  return static_cast<std::int64_t>(level) % frequency == 0;
}

}  // namespace facet
