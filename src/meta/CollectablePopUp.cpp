#include "meta/CollectablePopUp.h"

#include <string>

#include "level/Keys.h"
#include "platform/World.h"

namespace facet {

CollectablePopUp* CollectablePopUp::instance = nullptr;

using offers::Forget;

void CollectablePopUp::OnCreate() { instance = this; }

void CollectablePopUp::OnStart() {
  const NewCollectableLevels levels = keys::RollerUpgradeLevels.Read(remote(), defaultRollerePopUp.text);
  onPopUpLevel = IsOfferLevel(levels.popUpLevel, keys::Level.Get(prefs()));
  // Offered while there is an image of the roller after the current one.
  const int n = keys::CurrentRollerNum.Get(prefs());
  Decide(n < static_cast<int>(objectImages.size()) - 1, keys::GotRoller);
}

void CollectablePopUp::OnDestroy() { Forget(instance, this); }

void CollectablePopUp::Set() {
  const int n = keys::CurrentRollerNum.Get(prefs());
  SetLook(beforeImage, objectImages, n);
  SetLook(afterImage, objectImages, n + 1);
  SetText(beforeText, "Level" + std::to_string(n + 1));
  SetText(afterText, "Level" + std::to_string(n + 2));
}

// Taking it marks the roller flag it tests, so building the same level again does not offer
// the upgrade a second time.
void CollectablePopUp::GiveReward() {
  granted_ = true;
  const int n = keys::CurrentRollerNum.Get(prefs());
  keys::GotRoller.Set(prefs(), 1);
  PopOutGranted();
  keys::CurrentRollerNum.Set(prefs(), keys::SaturatedSum(n, 1));
}

}  // namespace facet
