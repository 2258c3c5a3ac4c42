// Tuning records: small lists of numbers that the publisher can change remotely. The remote value
// of a record key is the record's JSON text; the shipped default is a text resource in
// data/tuning/. A key missing from a record's text leaves that list empty.
//
// Reading never fails: remote text that does not parse as the record falls back to the shipped
// default, and a default that does not parse gives an empty record. Both are logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RecordFields.h"
#include "platform/services/RemoteConfig.h"

namespace facet {

// The level order: entry p is the index in the builder's levelJsons of the level at position p.
struct LevelFunnelData {
  std::vector<int> levelFunnel;
};
FACET_RECORD(LevelFunnelData, levelFunnel)

// Factor on gate lock power by level number (clamped lookup); 0 counts as 1.
struct DoorCoefficients {
  std::vector<float> doorCoefficients;
};
FACET_RECORD(DoorCoefficients, doorCoefficients)

// Power of each finish barrel, nearest first; the count is the number of barrels.
struct PowersList {
  std::vector<int> finalVarilPowers;
};
FACET_RECORD(PowersList, finalVarilPowers)

// Melting speed by diamond kind, and weapon effect by weapon machine.
struct ErimeHizlari {
  std::vector<float> meltSpeeds;
  std::vector<float> weaponEffectAmount;
};
FACET_RECORD(ErimeHizlari, meltSpeeds, weaponEffectAmount)

// Factor on the polishing speed by diamond kind.
struct MeltSpeedByDiamond {
  std::vector<float> multiplier;
};
FACET_RECORD(MeltSpeedByDiamond, multiplier)

// Power the weapon machine needs for each weapon level.
struct PowerNeedClass {
  std::vector<int> weaponPowers;
};
FACET_RECORD(PowerNeedClass, weaponPowers)

// Upgrade prices by upgrade level: rangePrices for upgrade 0, ratePrices for every other one.
struct PriceList {
  std::vector<int> rangePrices;
  std::vector<int> ratePrices;
};
FACET_RECORD(PriceList, rangePrices, ratePrices)

// Offer level lists: the level numbers on which each offer is shown.
struct NewDiamondShapeLevels {
  std::vector<int> levels;
};
FACET_RECORD(NewDiamondShapeLevels, levels)

struct PopUpLevels {  // new roller
  std::vector<int> popUpLevels;
};
FACET_RECORD(PopUpLevels, popUpLevels)

struct NewCollectableLevels {  // roller upgrade
  std::vector<int> popUpLevel;
};
FACET_RECORD(NewCollectableLevels, popUpLevel)

struct NewMachineLevels {
  std::vector<int> popUpLevel;
};
FACET_RECORD(NewMachineLevels, popUpLevel)

// Start-with-more: the first entry also starts the side button.
struct OpenWithMoreLevels {
  std::vector<int> levels;
};
FACET_RECORD(OpenWithMoreLevels, levels)

// Amount records: what each diamond kind, roller kind or hand adds.
struct DiamondPowerUpAmounts {  // clamped lookup with "CurrentDiamondNum"
  std::vector<int> powerAddAmount;
};
FACET_RECORD(DiamondPowerUpAmounts, powerAddAmount)

struct RollerPowerUpAmounts {  // clamped lookup with "CurrentRollerNum"
  std::vector<int> powerAddAmount;
};
FACET_RECORD(RollerPowerUpAmounts, powerAddAmount)

struct HandPowerUpAmounts {  // indexed by "CurrentHandNumber"
  std::vector<int> powerAddAmount;
  std::vector<int> rangeAddAmount;
  std::vector<int> rateAddAmount;
};
FACET_RECORD(HandPowerUpAmounts, powerAddAmount, rangeAddAmount, rateAddAmount)

// The record in a tuning text, or nothing with the reason in `error`.
// These three are defined in Tuning.cpp for each record above, so the JSON reader stays out of
// this header.
template <typename Record>
std::optional<Record> ReadTuningText(std::string_view text, std::string* error);

// The record in `text`; an empty record, logged with `source`, when it does not parse.
template <typename Record>
Record ParseTuning(std::string_view text, std::string_view source);

// Whether a record's numbers are ones the game can use; false with the reason in `error`.
template <typename Record>
using TuningCheck = bool (*)(const Record&, std::string* error);

// Reads a record key: the remote text when there is one, it parses and passes `check`, else
// `defaultText`.
template <typename Record>
Record ReadTuning(const RemoteConfig& remote, std::string_view key, std::string_view defaultText,
                  TuningCheck<Record> check = nullptr);

// A price list the shop can charge: no price below 0 (a negative one would pay the player).
bool PricesCanBeCharged(const PriceList& prices, std::string* error);

// The entry at `index`, or the last entry when the index is at or past the end (a negative index
// gives the first). An empty list gives `fallback`.
template <typename T>
T ClampedAt(const std::vector<T>& list, int index, T fallback = T{}) {
  if (list.empty()) return fallback;
  if (index < 0) return list.front();
  return static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : list.back();
}

// Whether `level` is listed in an offer's level record.
bool IsOfferLevel(const std::vector<int>& levels, int level);

// Whether `level` is a hand-offer level: divisible by the frequency. A frequency of 0 makes none.
bool IsHandOfferLevel(int level, int frequency);

}  // namespace facet
