/*
 * Sells upgrade levels for coins or for a rewarded advertisement and keeps the buttons in step
 * with the saved state. Prices are loaded once at creation into each upgrade's own list, while
 * levels and coins are read from the saved preferences whenever they are needed. A press enters at
 * PurchaseUpgrade; with too few coins it stores the upgrade in rewNum and asks for an
 * advertisement, whose reward arrives at UpgradeRewardedFinished. Both paths save the new level,
 * tell the stack, shake the button and redraw the shop.
 */
#include "meta/UpgradeManager.h"

#include <climits>
#include <cstdint>
#include <fstream>
#include <string>

#include "flow/GameManager.h"
#include "level/Keys.h"
#include "platform/DataPaths.h"
#include "platform/Log.h"
#include "platform/Records.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "runner/PlayerController.h"

namespace facet {

UpgradeManager* UpgradeManager::instance = nullptr;

namespace {

// One empty list condemns the whole record, so ReadPrices never mixes a remote list with a default
// one.
bool HasEmptyList(const PriceList& prices) { return prices.rangePrices.empty() || prices.ratePrices.empty(); }

}  // namespace

void UpgradeManager::OnCreate() {
  instance = this;
  // This branch skips ReadPrices, which would overwrite the scene's lists.
  if (SavePrices) {
    WritePriceRecord();
    SavePrices = false;
  } else {
    ReadPrices();
  }
  RefreshUI();
}

void UpgradeManager::OnStart() { RefreshUI(); }

void UpgradeManager::OnDestroy() {
  // A newer shop may have registered since; destroying the older one must not unregister it.
  if (instance == this) instance = nullptr;
}

// The scene's prices stay in force; the file is for the tuning's shipped default.
void UpgradeManager::WritePriceRecord() {
  PriceList record;
  // An upgrade the scene does not have leaves its list empty in the record.
  if (!upgrades.empty()) record.rangePrices = upgrades[0].upgradePrices;
  if (upgrades.size() > 1) record.ratePrices = upgrades[1].upgradePrices;
  const std::filesystem::path folder = (savePricesFolder.empty() ? DataFolder() : savePricesFolder) / "Jsons";
  std::error_code error;
  // The error code overload reports instead of throwing. Its result is not read, since a missing
  // folder makes the stream below fail to open and the check after the write logs it.
  std::filesystem::create_directories(folder, error);
  std::ofstream out(folder / "UpgradePrices.json", std::ios::binary | std::ios::trunc);
  out << WriteRecord(record) << '\n';
  if (!out) log::Error("upgrade prices: could not write {}", (folder / "UpgradePrices.json").string());
}

void UpgradeManager::ReadPrices() {
  const RemoteConfig& remote = *world().services().remoteConfig;
  PriceList prices = keys::UpgradePrices.Read(remote, upgradePrices.text);
  if (HasEmptyList(prices)) {
    log::Warn("upgrade prices: a price list is empty; using the shipped default");
    prices = ParseTuning<PriceList>(upgradePrices.text, upgradePrices.name);
    if (HasEmptyList(prices)) {
      log::Error("upgrade prices: the shipped default ({}) has an empty list; those upgrades are not offered",
                 upgradePrices.name);
    }
  }
  // Replaces whatever the scene set, even by a list that is still empty, which PriceOf then
  // reports as no price.
  for (std::size_t i = 0; i < upgrades.size(); ++i) {
    upgrades[i].upgradePrices = i == 0 ? prices.rangePrices : prices.ratePrices;
  }
}

// Gives null for a number outside the list wherever the assertion does not stop the program, so
// callers test the result. The pointer goes into the vector and holds only while upgrades is not
// resized.
UpgradeClass* UpgradeManager::Upgrade(int upgradeNum) {
  FACET_ASSERT(upgradeNum >= 0 && static_cast<std::size_t>(upgradeNum) < upgrades.size() &&
               "no such upgrade");
  if (upgradeNum < 0 || static_cast<std::size_t>(upgradeNum) >= upgrades.size()) return nullptr;
  return &upgrades[static_cast<std::size_t>(upgradeNum)];
}

// An unknown upgrade reads as level 0, the same as one never bought.
int UpgradeManager::LevelOf(int upgradeNum) const {
  if (upgradeNum < 0 || static_cast<std::size_t>(upgradeNum) >= upgrades.size()) return 0;
  return keys::GetUpgradeLevel(*world().services().prefs,
                               upgrades[static_cast<std::size_t>(upgradeNum)].upgradeName);
}

std::optional<int> UpgradeManager::PriceOf(int upgradeNum) const {
  if (upgradeNum < 0 || static_cast<std::size_t>(upgradeNum) >= upgrades.size()) return std::nullopt;
  const std::vector<int>& prices = upgrades[static_cast<std::size_t>(upgradeNum)].upgradePrices;
  if (prices.empty()) return std::nullopt;
  // With prices 10, 20 and 30, level 1 costs 20 and level 7 still costs 30.
  return ClampedAt(prices, LevelOf(upgradeNum));
}

// The count upgrade once the drum is full from the start; any upgrade whose saved level can rise
// no more (a level at the top of the int range, from a hand-edited save), which took the price and
// gave nothing.
bool UpgradeManager::SoldOut(int upgradeNum) const {
  if (LevelOf(upgradeNum) == INT_MAX) return true;
  const PlayerController* stack = PlayerController::instance;
  // Until the stack exists the count upgrade passes as open, so a refresh made before then can
  // show a price where "MAX" belongs.
  return upgradeNum == 1 && stack && stack->StartFillsDrum();
}

void UpgradeManager::RefreshUI() {
  for (std::size_t i = 0; i < upgrades.size(); ++i) RefreshUpgrade(static_cast<int>(i));
}

void UpgradeManager::RefreshUpgrade(int upgradeNumber) {
  UpgradeClass* upgrade = Upgrade(upgradeNumber);
  if (!upgrade) return;
  const std::optional<int> price = PriceOf(upgradeNumber);
  const bool soldOut = SoldOut(upgradeNumber);
  // The same comparison as in PurchaseUpgrade, so the button shows what a press will do: at a
  // price of 50, 49 coins read "FREE" and 50 coins pay.
  const bool free = price && !soldOut && keys::Coin.Get(*world().services().prefs) < *price;
  UiImage* image = upgrade->upgradeImage.get();
  if (image) {
    const std::size_t look = free ? 1 : 0;
    // An upgrade with a single look keeps its present picture when it turns free.
    if (look < upgrade->sprites.size()) ApplyLook(*image, upgrade->sprites[look]);
    // Too few coins do not disable the button, because that press is the one that asks for the
    // advertisement.
    if (auto* button = image->gameObject().GetComponent<UiButton>()) button->interactable = price && !soldOut;
  }
  if (UiLabel* label = upgrade->upgradePriceText.get()) {
    // The order of the tests matters: no price wins over sold out, and sold out over free.
    label->text = !price ? "" : soldOut ? "MAX" : free ? "FREE" : std::to_string(*price) + "$";
    Vec3 p = label->gameObject().localPosition();
    // Set outright rather than shifted, so repeated refreshes do not push the label further along.
    // Its y and z stay as authored.
    p.x = free ? kFreePriceX : 0;
    label->gameObject().SetLocalPosition(p);
  }
  if (UiLabel* label = upgrade->upgradeLevelText.get())
    label->text = "Lvl " + std::to_string(std::int64_t{LevelOf(upgradeNumber)} + 1);
}

void UpgradeManager::PurchaseUpgrade(int upgradeNum) {
  UpgradeClass* upgrade = Upgrade(upgradeNum);
  const std::optional<int> price = PriceOf(upgradeNum);
  // The button's state is not relied on: a call for an upgrade that is sold out or has no price
  // ends here before any coins are touched.
  if (!upgrade || !price || SoldOut(upgradeNum)) return;
  Services& services = world().services();
  PrefsStore& prefs = *services.prefs;
  const int coins = keys::Coin.Get(prefs);
  if (coins < *price) {
    // GiveReward receives no number, so the upgrade must be noted before the request goes out. A
    // later press with too few coins replaces it.
    rewNum = upgradeNum;
    offers::AskForReward(*this, kRewardNumber);
    return;
  }
  // The price was read at the old level, before this step raises it. With 120 coins, level 2 and a
  // price of 50, the save ends at 70 coins and level 3.
  const int level = keys::SaturatedSum(LevelOf(upgradeNum), 1);
  keys::Coin.Set(prefs, coins - *price);
  keys::SetUpgradeLevel(prefs, upgrade->upgradeName, level);
  if (GameManager* flow = GameManager::instance) flow->RefreshCoinText();

  // Only upgrades 0 and 1 act on the stack at once; a further one would just have its level saved.
  if (PlayerController* stack = PlayerController::instance) {
    if (upgradeNum == 1) stack->CountUpgradeFromUI();
    if (upgradeNum == 0) stack->PowerUpgradeFromUI();
  }
  // The key is the new level and the value the name: the other way round from "Rw_Completed".
  services.analytics->Event("inc_upgrade", offers::LevelNumber(world()),
                            Params().Add(std::to_string(level), upgrade->upgradeName));
  Shake(upgradeNum);
  // All the buttons are redrawn, not just the pressed one, since the coins spent may have put
  // another price out of reach.
  RefreshUI();
}

// The advertisement's counterpart of a purchase: no coins are taken and no price is looked up.
// Sold out is tested again because the state may have changed between the press and the reward.
void UpgradeManager::UpgradeRewardedFinished(int upgradeNum) {
  UpgradeClass* upgrade = Upgrade(upgradeNum);
  if (!upgrade || SoldOut(upgradeNum)) return;
  PrefsStore& prefs = *world().services().prefs;
  const int level = keys::SaturatedSum(LevelOf(upgradeNum), 1);
  keys::SetUpgradeLevel(prefs, upgrade->upgradeName, level);
  PlayerController* stack = PlayerController::instance;
  if (upgradeNum == 1) {
    offers::SendRewardCompleted(world(), Params().Add("Count", level));
    if (stack) stack->CountUpgradeFromUI();
  } else if (upgradeNum == 0) {
    if (stack) stack->PowerUpgradeFromUI();
    offers::SendRewardCompleted(world(), Params().Add("Power", level));
  }
  Shake(upgradeNum);
  RefreshUI();
}

void UpgradeManager::Shake(int upgradeNum) {
  UpgradeClass* upgrade = Upgrade(upgradeNum);
  UiImage* image = upgrade ? upgrade->upgradeImage.get() : nullptr;
  // A shop that is not on screen (the run has begun) has nothing to shake.
  if (!image || !gameObject().activeInHierarchy()) return;
  Run(ShakeMainBar(Ref<GameObject>(&image->gameObject())));
}

// The targets are absolute: the image ends at scale 1 and turned 0 whatever it was before.
Sequence UpgradeManager::ShakeMainBar(Ref<GameObject> image) {
  TweenSystem& tweens = world().tweens();
  co_await Wait{0};
  if (GameObject* o = image.get()) {
    tweens.Scale(*o, 1.1f, 0.15f);
    tweens.LocalRotate(*o, {0, 0, -5}, 0.1f);
  }
  co_await Wait{0.1f};
  if (GameObject* o = image.get()) tweens.LocalRotate(*o, {0, 0, 5}, 0.05f);
  co_await Wait{0.05f};
  if (GameObject* o = image.get()) tweens.LocalRotate(*o, {0, 0, 0}, 0.05f);
  co_await Wait{0.05f};
  if (GameObject* o = image.get()) tweens.Scale(*o, 1.0f, 0.1f);
}

}  // namespace facet
