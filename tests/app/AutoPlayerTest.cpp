// The sim's finger on small levels: what it counts per level, how its skills differ, and what it
// taps on the shop, on the win screen and on an advertisement.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoPlayer.h"
#include "app/Sim.h"
#include "level/Keys.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

std::vector<nlohmann::json> Lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class AutoPlayerTest : public RunFixture {
 protected:
  std::vector<nlohmann::json> Play(const app::SimOptions& options, app::Finger* finger = nullptr) {
    std::ostringstream out, err;
    int code = finger ? app::PlayLevels(world, options, *finger, out, err)
                      : app::PlayLevels(world, options, out, err);
    EXPECT_EQ(code, 0) << err.str();
    return Lines(out.str());
  }

  // A button on a screen, drawn on top of what is there, that records its presses.
  GameObject& AddButton(GameObject& screen, const char* name, Vec2 anchor, std::function<void()> onClick) {
    GameObject& b = world.CreateObject(name, &screen);
    b.AddComponent<UiRect>().AnchorAt(anchor, {200, 120});
    b.AddComponent<UiImage>();
    b.AddComponent<UiButton>().onClick = std::move(onClick);
    return b;
  }
};

// Rows of one gate each, so the vehicle drives through every one.
void AddGateRow(LevelData& level, float z, float x, float amount, float lock) {
  level.DoorPositions.push_back({x, 0, z});
  level.doorAmount.push_back(amount);
  level.lockAmount.push_back(lock);
  level.doorTypes.push_back(DoorType::Amount);
  level.doorMoveBools.push_back(false);
  level.questionMarkDoor.push_back(false);
  level.closedDoor.push_back(false);
  level.pervaneDoor.push_back(false);
  level.climberDoor.push_back(false);
}

TEST_F(AutoPlayerTest, CountsTheLocksItOpensAndTheTimeFromTheStartTap) {
  LevelData level = StraightLevel(90);
  AddGateRow(level, 20, 0, 5, 0);     // open: nothing to count
  AddGateRow(level, 40, 0, 5, 2);     // a lock the stack drains on the way in
  AddGateRow(level, 60, 0, 5, 5000);  // a lock it never gets through
  levels = {level, level};
  Load();
  auto lines = Play({.levels = 2, .framesPerLevel = 60 * 60, .autoplay = true});
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    EXPECT_EQ(line["gates_opened"], 1) << line;
    // The start screen takes a moment; the seconds are this level's own, not the run's.
    const double frames = line["frames"].get<double>() / 60.0;
    EXPECT_LE(line["seconds"].get<double>(), frames) << line;
    EXPECT_GT(line["seconds"].get<double>(), frames - 1.0) << line;
    EXPECT_FALSE(line.contains("machine_level")) << "no arena on this level";
  }
}

TEST_F(AutoPlayerTest, AWeakerSkillTakesWorseGatesTheSameWayForTheSameSeed) {
  // Rows of a small gain beside a loss no stack outgrows on the way in.
  LevelData level = StraightLevel(100);
  for (int row = 0; row < 3; ++row) {
    const float z = 25.0f + 20.0f * static_cast<float>(row);
    AddGateRow(level, z, -1.55f, 3, 0);
    AddGateRow(level, z, 1.55f, -40, 0);
  }
  levels = {level, level, level, level};
  SetRemote(
      R"({"DoubleShootFirstLevel": 99, "NewHandFrequency": 99, "InterBefore": 2})");  // no offers between
  Load();
  // One level each, from the same start: the stack goes back to one diamond every level.
  auto play = [&](app::Skill skill, std::uint64_t seed) {
    app::AutoPlayer player({.skill = skill, .seed = seed});
    nlohmann::json line = Play({.levels = 1, .framesPerLevel = 60 * 90, .autoplay = true}, &player).at(0);
    line.erase("level");
    line.erase("position");
    line.erase("file");
    line.erase("offers");   // each play is a level further on, with its own offers
    line.erase("balance");  // and with the coins of the plays before
    return line;
  };
  const auto good = play(app::kGood, 1);
  const auto careless = play(app::kCareless, 1);
  EXPECT_LT(careless["diamonds"].get<int>(), good["diamonds"].get<int>()) << careless << "\n" << good;
  EXPECT_EQ(play(app::kCareless, 1), careless);
  EXPECT_EQ(play(app::kGood, 5), good);  // the best player makes no draws
}

TEST_F(AutoPlayerTest, BuysUpgradesOnlyWhileTheCoinsPayForThem) {
  levels = {StraightLevel(60)};
  Load();
  // Enough for the first count and power levels (100 each), not for the second ones (160, 150).
  keys::Coin.Set(prefs(), 300);
  // The shop's buttons as the start screen has them; stand-ins that take the shipped prices where
  // the shop is not built.
  bool askedForAnAdvertisement = false;
  auto standIn = [&](const char* name, keys::IntKey level, std::vector<int> prices, float y) {
    if (world.FindByName(name)) return;
    AddButton(*gm().startCanvas, name, {0.5f, y}, [&, level, prices] {
      const int price = prices[std::min(static_cast<std::size_t>(level.Get(prefs())), prices.size() - 1)];
      if (keys::Coin.Get(prefs()) < price) {
        askedForAnAdvertisement = true;
        return;
      }
      keys::Coin.Set(prefs(), keys::Coin.Get(prefs()) - price);
      level.Set(prefs(), level.Get(prefs()) + 1);
    });
  };
  standIn("CountUpgradeButton", keys::CountLevel, {100, 160, 240}, 0.15f);
  standIn("PowerUpgradeButton", keys::PowerLevel, {100, 150, 225}, 0.08f);
  app::AutoPlayer player({.upgrades = true});
  for (int i = 0; i < 60 && !gm().started; ++i) {
    player.BeforeFrame(world);
    Step();
  }
  EXPECT_TRUE(gm().started);  // and then it starts the run
  EXPECT_EQ(keys::CountLevel.Get(prefs()), 1);
  EXPECT_EQ(keys::PowerLevel.Get(prefs()), 1);
  EXPECT_EQ(keys::Coin.Get(prefs()), 100);
  EXPECT_FALSE(askedForAnAdvertisement);
  EXPECT_EQ(world.services().ads->shownCount(), 0u);
}

TEST_F(AutoPlayerTest, TheMultipliedContinueIsTakenFirstAndThePlainOneWhenItFails) {
  struct Case {
    app::MultiplierMode multiplier;
    app::AdMode ads;
    std::size_t shown;  // rewarded advertisements shown on the win screen
  };
  const Case cases[] = {{app::MultiplierMode::Always, app::AdMode::Finished, 1},
                        {app::MultiplierMode::Always, app::AdMode::Failed, 0},
                        {app::MultiplierMode::Never, app::AdMode::Finished, 0}};
  levels = {StraightLevel(60), StraightLevel(60), StraightLevel(60), StraightLevel(60)};
  SetRemote(R"({"InterBefore": 2})");  // no interstitials to count along
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(app::Name(c.multiplier)) + ", " + std::string(app::Name(c.ads)));
    AdService& ads = *world.services().ads;
    app::ApplyAdMode(ads, c.ads);
    app::AutoPlayer player({.ads = c.ads, .multiplier = c.multiplier});
    while (!gm().winCanvas->activeSelf()) {
      player.BeforeFrame(world);
      Step();
    }
    ASSERT_NE(gm().winCanvas->FindChild(content::kNextRewardedButton), nullptr);
    const std::size_t shownBefore = ads.shownCount();
    const Ref<GameManager> level(&gm());
    int frames = 0;
    for (; level && frames < 60 * 30; ++frames) {
      player.BeforeFrame(world);
      Step();
    }
    EXPECT_FALSE(level) << "the win screen was left";
    EXPECT_EQ(ads.shownCount() - shownBefore, c.shown);
    if (c.multiplier == app::MultiplierMode::Always) {
      EXPECT_GT(frames, 180) << "it waited for the multiplied payout or for the buttons to come back";
    }
  }
}

TEST(AutoPlayerAdTest, EachAdModeEndsARewardedAdvertisementItsOwnWay) {
  struct Case {
    app::AdMode mode;
    RewardedOutcome outcome;
  };
  const Case cases[] = {{app::AdMode::Finished, RewardedOutcome::Finished},
                        {app::AdMode::Skipped, RewardedOutcome::Skipped},
                        {app::AdMode::Failed, RewardedOutcome::Failed},
                        {app::AdMode::Unavailable, RewardedOutcome::Failed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(app::Name(c.mode));
    Services services = Services::ForTests(1);
    World world(&services);
    AdService& ads = *services.ads;
    app::ApplyAdMode(ads, c.mode);
    ads.initLegacy("key", true);
    world.StepSeconds(1);
    std::vector<RewardedOutcome> outcomes;
    ads.OnRewardedResult([&](RewardedOutcome o) { outcomes.push_back(o); });
    ads.showRewardedVideo(RewardedAdCategory::Upgrade, "test");
    app::AutoPlayer player({.ads = c.mode});
    for (int i = 0; i < 60 * 8; ++i) {
      player.BeforeFrame(world);
      world.Step();
    }
    EXPECT_EQ(outcomes, std::vector<RewardedOutcome>{c.outcome});
    EXPECT_FALSE(ads.showing());
  }
}

}  // namespace
}  // namespace facet::test
