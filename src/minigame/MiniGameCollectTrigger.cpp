/*
 * Turns one trigger entry into three effects: power for the machine, an end to the body's motion
 * and collisions, and a reveal in the arena found up the parents. A missing machine, mover or
 * arena skips only its own effect.
 */
#include "minigame/MiniGameCollectTrigger.h"

#include "ambient/Mover.h"
#include "minigame/MachineScript.h"
#include "minigame/MiniGameScript.h"
#include "platform/Collider.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace facet {

void MiniGameCollectTrigger::OnTriggerEnter(Collider& other) {
  GameObject& body = other.gameObject();
  if (!body.CompareTag("CollectedDiamond")) return;
  if (MachineScript* machine = _machineScripter.get()) machine->AddPower(1);
  other.SetEnabled(false);
  world().tweens().Scale(body, 0.0f, 0.2f);
  // An eaten body has arrived: it stops drifting on.
  if (auto* mover = body.GetComponent<Mover>()) mover->move = false;
  if (auto* arena = gameObject().GetComponentInParent<MiniGameScript>()) arena->AddOne();
}

}  // namespace facet
