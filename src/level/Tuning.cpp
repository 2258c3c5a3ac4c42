#include "level/Tuning.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "level/Keys.h"
#include "platform/Log.h"
#include "platform/Records.h"

namespace facet {
namespace {

// Every remote document is checked against the game's keys, whichever program reads it: the
// tuning code is in every one of them, so the keys are set as it loads.
const bool kRemoteKeysKnown = [] {
  RemoteConfig::SetKnownKeys(keys::KnownRemoteKeys());
  return true;
}();

}  // namespace

// Bounds of a tuning record's text: a real one is a line of a few dozen numbers.
constexpr JsonLimits kTuningLimits{.maxBytes = 64 * 1024, .maxDepth = 4, .maxEntries = 1024};

template <typename Record>
std::optional<Record> ReadTuningText(std::string_view text, std::string* error) {
  return ReadRecord<Record>(text, error, kTuningLimits);
}

template <typename Record>
Record ParseTuning(std::string_view text, std::string_view source) {
  std::string error;
  if (auto record = ReadTuningText<Record>(text, &error)) return *std::move(record);
  log::Error("tuning {}: {}; using empty lists", source, error);
  return Record{};
}

// The names of a record's fields when `json` is an object that holds none of them, else "".
template <typename Record>
std::string FieldsNoneOfWhichAreHeld(const Json& json) {
  if (!json.is_object()) return {};
  std::string names;
  bool holdsOne = false;
  std::apply(
      [&](const auto&... field) {
        ((holdsOne = holdsOne || json.contains(std::string(field.key)),
          names += (names.empty() ? "" : ", ") + std::string(field.key)),
         ...);
      },
      RecordFields(std::type_identity<Record>{}));
  return holdsOne ? std::string() : names;
}

template <typename Record>
Record ReadTuning(const RemoteConfig& remote, std::string_view key, std::string_view defaultText,
                  TuningCheck<Record> check) {
  if (remote.Has(key)) {
    std::string error;
    std::optional<Json> json = ParseJson(remote.Get(key, defaultText), &error, kTuningLimits);
    std::optional<Record> record = json ? RecordFromJson<Record>(*json, &error) : std::nullopt;
    if (record && (!check || check(*record, &error))) {
      // A key missing from a record leaves its list empty; one that names none of its keys is
      // most likely misspelt, and an operator should hear of it (an empty barrel list, say,
      // takes every barrel off the courses).
      if (const std::string names = FieldsNoneOfWhichAreHeld<Record>(*json); !names.empty()) {
        log::Warn("remote {} names none of its keys ({}): every list of it reads empty", key, names);
      }
      return *std::move(record);
    }
    log::Warn("remote {}: {}; using the shipped default", key, error);
  }
  return ParseTuning<Record>(defaultText, key);
}

// Every tuning record, read from its text.
#define FACET_TUNING_RECORD_(Record)                                                          \
  template std::optional<Record> ReadTuningText<Record>(std::string_view, std::string*);      \
  template Record ParseTuning<Record>(std::string_view, std::string_view);                    \
  template Record ReadTuning<Record>(const RemoteConfig&, std::string_view, std::string_view, \
                                     TuningCheck<Record>);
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

int keys::ReadAtLeast(std::string_view key, int value, int min) {
  // Read every frame by some: one warning a key is enough.
  static std::set<std::string, std::less<>> told;
  if (told.emplace(key).second)
    log::Warn("prefs: \"{}\" holds {}, below its least {}; reading it as {}", key, value, min, min);
  return min;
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
