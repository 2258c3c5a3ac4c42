// Keys and tuning records: the start-value rule, remote records with their shipped fallbacks,
// clamped lookups, offer levels, and the shipped default texts themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "level/Keys.h"
#include "platform/Records.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

using test::LogCapture;

TEST(KeysTest, StartValuesAreWrittenWhenTheStoredValueIsZero) {
  MemoryPrefs prefs;
  EXPECT_EQ(keys::Level.GetOrStart(prefs), 1);  // first run
  EXPECT_EQ(keys::Level.Get(prefs), 1);
  keys::Level.Set(prefs, 7);
  EXPECT_EQ(keys::Level.GetOrStart(prefs), 7);
  EXPECT_EQ(keys::LevelPref.GetOrStart(prefs), 0);  // start value 0: nothing written
  EXPECT_FALSE(prefs.HasKey(keys::LevelPref.name));

  // A float stored as exactly 0 is put back to its start value, so none can stay 0.
  for (const keys::FloatKey* key : {&keys::Power, &keys::FireRate, &keys::FireRange, &keys::FirePower}) {
    SCOPED_TRACE(key->name);
    key->Set(prefs, 0.0f);
    EXPECT_EQ(key->GetOrStart(prefs), key->start);
    EXPECT_EQ(key->Get(prefs), key->start);
    EXPECT_GT(key->start, 0.0f);
  }
  keys::SetUpgradeLevel(prefs, "Power", 3);  // the upgrade named "Power" is the one the gates read
  EXPECT_EQ(keys::PowerLevel.Get(prefs), 3);
  EXPECT_EQ(keys::GetUpgradeLevel(prefs, "Powerr"), 0);
}

TEST(KeysTest, NoTwoKeysShareAName) {
  const std::string_view names[] = {
      keys::Level.name, keys::LevelPref.name, keys::LevelsFinished.name, keys::OldRandomLevel.name,
      keys::Coin.name, keys::RewWatched.name, keys::RateAsked.name, keys::Reward.name,
      keys::HandRejected.name, keys::CurrentHandNumber.name, keys::GotHand.name, keys::CurrentDiamondNum.name,
      keys::GotNewDiamond.name, keys::CurrentRollerNum.name, keys::GotRoller.name,
      keys::CurrentMachineNum.name, keys::GotMachine.name, keys::MaxLevel.name, keys::HighScore.name,
      keys::StartDiamondAmount.name, keys::PowerLevel.name, keys::CountLevel.name, keys::Power.name,
      keys::FireRate.name, keys::FireRange.name, keys::FirePower.name,
      // remote
      keys::InterBefore.name, keys::InterFirstLevel.name, keys::NewHandFrequency.name,
      keys::DoubleShootFirstLevel.name, keys::RateUsLevel.name, keys::FreeReward.name, keys::SideAddMore.name,
      keys::InGameVarilTime.name, keys::MultiplierSpeedMultiplier.name,
      keys::CountUpgradeIncreaseMultiplier.name, keys::PowerUpgradeIncreaseMultiplier.name,
      keys::DoubleShotIncreaseMultiplierDoor.name, keys::DoubleShotIncreaseMultiplierMiniGame.name,
      keys::DoubleShotLevelEndMultiplier.name, keys::LevelFunnel.name, keys::DoorCoefficients.name,
      keys::FinalVarilPowers.name, keys::MiniGameMeltSpeeds.name, keys::WeaponPowersNeeded.name,
      keys::UpgradePrices.name, keys::NewDiamondLevels.name, keys::DiamondOffers.name,
      keys::NewRollerLevels.name, keys::RollerUpgradeLevels.name, keys::NewMachineLevels.name,
      keys::AddMoreLevels.name};
  std::set<std::string_view> seen;
  for (std::string_view name : names) EXPECT_TRUE(seen.insert(name).second) << name;
}

TEST(TuningTest, ARecordComesFromTheRemoteTextWhenItReadsElseFromTheDefault) {
  const std::string defaults = R"({"finalVarilPowers":[5,10,15]})";
  struct Case {
    const char* remote;  // null: no remote value
    std::vector<int> powers;
    bool logged;
    bool warned = false;
  };
  const Case cases[] = {
      {nullptr, {5, 10, 15}, false},
      {R"({"finalVarilPowers":[1,2]})", {1, 2}, false},
      {R"({"finalVarilPowers":[]})", {}, false},
      // A key missing from the text: an empty list, and a warning when the record names none
      // of its keys (a misspelt record would take every barrel away).
      {R"({"somethingElse":[1]})", {}, false, true},
      {R"({"finalVarilPowers":[1,"two"]})", {5, 10, 15}, true},
      {R"({"finalVarilPowers":[1.5]})", {5, 10, 15}, true},  // int lists take integers only
      {"[1,2", {5, 10, 15}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote ? c.remote : "none");
    RemoteConfig remote;
    LogCapture log;
    if (c.remote) {
      Json doc = Json::object();
      doc["FinalVarilPowers"] = c.remote;
      // A record that does not read is refused with its whole document.
      EXPECT_EQ(remote.LoadDocument(DumpJson(doc)), !c.logged);
    }
    EXPECT_EQ(keys::FinalVarilPowers.Read(remote, defaults).finalVarilPowers, c.powers);
    EXPECT_EQ(log.Count(LogLevel::Error) > 0, c.logged);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warned ? 1 : 0);
  }

  LogCapture log;  // a broken default gives an empty record, loudly
  EXPECT_TRUE(keys::FinalVarilPowers.Read(RemoteConfig{}, "{oops").finalVarilPowers.empty());
  EXPECT_GT(log.Count(LogLevel::Error), 0);
}

// Numbers no design would send give the shipped value, with one warning: a factor of 3e38 or a
// negative price would carry the game past what its arithmetic holds, or pay the player to buy.
TEST(TuningTest, OutOfRangeNumbersAndNegativePricesGiveTheShippedValue) {
  RemoteConfig remote;
  ASSERT_TRUE(remote.LoadDocument(
      R"({"Multiplier_Speed_Multiplier":3e38,"Count_Upgrade_Increase_Multiplier":-1,"InGameVarilTime":7,)"
      R"("UpgradePrices":{"rangePrices":[10,-2147483648],"ratePrices":[5]}})"));
  LogCapture log;
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(keys::MultiplierSpeedMultiplier.Get(remote), 3.0f);
    EXPECT_EQ(keys::CountUpgradeIncreaseMultiplier.Get(remote), 0.4f);
    EXPECT_EQ(keys::InGameVarilTime.Get(remote), 7.0f);  // in range: as sent
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);  // once per key, though read every frame
  const std::string shipped = R"({"rangePrices":[100],"ratePrices":[50]})";
  EXPECT_EQ(keys::UpgradePrices.Read(remote, shipped).rangePrices, (std::vector<int>{100}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST(TuningTest, ClampedLookupTakesTheLastEntryPastTheEnd) {
  const std::vector<int> prices{100, 200, 300};
  EXPECT_EQ(ClampedAt(prices, 0), 100);
  EXPECT_EQ(ClampedAt(prices, 2), 300);
  EXPECT_EQ(ClampedAt(prices, 3), 300);
  EXPECT_EQ(ClampedAt(prices, 1'000'000), 300);
  EXPECT_EQ(ClampedAt(prices, -1), 100);
  EXPECT_EQ(ClampedAt(std::vector<float>{}, 4, 1.0f), 1.0f);
}

TEST(TuningTest, OfferAndHandOfferLevels) {
  EXPECT_TRUE(IsOfferLevel({3, 9, 15}, 9));
  EXPECT_FALSE(IsOfferLevel({3, 9, 15}, 10));
  EXPECT_FALSE(IsOfferLevel({}, 1));
  for (int level = 1; level <= 12; ++level) {
    EXPECT_TRUE(IsHandOfferLevel(level, 1));
    EXPECT_FALSE(IsHandOfferLevel(level, 0));  // frequency 0: no hand offers at all
    EXPECT_EQ(IsHandOfferLevel(level, 4), level % 4 == 0);
  }
  EXPECT_TRUE(IsHandOfferLevel(std::numeric_limits<int>::min(), -1));  // no overflow trap
}

std::string Shipped(std::string_view resource) {
  std::ifstream in(std::filesystem::path(FACET_DATA_DIR) / resource);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The defaults the game ships: each reads as its record, with what its readers need.
TEST(TuningTest, TheShippedDefaultsReadAsTheirRecords) {
  RemoteConfig none;
  LogCapture log;
  auto order = keys::LevelFunnel.Read(none, Shipped(keys::LevelFunnel.resource)).levelFunnel;
  EXPECT_GE(order.size(), 5u);
  auto coefficients = keys::DoorCoefficients.Read(none, Shipped(keys::DoorCoefficients.resource));
  EXPECT_FALSE(coefficients.doorCoefficients.empty());
  EXPECT_FALSE(
      keys::FinalVarilPowers.Read(none, Shipped(keys::FinalVarilPowers.resource)).finalVarilPowers.empty());
  auto melt = keys::MiniGameMeltSpeeds.Read(none, Shipped(keys::MiniGameMeltSpeeds.resource));
  EXPECT_EQ(melt.meltSpeeds.size(), 3u);  // one per diamond kind
  EXPECT_FALSE(melt.weaponEffectAmount.empty());
  EXPECT_EQ(keys::DiamondMeltSpeed.Parse(Shipped(keys::DiamondMeltSpeed.resource)).multiplier.size(), 3u);
  EXPECT_GE(
      keys::WeaponPowersNeeded.Read(none, Shipped(keys::WeaponPowersNeeded.resource)).weaponPowers.size(),
      17u);
  auto prices = keys::UpgradePrices.Read(none, Shipped(keys::UpgradePrices.resource));
  EXPECT_FALSE(prices.rangePrices.empty());
  EXPECT_FALSE(prices.ratePrices.empty());
  EXPECT_FALSE(keys::NewDiamondLevels.Read(none, Shipped(keys::NewDiamondLevels.resource)).levels.empty());
  EXPECT_FALSE(keys::DiamondOffers.Read(none, Shipped(keys::DiamondOffers.resource)).powerAddAmount.empty());
  EXPECT_FALSE(keys::NewRollerLevels.Read(none, Shipped(keys::NewRollerLevels.resource)).popUpLevels.empty());
  EXPECT_FALSE(
      keys::RollerUpgradeLevels.Read(none, Shipped(keys::RollerUpgradeLevels.resource)).popUpLevel.empty());
  EXPECT_FALSE(
      keys::NewMachineLevels.Read(none, Shipped(keys::NewMachineLevels.resource)).popUpLevel.empty());
  EXPECT_FALSE(keys::AddMoreLevels.Read(none, Shipped(keys::AddMoreLevels.resource)).levels.empty());
  EXPECT_FALSE(keys::RollerPowerUps.Parse(Shipped(keys::RollerPowerUps.resource)).powerAddAmount.empty());
  auto hands = keys::HandPowerUps.Parse(Shipped(keys::HandPowerUps.resource));
  EXPECT_EQ(hands.powerAddAmount.size(), 25u);  // hands 0 to 24
  EXPECT_EQ(hands.rangeAddAmount.size(), 25u);
  EXPECT_EQ(hands.rateAddAmount.size(), 25u);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;

  // Weapon thresholds rise, so every machine level needs more than the one before.
  auto needs = keys::WeaponPowersNeeded.Read(none, Shipped(keys::WeaponPowersNeeded.resource)).weaponPowers;
  for (std::size_t i = 1; i < needs.size(); ++i) EXPECT_GT(needs[i], needs[i - 1]);
}

}  // namespace
}  // namespace facet
