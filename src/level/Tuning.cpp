#include "level/Tuning.h"

#include <algorithm>
#include <cstdint>

#include "platform/Log.h"
#include "platform/Records.h"

namespace facet {

template <typename Record>
Record ParseTuning(std::string_view text, std::string_view source) {
  std::string error;
  if (auto record = ReadRecord<Record>(text, &error)) return *std::move(record);
  log::Error("tuning {}: {}; using empty lists", source, error);
  return Record{};
}

template <typename Record>
Record ReadTuning(const RemoteConfig& remote, std::string_view key, std::string_view defaultText) {
  if (remote.Has(key)) {
    std::string error;
    if (auto record = ReadRecord<Record>(remote.Get(key, defaultText), &error)) return *std::move(record);
    log::Warn("remote {}: {}; using the shipped default", key, error);
  }
  return ParseTuning<Record>(defaultText, key);
}

// Every tuning record, read from its text.
#define FACET_TUNING_RECORD_(Record)                                       \
  template Record ParseTuning<Record>(std::string_view, std::string_view); \
  template Record ReadTuning<Record>(const RemoteConfig&, std::string_view, std::string_view);
FACET_TUNING_RECORD_(LevelFunnelData)
FACET_TUNING_RECORD_(DoorCoefficients)
FACET_TUNING_RECORD_(PowersList)
FACET_TUNING_RECORD_(ErimeHizlari)
FACET_TUNING_RECORD_(MeltSpeedByDiamond)
FACET_TUNING_RECORD_(PowerNeedClass)
FACET_TUNING_RECORD_(PriceList)
FACET_TUNING_RECORD_(NewDiamondShapeLevels)
FACET_TUNING_RECORD_(PopUpLevels)
FACET_TUNING_RECORD_(NewCollectableLevels)
FACET_TUNING_RECORD_(NewMachineLevels)
FACET_TUNING_RECORD_(OpenWithMoreLevels)
FACET_TUNING_RECORD_(DiamondPowerUpAmounts)
FACET_TUNING_RECORD_(RollerPowerUpAmounts)
FACET_TUNING_RECORD_(HandPowerUpAmounts)
#undef FACET_TUNING_RECORD_

bool IsOfferLevel(const std::vector<int>& levels, int level) {
  return std::find(levels.begin(), levels.end(), level) != levels.end();
}

bool IsHandOfferLevel(int level, int frequency) {
  // For 0 the remainder is taken to be the level itself; wide arithmetic keeps INT_MIN % -1 defined.
  if (frequency == 0) return false;
  return static_cast<std::int64_t>(level) % frequency == 0;
}

}  // namespace facet
