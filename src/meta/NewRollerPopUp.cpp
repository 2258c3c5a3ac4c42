/*
 * Runs the offer of the next roller. The start step decides from the remote level list and the
 * saved roller number, and Set fills in the amount and picture. The reward raises the saved number
 * and redraws the roller models in the scene.
 */
#include "meta/NewRollerPopUp.h"

#include <string>

#include "level/Keys.h"
#include "meta/MachineObjectSetter.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiLabel.h"

namespace facet {

NewRollerPopUp* NewRollerPopUp::instance = nullptr;

using offers::Forget;

void NewRollerPopUp::OnCreate() { instance = this; }

void NewRollerPopUp::OnStart() {
  const PopUpLevels levels = keys::NewRollerLevels.Read(remote(), defaultNewRollerPopUpLevels.text);
  onPopUpLevel = IsOfferLevel(levels.popUpLevels, keys::Level.Get(prefs()));
  Decide(keys::CurrentRollerNum.Get(prefs()) <= kLastOffered, keys::GotRoller);
}

void NewRollerPopUp::OnDestroy() { Forget(instance, this); }

void NewRollerPopUp::Set() {
  const int n = keys::CurrentRollerNum.Get(prefs());
  SetText(powerAddText, "+" + std::to_string(ClampedAt(hpu.powerAddAmount, n)));
  // The picture is one ahead of the amount: a saved 2 shows amount 2 and look 3.
  SetLook(rollerImage, rollerLooks, n + 1);
  if (UiLabel* l = powerAddText.get()) {
    l->gameObject().SetLocalScale(Vec3::Zero());
    if (gameObject().activeInHierarchy()) Run(LabelPop(Ref<GameObject>(&l->gameObject())));
  }
}

void NewRollerPopUp::GiveReward() {
  granted_ = true;
  const int n = keys::CurrentRollerNum.Get(prefs());
  keys::GotRoller.Set(prefs(), 1);
  PopOutGranted();
  offers::SendRewardCompleted(world(), Params().Add("NewRoller", offers::LevelNumber(world())));
  keys::CurrentRollerNum.Set(prefs(), keys::SaturatedSum(n, 1));
  // SetObjects reads the saved roller number, so this has to follow the store above or the models
  // would still show the old roller.
  for (MachineObjectSetter* setter : world().FindAll<MachineObjectSetter>()) setter->SetObjects();
}

}  // namespace facet
