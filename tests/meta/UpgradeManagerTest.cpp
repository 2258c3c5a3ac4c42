// The upgrade shop: prices by level, coins or an advertisement, the two analytics forms, the
// price record's fallbacks and a purchase that always saves coins and level together.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "level/Keys.h"
#include "meta/OfferTestSupport.h"
#include "meta/UpgradeManager.h"
#include "platform/Tween.h"
#include "platform/services/SqlitePrefs.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "support/SceneFixture.h"
#include "support/ServicesTestSupport.h"

namespace facet::test {
namespace {

// The first list prices upgrade 0 and the second upgrade 1. The coin amounts in the tests are
// picked against these numbers, so changing an entry also changes expected sums, such as 130 - 100
// = 30 in the save test.
constexpr const char* kPrices = R"({"rangePrices":[100,150,225],"ratePrices":[50,80]})";

class UpgradeManagerTest : public SceneFixture {
 protected:
  // Looked up on every call, because the save test swaps the store inside the services; a
  // reference kept from before the swap would point at the old one.
  PrefsStore& prefs() { return *world.services().prefs; }

  // A shop of the two upgrades, each a button with its image, level and price labels.
  UpgradeManager& Shop(const char* shipped = kPrices) {
    // The fields are filled in the callback, not after the call: the tests read labels and loaded
    // prices as soon as Shop returns, without stepping a frame.
    return MakeLive<UpgradeManager>(world, "Shop", [&](UpgradeManager& shop) {
      shop.upgradePrices = {"prices", shipped};
      for (const char* name : {"Power", "Count"}) {
        // Button and image share one object, which is how the later tests reach the UiButton,
        // through upgradeImage's game object.
        GameObject& button = world.CreateObject(std::string(name) + "Button");
        button.AddComponent<UiButton>();
        UpgradeClass u;
        u.upgradeName = name;
        u.upgradeImage = Ref<UiImage>(&button.AddComponent<UiImage>());
        // The order matters: the first sprite is expected while coins can pay, the second while
        // the shop offers an advertisement.
        u.sprites = {{"buy", Color::Hex(0x00ff00)}, {"ad", Color::Hex(0x0000ff)}};
        u.upgradeLevelText = Ref<UiLabel>(&world.CreateObject("Level", &button).AddComponent<UiLabel>());
        GameObject& price = world.CreateObject("Price", &button);
        // A height other than zero, so that a label moved sideways for "FREE" can be seen to keep
        // its own y.
        price.SetLocalPosition({0, 7, 0});
        u.upgradePriceText = Ref<UiLabel>(&price.AddComponent<UiLabel>());
        shop.upgrades.push_back(u);
      }
    });
  }
  const UiLabel& PriceText(UpgradeManager& shop, int i) { return *shop.upgrades[i].upgradePriceText; }
};

TEST_F(UpgradeManagerTest, PricesAtBelowAndPastTheList) {
  struct Case {
    int level, coins;
    bool paidWithCoins;
    int coinsAfter;
    std::string priceText;   // before the press
    std::string levelAfter;  // the level label after the press
  };
  // The price is the entry at the saved level, or the last entry past the end: level 7 with three
  // prices still costs 225, so 300 coins leave 75. The label shows the saved level plus one, so
  // level 0 reads "Lvl 1" and, once bought, "Lvl 2".
  const Case cases[] = {
      {0, 100, true, 0, "100$", "Lvl 2"},   // exactly the price
      {0, 99, false, 99, "FREE", "Lvl 1"},  // one short: an advertisement offer
      {2, 225, true, 0, "225$", "Lvl 4"},   // the last listed level
      {7, 300, true, 75, "225$", "Lvl 9"},  // past the list: the last price again
      {7, 224, false, 224, "FREE", "Lvl 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", coins " << c.coins);
    // Level and coins are saved before the shop is made, because the price text is checked before
    // anything is pressed.
    keys::PowerLevel.Set(prefs(), c.level);
    keys::Coin.Set(prefs(), c.coins);
    keys::Reward.Set(prefs(), -1);
    UpgradeManager& shop = Shop();
    EXPECT_EQ(PriceText(shop, 0).text, c.priceText);
    const bool free = c.priceText == "FREE";
    EXPECT_FLOAT_EQ(PriceText(shop, 0).gameObject().localPosition().x, free ? 38.0f : 0.0f);
    EXPECT_FLOAT_EQ(PriceText(shop, 0).gameObject().localPosition().y, 7.0f);  // only x moves
    EXPECT_EQ(shop.upgrades[0].upgradeImage->sprite, free ? "ad" : "buy");

    shop.PurchaseUpgrade(0);
    EXPECT_EQ(keys::Coin.Get(prefs()), c.coinsAfter);
    EXPECT_EQ(keys::PowerLevel.Get(prefs()), c.paidWithCoins ? c.level + 1 : c.level);
    EXPECT_EQ(shop.upgrades[0].upgradeLevelText->text, c.levelAfter);
    // No gateway in this scene: the advertisement offer fails at once and grants nothing.
    EXPECT_EQ(Events(world, "inc_upgrade").size(), c.paidWithCoins ? 1u : 0u);
    // Both steps keep the cases apart: the next case makes its own shop, and an event left over
    // from this one would spoil its count of exactly one.
    world.DestroyNow(shop.gameObject());
    world.services().analyticsEvents->Clear();
  }
}

TEST_F(UpgradeManagerTest, EveryOtherUpgradeUsesTheRatePrices) {
  // Coins far above either price keep the advertisement offer out of this test. Level 5 lies past
  // the two rate prices, so the last one, 80, is shown.
  keys::Coin.Set(prefs(), 1000);
  keys::CountLevel.Set(prefs(), 5);
  UpgradeManager& shop = Shop();
  EXPECT_EQ(PriceText(shop, 1).text, "80$");
  EXPECT_EQ(shop.upgrades[1].upgradePrices, (std::vector<int>{50, 80}));
}

TEST_F(UpgradeManagerTest, CoinsAndAdvertisementsReportTheirOwnForms) {
  keys::Level.Set(prefs(), 6);
  // Exactly the first price of Power: the first purchase leaves 0 coins, which forces the second
  // one down the advertisement path.
  keys::Coin.Set(prefs(), 100);
  UpgradeManager& shop = Shop();
  shop.PurchaseUpgrade(0);  // 100 coins
  const auto bought = Events(world, "inc_upgrade");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0].level, 6);
  EXPECT_EQ(bought[0].params, Params().Add("1", std::string("Power")));  // the level is the key

  shop.PurchaseUpgrade(1);  // 0 coins left: the advertisement's reward arrives
  // rewNum holds the index of the upgrade waiting for its reward, and GiveReward raises that one.
  // The test calls GiveReward itself in place of a finished advertisement.
  EXPECT_EQ(shop.rewNum, 1);
  shop.GiveReward();
  EXPECT_EQ(keys::CountLevel.Get(prefs()), 1);
  EXPECT_EQ(keys::Coin.Get(prefs()), 0);
  // Pointing rewNum at Power by hand grants it a second level on top of the bought one, 1 to 2,
  // again without touching the coins.
  shop.rewNum = 0;
  shop.GiveReward();
  EXPECT_EQ(keys::PowerLevel.Get(prefs()), 2);
  const auto watched = Events(world, "Rw_Completed");
  ASSERT_EQ(watched.size(), 2u);
  // The value reported is the level after the reward, so Count reports 1 and Power 2.
  EXPECT_EQ(watched[0].params, Params().Add("Count", 1));
  EXPECT_EQ(watched[1].params, Params().Add("Power", 2));

  shop.RewardedFailed();  // a failed or skipped advertisement changes nothing
  EXPECT_EQ(keys::PowerLevel.Get(prefs()), 2);
  EXPECT_EQ(keys::CountLevel.Get(prefs()), 1);
}

TEST_F(UpgradeManagerTest, ABrokenOrEmptyRemoteRecordFallsBackToTheShippedPrices) {
  // The three records fail in different ways: an empty list with the other one missing, one good
  // list beside an empty one, and a negative price. A single bad part rejects the whole record, so
  // the usable [1] and [5] must not appear in the shop either.
  for (const char* remote : {R"({"UpgradePrices": {"rangePrices": []}})",
                             R"({"UpgradePrices": {"rangePrices": [1], "ratePrices": []}})",
                             R"({"UpgradePrices": {"rangePrices": [10, -2147483648], "ratePrices": [5]}})"}) {
    SCOPED_TRACE(remote);
    // Loaded before the shop is made, since the shop has its final prices by the time Shop
    // returns.
    ASSERT_TRUE(world.services().remoteConfig->LoadDocument(remote));
    test::LogCapture log;
    UpgradeManager& shop = Shop();
    EXPECT_EQ(shop.upgrades[0].upgradePrices, (std::vector<int>{100, 150, 225}));
    EXPECT_EQ(shop.upgrades[1].upgradePrices, (std::vector<int>{50, 80}));
    EXPECT_GE(log.Count(LogLevel::Warning), 1);
    world.DestroyNow(shop.gameObject());
  }
}

TEST_F(UpgradeManagerTest, AnUpgradeWithoutPricesIsNotOfferedAndNeverSoldForNothing) {
  test::LogCapture log;
  keys::Coin.Set(prefs(), 500);
  UpgradeManager& shop = Shop(R"({"rangePrices":[],"ratePrices":[40]})");
  EXPECT_GT(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(PriceText(shop, 0).text, "");
  EXPECT_FALSE(shop.upgrades[0].upgradeImage->gameObject().GetComponent<UiButton>()->interactable);
  // Calling the method directly goes past the disabled button, so the purchase itself has to
  // refuse an upgrade that has no price.
  shop.PurchaseUpgrade(0);
  EXPECT_EQ(keys::Coin.Get(prefs()), 500);
  EXPECT_EQ(keys::PowerLevel.Get(prefs()), 0);
  EXPECT_EQ(keys::Reward.Get(prefs()), 0);
  shop.PurchaseUpgrade(1);  // the other upgrade still sells
  EXPECT_EQ(keys::Coin.Get(prefs()), 460);
}

TEST_F(UpgradeManagerTest, AnUpgradeWhoseLevelCanRiseNoMoreIsSoldOut) {
  keys::Coin.Set(prefs(), 5000);
  keys::PowerLevel.Set(prefs(), INT_MAX);  // a hand-edited save
  UpgradeManager& shop = Shop();
  EXPECT_EQ(PriceText(shop, 0).text, "MAX");
  // One more than INT_MAX: the displayed number has to be computed in a type wider than int, or
  // the addition would overflow.
  EXPECT_EQ(shop.upgrades[0].upgradeLevelText->text, "Lvl 2147483648");
  EXPECT_FALSE(shop.upgrades[0].upgradeImage->gameObject().GetComponent<UiButton>()->interactable);
  // A value that is no upgrade's index, so that a request for upgrade 0 could not go unnoticed.
  keys::Reward.Set(prefs(), -1);
  shop.PurchaseUpgrade(0);
  EXPECT_EQ(keys::Coin.Get(prefs()), 5000);  // no price taken for a level that does not come
  EXPECT_EQ(keys::Reward.Get(prefs()), -1);  // nor an advertisement asked for
  shop.PurchaseUpgrade(1);                   // the other upgrade still sells
  EXPECT_EQ(keys::Coin.Get(prefs()), 4950);
}

TEST_F(UpgradeManagerTest, ThePurchaseSavesCoinsAndLevelTogether) {
  test::TempDir dir;
  // Swapped before any key is written, so that coins, shop and purchase all use the file.
  world.services().prefs = SqlitePrefs::Open(dir / "progress.db");
  keys::Coin.Set(prefs(), 130);
  Shop().PurchaseUpgrade(0);
  // The test makes no save call before dropping the store, so the reopened file shows just what
  // the purchase wrote by itself: 130 - 100 = 30 coins and level 1.
  world.services().prefs.reset();  // the process ends here
  auto reopened = SqlitePrefs::Open(dir / "progress.db");
  EXPECT_EQ(keys::Coin.Get(*reopened), 30);
  EXPECT_EQ(keys::PowerLevel.Get(*reopened), 1);
}

TEST_F(UpgradeManagerTest, TheShakeEndsUprightAtFullSizeWhateverTheImageWas) {
  keys::Coin.Set(prefs(), 100);
  UpgradeManager& shop = Shop();
  GameObject& image = shop.upgrades[0].upgradeImage->gameObject();
  // A start that is neither full size nor upright shows that the shake ends at fixed values and
  // does not return to whatever it found.
  image.SetLocalScale(Vec3::One() * 0.7f);
  image.SetLocalEulerAngles({0, 0, 20});
  shop.PurchaseUpgrade(0);
  Step(2);
  float biggest = 0;
  for (int i = 0; i < 30; ++i) {
    Step();
    // The peak can fall between two frames, so the largest sampled scale is compared with a looser
    // tolerance than the resting pose.
    biggest = std::max(biggest, image.localScale().x);
  }
  EXPECT_NEAR(biggest, 1.1f, 0.02f);
  EXPECT_NEAR(image.localScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(image.localEulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(UpgradeManagerTest, TheAuthoringSwitchWritesTheScenePricesAndKeepsThem) {
  test::TempDir dir;
  auto& shop = MakeLive<UpgradeManager>(world, "Shop", [&](UpgradeManager& s) {
    // With the switch on, the prices typed into the upgrades are the source: they are written out
    // and stay in place. These upgrades have no image or labels, so this path has to cope without
    // them.
    s.SavePrices = true;
    s.savePricesFolder = dir.path();
    s.upgrades = {UpgradeClass{.upgradeName = "Power", .upgradePrices = {5, 6}},
                  UpgradeClass{.upgradeName = "Count", .upgradePrices = {7}}};
  });
  EXPECT_FALSE(shop.SavePrices);
  EXPECT_EQ(shop.upgrades[0].upgradePrices, (std::vector<int>{5, 6}));
  std::ifstream in(dir / "Jsons/UpgradePrices.json");
  std::stringstream text;
  text << in.rdbuf();
  // The comparison is exact, down to the key order and the closing newline. The first upgrade's
  // prices go under rangePrices and the second's under ratePrices, the same keys the shop reads.
  EXPECT_EQ(text.str(), "{\"rangePrices\":[5,6],\"ratePrices\":[7]}\n");
}

}  // namespace
}  // namespace facet::test
