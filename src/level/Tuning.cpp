#include "level/Tuning.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "level/Keys.h"

namespace facet {
namespace {

// Every remote document is checked against the game's keys, whichever program reads it: the
// tuning code is in every one of them, so the keys are set as it loads.
const bool kRemoteKeysKnown = [] {
  RemoteConfig::SetKnownKeys(keys::KnownRemoteKeys());
  return true;
}();

}  // namespace

bool IsOfferLevel(const std::vector<int>& levels, int level) {
  return std::find(levels.begin(), levels.end(), level) != levels.end();
}

bool IsHandOfferLevel(int level, int frequency) {
  // For 0 the remainder is taken to be the level itself; wide arithmetic keeps INT_MIN % -1 defined.
  if (frequency == 0) return false;
  return static_cast<std::int64_t>(level) % frequency == 0;
}

bool PricesCanBeCharged(const PriceList& prices, std::string* error) {
  for (const auto* list : {&prices.rangePrices, &prices.ratePrices}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i] >= 0) continue;
      if (error) {
        *error = fmt::format("{}[{}]: a price of {} is below 0",
                             list == &prices.rangePrices ? "rangePrices" : "ratePrices", i, (*list)[i]);
      }
      return false;
    }
  }
  return true;
}

}  // namespace facet
