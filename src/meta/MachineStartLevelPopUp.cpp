/*
 * Runs the start-level offer. The start step decides from the remote level list and the saved
 * machine number, Set writes the two labels, and the reward stores the raised number and then has
 * the machines in the scene set their level.
 */
#include "meta/MachineStartLevelPopUp.h"

#include <string>

#include "level/Keys.h"
#include "minigame/MachineScript.h"
#include "platform/World.h"
#include "platform/services/Services.h"

namespace facet {

MachineStartLevelPopUp* MachineStartLevelPopUp::instance = nullptr;

using offers::Forget;

void MachineStartLevelPopUp::OnCreate() { instance = this; }

void MachineStartLevelPopUp::OnStart() {
  const NewMachineLevels levels = keys::NewMachineLevels.Read(remote(), defaultMachinePopUpLevels.text);
  onPopUpLevel = IsOfferLevel(levels.popUpLevel, keys::Level.Get(prefs()));
  Decide(keys::CurrentMachineNum.Get(prefs()) <= kLastOffered, keys::GotMachine);
}

void MachineStartLevelPopUp::OnDestroy() { Forget(instance, this); }

void MachineStartLevelPopUp::Set() {
  const int n = keys::CurrentMachineNum.Get(prefs());
  // The saved number counts from 0 and the labels from 1, so a saved 3 reads "Level4" before and
  // "Level5" after.
  SetText(beforeText, "Level" + std::to_string(n + 1));
  SetText(afterText, "Level" + std::to_string(n + 2));
}

void MachineStartLevelPopUp::GiveReward() {
  granted_ = true;
  offers::CloseAndDeactivate(gameObject());
  keys::GotMachine.Set(prefs(), 1);
  offers::SendRewardCompleted(world(), Params().Add("Start_Machine", offers::LevelNumber(world())));
  keys::CurrentMachineNum.Add(prefs(), 1);
  for (MachineScript* machine : world().FindAll<MachineScript>()) machine->SetLevel();
}

}  // namespace facet
