#include "meta/UnlockOffer.h"

#include <string>

#include "meta/MachineObjectSetter.h"
#include "minigame/MachineScript.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"

namespace facet {

NewDiamondPopUp* NewDiamondPopUp::instance = nullptr;
NewRollerPopUp* NewRollerPopUp::instance = nullptr;
CollectablePopUp* CollectablePopUp::instance = nullptr;
MachineStartLevelPopUp* MachineStartLevelPopUp::instance = nullptr;

namespace {

using offers::Forget;

void SetText(const Ref<UiLabel>& label, std::string text) {
  if (UiLabel* l = label.get()) l->text = std::move(text);
}

void SetLook(const Ref<UiImage>& image, const std::vector<SpriteLook>& looks, int index) {
  UiImage* i = image.get();
  if (i && index >= 0 && static_cast<std::size_t>(index) < looks.size()) {
    ApplyLook(*i, looks[static_cast<std::size_t>(index)]);
  }
}

}  // namespace

// ---- The shared screen ----------------------------------------------------------------------

PrefsStore& UnlockOffer::prefs() const { return *world().services().prefs; }
const RemoteConfig& UnlockOffer::remote() const { return *world().services().remoteConfig; }

void UnlockOffer::CallRewarded() {
  if (!granted_) offers::AskForReward(*this, RewardNumber());
}

void UnlockOffer::CloseUI() { offers::CloseAndDeactivate(gameObject()); }

void UnlockOffer::Decide(bool offered, const keys::IntKey& gotFlag) {
  if (!offered) {
    gameObject().SetActive(false);
  } else if (!onPopUpLevel) {
    gotFlag.Set(prefs(), 0);
    gameObject().SetActive(false);
  } else if (gotFlag.Get(prefs()) == 0) {
    offers::ScaleIn(gameObject());
    Set();
  } else {
    gameObject().SetActive(false);
  }
}

void UnlockOffer::PopOutGranted() {
  offers::PopOut(gameObject(), false);
  if (UiButton* button = GetButton.get()) button->SetEnabled(false);
}

Sequence UnlockOffer::LabelPop(Ref<GameObject> label) {
  co_await Wait{0.2f};
  if (GameObject* l = label.get()) offers::Pop(*l, 0.1f);
}

// ---- New diamond shape ----------------------------------------------------------------------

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
  hpu.powerAddAmount = keys::DiamondOffers.Read(remote(), diamondAddAmountText.text).powerAddAmount;
  const int n = keys::CurrentDiamondNum.Get(prefs());
  // Past the list the last amount repeats; an empty list has none to show.
  SetText(powerAddText, "+" + std::to_string(ClampedAt(hpu.powerAddAmount, n)));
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
  keys::CurrentDiamondNum.Set(prefs(), n + 1);
  // The carried diamonds take the new shape at once.
  if (PlayerController* stack = PlayerController::instance) {
    for (const Ref<GameObject>& diamond : stack->diamondsInside) {
      GameObject* d = diamond.get();
      GameObject* model = d ? d->child(0) : nullptr;
      if (auto* drop = model ? model->GetComponent<DropObject>() : nullptr) drop->Set();
    }
  }
}

// ---- New roller -----------------------------------------------------------------------------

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
  keys::CurrentRollerNum.Set(prefs(), n + 1);
  for (MachineObjectSetter* setter : world().FindAll<MachineObjectSetter>()) setter->SetObjects();
}

// ---- Roller upgrade -------------------------------------------------------------------------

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
  keys::CurrentRollerNum.Set(prefs(), n + 1);
}

// ---- Machine start level --------------------------------------------------------------------

void MachineStartLevelPopUp::OnCreate() { instance = this; }

void MachineStartLevelPopUp::OnStart() {
  const NewMachineLevels levels = keys::NewMachineLevels.Read(remote(), defaultMachinePopUpLevels.text);
  onPopUpLevel = IsOfferLevel(levels.popUpLevel, keys::Level.Get(prefs()));
  Decide(keys::CurrentMachineNum.Get(prefs()) <= kLastOffered, keys::GotMachine);
}

void MachineStartLevelPopUp::OnDestroy() { Forget(instance, this); }

void MachineStartLevelPopUp::Set() {
  const int n = keys::CurrentMachineNum.Get(prefs());
  SetText(beforeText, "Level" + std::to_string(n + 1));
  SetText(afterText, "Level" + std::to_string(n + 2));
}

void MachineStartLevelPopUp::GiveReward() {
  granted_ = true;
  offers::CloseAndDeactivate(gameObject());
  keys::GotMachine.Set(prefs(), 1);
  offers::SendRewardCompleted(world(), Params().Add("Start_Machine", offers::LevelNumber(world())));
  keys::CurrentMachineNum.Set(prefs(), keys::CurrentMachineNum.Get(prefs()) + 1);
  for (MachineScript* machine : world().FindAll<MachineScript>()) machine->SetLevel();
}

}  // namespace facet
