// Every key the game keeps progress under or takes tuning from, with its type and its start value
// or default. No other file spells a key: read and write through these.
//
//   int level = keys::Level.GetOrStart(prefs);   // saved progress, with the start-value rule
//   keys::LevelPref.Set(prefs, next);
//   float f = keys::MultiplierSpeedMultiplier.Get(remote);            // remote number
//   PowersList p = keys::FinalVarilPowers.Read(remote, defaultPowers);  // remote record
//
// Progress lives in PrefsStore: a key never written reads 0. A key whose start value is not 0 is
// given it by its owner the first time the owner reads exactly 0 (GetOrStart). Remote numbers
// fall back to the default here; remote records to the text of their shipped resource.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "level/Tuning.h"
#include "platform/services/PrefsStore.h"
#include "platform/services/RemoteConfig.h"

namespace facet::keys {

// a + b held at the ends of int's range: a stored counter stops at its largest value instead of
// wrapping to a negative one (a save at the top would come back as level -2147483648).
constexpr int SaturatedSum(std::int64_t a, std::int64_t b) {
  const std::int64_t sum = a + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// A float as an int (toward zero), held at the ends of int's range the same way; not a number
// is 0.
constexpr int SaturatedInt(float v) {
  constexpr float kTop = 2147483648.0f;  // 2^31, the first float past the largest int
  if (!(v == v)) return 0;
  return v >= kTop ? INT_MAX : v <= -kTop ? INT_MIN : static_cast<int>(v);
}

// `value`, a saved `key` below `min`, read as `min`: the first time for each key, a warning names
// the key and what it held.
int ReadAtLeast(std::string_view key, int value, int min);

// A saved integer.
struct IntKey {
  std::string_view name;
  int start = 0;      // written by the key's owner when it reads 0
  int min = INT_MIN;  // a stored value below it (a damaged or hand-edited save) reads as it

  int Get(const PrefsStore& prefs) const {
    const int value = prefs.GetInt(name);
    return value < min ? ReadAtLeast(name, value, min) : value;
  }
  void Set(PrefsStore& prefs, int value) const { prefs.SetInt(name, value); }
  // Adds to the stored value, saturating.
  void Add(PrefsStore& prefs, std::int64_t delta) const { Set(prefs, SaturatedSum(Get(prefs), delta)); }
  // The value, after writing `start` when the stored value is exactly 0.
  int GetOrStart(PrefsStore& prefs) const {
    int value = Get(prefs);
    if (value == 0 && start != 0) Set(prefs, value = start);
    return value;
  }
};

// A saved float.
struct FloatKey {
  std::string_view name;
  float start = 0;

  float Get(const PrefsStore& prefs) const { return prefs.GetFloat(name); }
  void Set(PrefsStore& prefs, float value) const { prefs.SetFloat(name, value); }
  float GetOrStart(PrefsStore& prefs) const {
    float value = Get(prefs);
    if (value == 0.0f && start != 0.0f) Set(prefs, value = start);
    return value;
  }
};

// A remote integer or float with the default the game ships.
struct RemoteInt {
  std::string_view name;
  int fallback;
  int Get(const RemoteConfig& remote) const { return remote.GetInt(name, fallback); }
};
// A remote float outside [min, max] gives the default, with a warning: 3e38 as a factor would
// carry the game's arithmetic past what an int or a physics step can hold.
struct RemoteFloat {
  std::string_view name;
  float fallback;
  float min = 0.0f;
  float max = 1000.0f;
  float Get(const RemoteConfig& remote) const { return remote.GetFloat(name, fallback, min, max); }
};

// A tuning record that only ships as a text resource (no remote key).
template <typename Record>
struct ShippedRecord {
  std::string_view resource;  // the default text, relative to the shipped data folder
  Record Parse(std::string_view text) const { return ParseTuning<Record>(text, resource); }
};

// A remote tuning record: the remote text of `name`, else the text of its default resource.
// The reading component holds that text as a scene value (defaultPowers, defaultCoefficients...);
// `resource` names the shipped file the scene loads it from.
// A remote record that does not pass `check` gives the shipped default, with a warning.
template <typename Record>
struct RemoteRecord {
  std::string_view name;
  std::string_view resource;
  TuningCheck<Record> check = nullptr;
  Record Read(const RemoteConfig& remote, std::string_view defaultText) const {
    return ReadTuning<Record>(remote, name, defaultText, check);
  }
  RemoteKey Known() const {
    return {std::string(name), RemoteKey::Kind::Record, [](std::string_view text, std::string* error) {
              return ReadTuningText<Record>(text, error).has_value();
            }};
  }
};

// ---- Saved progress -----------------------------------------------------------------------

inline constexpr IntKey Level{"Level", 1, 0};              // shown level number, from 1
inline constexpr IntKey LevelPref{"LevelPref"};            // position in the level order to build
inline constexpr IntKey LevelsFinished{"LevelsFinished"};  // 1: the order was played through
inline constexpr IntKey OldRandomLevel{"OldRandomLevel"};  // position drawn last
inline constexpr IntKey Coin{"Coin"};
inline constexpr IntKey RewWatched{"RewWatched"};  // cleared when each level scene is created
inline constexpr IntKey RateAsked{"RateAsked"};
inline constexpr IntKey Reward{"Reward"};  // reward number of the latest rewarded request
inline constexpr IntKey HandRejected{"HandRejected"};
// The owned items: each counts up from 0, the start look (or the machine's first level), and a
// count below 0 reads as 0, where it wore no look at all: a drum with no diamond shown, no hands.
inline constexpr IntKey CurrentHandNumber{"CurrentHandNumber", 0, 0};  // hands offered while <= 24
inline constexpr IntKey GotHand{"GotHand"};
inline constexpr IntKey CurrentDiamondNum{"CurrentDiamondNum", 0, 0};
inline constexpr IntKey GotNewDiamond{"GotNewDiamond"};
inline constexpr IntKey CurrentRollerNum{"CurrentRollerNum", 0, 0};
inline constexpr IntKey GotRoller{"GotRoller"};
inline constexpr IntKey CurrentMachineNum{"CurrentMachineNum", 0, 0};
inline constexpr IntKey GotMachine{"GotMachine"};
inline constexpr IntKey MaxLevel{"MaxLevel"};    // highest weapon index the machine reached
inline constexpr IntKey HighScore{"HighScore"};  // farthest finish barrel; 0 hides the mark
inline constexpr IntKey StartDiamondAmount{"StartDiamondAmount"};
inline constexpr IntKey PowerLevel{"PowerLevel"};  // level of upgrade 0, "Power"
inline constexpr IntKey CountLevel{"CountLevel"};  // level of upgrade 1, "Count"
// Player settings, 1 on and 2 off: an unwritten key reads 0 and is given the start value, on.
inline constexpr IntKey VibrationOn{"VibrationOn", 1};
inline constexpr IntKey SoundOn{"SoundOn", 1};                    // the effects
inline constexpr IntKey MusicOn{"MusicOn", 1};                    // the menu music
inline constexpr IntKey AnalyticsConsent{"AnalyticsConsent", 1};  // analytics and personalised ads
inline constexpr FloatKey Power{"Power", 1.0f};
inline constexpr FloatKey FireRate{"FireRate", 2.0f};
inline constexpr FloatKey FireRange{"FireRange", 8.0f};
inline constexpr FloatKey FirePower{"FirePower", 1.0f};

// An upgrade's level is kept under its name followed by "Level" ("Power" -> "PowerLevel"), so
// renaming an upgrade starts it again from 0.
inline std::string UpgradeLevelKey(std::string_view upgradeName) {
  return std::string(upgradeName) + "Level";
}
inline int GetUpgradeLevel(const PrefsStore& prefs, std::string_view upgradeName) {
  return prefs.GetInt(UpgradeLevelKey(upgradeName));
}
inline void SetUpgradeLevel(PrefsStore& prefs, std::string_view upgradeName, int level) {
  prefs.SetInt(UpgradeLevelKey(upgradeName), level);
}

// ---- Remote numbers -------------------------------------------------------------------------

inline constexpr RemoteInt InterBefore{"InterBefore", 0};  // 0 on advance, 1 on win, else never
inline constexpr RemoteInt InterFirstLevel{"InterFirstLevel", 2};
inline constexpr RemoteInt NewHandFrequency{"NewHandFrequency", 4};
inline constexpr RemoteInt DoubleShootFirstLevel{"DoubleShootFirstLevel", 4};
inline constexpr RemoteInt RateUsLevel{"RateUsLevel", 2};
inline constexpr RemoteInt FreeReward{"FreeReward", 0};
inline constexpr RemoteInt SideAddMore{"SideAddMore", 1};
inline constexpr RemoteFloat InGameVarilTime{"InGameVarilTime", 5.0f, 0.0f, 3600.0f};  // seconds
inline constexpr RemoteFloat MultiplierSpeedMultiplier{"Multiplier_Speed_Multiplier", 3.0f, 0.0f, 100.0f};
inline constexpr RemoteFloat CountUpgradeIncreaseMultiplier{"Count_Upgrade_Increase_Multiplier", 0.4f};
inline constexpr RemoteFloat PowerUpgradeIncreaseMultiplier{"Power_Upgrade_Increase_Multiplier", 0.4f};
inline constexpr RemoteFloat DoubleShotIncreaseMultiplierDoor{"double_shot_increase_multiplier_door", 1.0f};
inline constexpr RemoteFloat DoubleShotIncreaseMultiplierMiniGame{"double_shot_increase_multiplier_mini_game",
                                                                  1.0f};
inline constexpr RemoteFloat DoubleShotLevelEndMultiplier{"double_shot_level_end_multiplier", 2.0f};

// ---- Remote records, with the shipped file of their default text ------------------------------
// Two are named like their record types; inside this namespace write the types as facet::Name.

inline constexpr RemoteRecord<LevelFunnelData> LevelFunnel{"LevelFunnel", "tuning/LevelFunnel.json"};
inline constexpr RemoteRecord<facet::DoorCoefficients> DoorCoefficients{"DoorCoefficients",
                                                                        "tuning/DoorCoefficients.json"};
inline constexpr RemoteRecord<PowersList> FinalVarilPowers{"FinalVarilPowers",
                                                           "tuning/FinalVarilPowers.json"};
inline constexpr RemoteRecord<ErimeHizlari> MiniGameMeltSpeeds{"MiniGameMeltSpeeds",
                                                               "tuning/MiniGameMeltSpeeds.json"};
inline constexpr RemoteRecord<PowerNeedClass> WeaponPowersNeeded{"WeaponPowersNeeded",
                                                                 "tuning/WeaponPowersNeeded.json"};
inline constexpr RemoteRecord<PriceList> UpgradePrices{"UpgradePrices", "tuning/UpgradePrices.json",
                                                       PricesCanBeCharged};
inline constexpr RemoteRecord<NewDiamondShapeLevels> NewDiamondLevels{"NewDiamondLevels",
                                                                      "tuning/NewDiamondLevels.json"};
inline constexpr RemoteRecord<DiamondPowerUpAmounts> DiamondOffers{"DiamondOffers",
                                                                   "tuning/DiamondOffers.json"};
inline constexpr RemoteRecord<PopUpLevels> NewRollerLevels{"NewRollerLevels", "tuning/NewRollerLevels.json"};
inline constexpr RemoteRecord<NewCollectableLevels> RollerUpgradeLevels{"RollerUpgradeLevels",
                                                                        "tuning/RollerUpgradeLevels.json"};
inline constexpr RemoteRecord<facet::NewMachineLevels> NewMachineLevels{"NewMachineLevels",
                                                                        "tuning/NewMachineLevels.json"};
inline constexpr RemoteRecord<OpenWithMoreLevels> AddMoreLevels{"AddMoreLevels", "tuning/AddMoreLevels.json"};

// Every remote key with the type its reader takes, for the check of a whole remote document.
inline std::vector<RemoteKey> KnownRemoteKeys() {
  std::vector<RemoteKey> known;
  for (const RemoteInt& k : {InterBefore, InterFirstLevel, NewHandFrequency, DoubleShootFirstLevel,
                             RateUsLevel, FreeReward, SideAddMore}) {
    known.push_back({std::string(k.name), RemoteKey::Kind::Int, nullptr});
  }
  for (const RemoteFloat& k : {InGameVarilTime, MultiplierSpeedMultiplier, CountUpgradeIncreaseMultiplier,
                               PowerUpgradeIncreaseMultiplier, DoubleShotIncreaseMultiplierDoor,
                               DoubleShotIncreaseMultiplierMiniGame, DoubleShotLevelEndMultiplier}) {
    known.push_back({std::string(k.name), RemoteKey::Kind::Float, nullptr});
  }
  for (RemoteKey k : {LevelFunnel.Known(), DoorCoefficients.Known(), FinalVarilPowers.Known(),
                      MiniGameMeltSpeeds.Known(), WeaponPowersNeeded.Known(), UpgradePrices.Known(),
                      NewDiamondLevels.Known(), DiamondOffers.Known(), NewRollerLevels.Known(),
                      RollerUpgradeLevels.Known(), NewMachineLevels.Known(), AddMoreLevels.Known()}) {
    known.push_back(std::move(k));
  }
  return known;
}

// Records that ship as text without a remote key.
inline constexpr ShippedRecord<MeltSpeedByDiamond> DiamondMeltSpeed{"tuning/MeltSpeedByDiamond.json"};
inline constexpr ShippedRecord<RollerPowerUpAmounts> RollerPowerUps{"tuning/RollerPowerUpAmounts.json"};
inline constexpr ShippedRecord<HandPowerUpAmounts> HandPowerUps{"tuning/HandPowerUpAmounts.json"};

}  // namespace facet::keys
