// The upgrade shop: one button per upgrade. A press buys the upgrade's next level with coins;
// when the player has too few coins the same button offers that level for a rewarded
// advertisement and reads "FREE". Upgrade 0 ("Power") raises the stack's power, upgrade 1
// ("Count") adds a diamond at once and one more to every later start; the gates read both
// levels too. Each level is saved under the upgrade's name followed by "Level".
//
// Prices: entry L of the upgrade's list at level L, the last entry for every level past the
// list. They come from the remote "UpgradePrices" record, read once when the shop is created:
// "rangePrices" for upgrade 0, "ratePrices" for every other one. A remote record that does not
// parse, or that holds an empty list, gives way to the shipped default. An upgrade left without
// any price is not offered at all: its button shows no price and takes no presses, so nothing
// is ever sold for a price the tuning never set.
//
// The count upgrade is sold out once every start fills the vehicle's drum: another level would
// add no diamond and only make the locks stronger. Its button then reads "MAX" and takes no
// presses.
//
// A purchase writes the coins and the level before anything else runs, so saved progress never
// holds the payment without the level.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flow/CanReward.h"
#include "level/TextResource.h"
#include "level/Tuning.h"
#include "meta/OfferKit.h"
#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class UiImage;
class UiLabel;

// One upgrade, set in the scene.
struct UpgradeClass {
  std::string upgradeName;          // the level is saved under upgradeName + "Level"
  Ref<UiImage> upgradeImage;        // the button's image (on the button's object); it also shakes
  std::vector<SpriteLook> sprites;  // 0: the price can be paid; 1: offered for an advertisement
  Ref<UiLabel> upgradeLevelText;
  Ref<UiLabel> upgradePriceText;
  std::vector<int> upgradePrices;  // by level, level 0 first; filled when the shop is created
};

class UpgradeManager : public Component, public CanReward {
 public:
  static UpgradeManager* instance;
  static constexpr int kRewardNumber = 0;
  static constexpr float kFreePriceX = 38;  // "FREE" sits this far right of where a price sits

  // Authoring switch: write the scene's prices out as the price record instead of reading the
  // remote one (to Jsons/UpgradePrices.json in savePricesFolder, the data folder when empty).
  bool SavePrices = false;
  std::filesystem::path savePricesFolder;
  std::vector<UpgradeClass> upgrades;  // 0 power, 1 count
  int rewNum = 0;                      // the upgrade waiting for an advertisement's reward
  TextResource upgradePrices;          // the shipped default price record

  void PurchaseUpgrade(int upgradeNum);
  void UpgradeRewardedFinished(int upgradeNum);
  void RefreshUI();
  void RefreshUpgrade(int upgradeNumber);
  // The price of the upgrade's next level; empty when it has no prices and is not offered.
  std::optional<int> PriceOf(int upgradeNum) const;
  int LevelOf(int upgradeNum) const;
  bool SoldOut(int upgradeNum) const;

  void GiveReward() override { UpgradeRewardedFinished(rewNum); }
  void RewardedFailed() override {}

 protected:
  void OnCreate() override;
  void OnStart() override;  // again once the vehicle is there: a sold-out count shows it
  void OnDestroy() override;

 private:
  void WritePriceRecord();
  void ReadPrices();
  void Shake(int upgradeNum);
  Sequence ShakeMainBar(Ref<GameObject> image);
  UpgradeClass* Upgrade(int upgradeNum);
};

}  // namespace facet
