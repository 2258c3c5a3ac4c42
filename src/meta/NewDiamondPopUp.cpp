/*
 * Runs the offer of the next diamond shape. Creation works out whether this is an offer level, the
 * start step decides on that basis and on the saved shape number, and Set fills in the amount and
 * picture. The reward raises the saved number and then refreshes the diamonds already carried.
 */
#include "meta/NewDiamondPopUp.h"

#include <string>

#include "level/Keys.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiLabel.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"

namespace facet {

NewDiamondPopUp* NewDiamondPopUp::instance = nullptr;

using offers::Forget;

void NewDiamondPopUp::OnCreate() {
  const NewDiamondShapeLevels levels = keys::NewDiamondLevels.Read(remote(), defaultNewDiamondLevels.text);
  onPopUpLevel = IsOfferLevel(levels.levels, keys::Level.Get(prefs()));
  instance = this;
}

void NewDiamondPopUp::OnStart() {
  const int n = keys::CurrentDiamondNum.Get(prefs());
  if (n <= kLastOffered) log::Info("{}cdn", n);
  Decide(n <= kLastOffered, keys::GotNewDiamond);
}

void NewDiamondPopUp::OnDestroy() { Forget(instance, this); }

void NewDiamondPopUp::Set() {
  // Read again on each call, so hpu is replaced before the label takes its amount from it.
  hpu.powerAddAmount = keys::DiamondOffers.Read(remote(), diamondAddAmountText.text).powerAddAmount;
  const int n = keys::CurrentDiamondNum.Get(prefs());
  // Past the list the last amount repeats; an empty list has none to show.
  SetText(powerAddText, "+" + std::to_string(ClampedAt(hpu.powerAddAmount, n)));
  // The amount is indexed by the current number and the picture by the next: a saved 2 shows
  // amount 2 and look 3.
  SetLook(diamondImage, diamondLooks, n + 1);
  if (UiLabel* l = powerAddText.get()) {
    l->gameObject().SetLocalScale(Vec3::Zero());
    if (gameObject().activeInHierarchy()) Run(LabelPop(Ref<GameObject>(&l->gameObject())));
  }
}

void NewDiamondPopUp::GiveReward() {
  granted_ = true;
  const int n = keys::CurrentDiamondNum.Get(prefs());
  keys::GotNewDiamond.Set(prefs(), 1);
  PopOutGranted();
  offers::SendRewardCompleted(world(), Params().Add("New_Diamond", offers::LevelNumber(world())));
  keys::CurrentDiamondNum.Set(prefs(), keys::SaturatedSum(n, 1));
  // The carried diamonds take the new shape at once.
  if (PlayerController* stack = PlayerController::instance) {
    // The DropObject is looked for on the first child; an entry with a missing object, child or
    // component is skipped.
    for (const Ref<GameObject>& diamond : stack->diamondsInside) {
      GameObject* d = diamond.get();
      GameObject* model = d ? d->child(0) : nullptr;
      if (auto* drop = model ? model->GetComponent<DropObject>() : nullptr) drop->Set();
    }
  }
}

}  // namespace facet
