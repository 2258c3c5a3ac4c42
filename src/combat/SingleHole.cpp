/*
 * Fills a hole when a diamond of the stack touches it, shows the diamond inside and passes the
 * event on to the gate or, past the finish line, to the stack.
 */
#include "combat/SingleHole.h"

#include "combat/SingleDoorScript.h"
#include "platform/Collider.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"
#include "runner/SingleDiamond.h"

namespace facet {

void SingleHole::OnCreate() {
  diamondInside_ = gameObject().child(0);
  if (GameObject* d = diamondInside_.get()) d->SetActive(false);
}

void SingleHole::OpenDiamond() {
  if (GameObject* d = diamondInside_.get()) {
    d->SetActive(true);
    const Vec3 scale = d->localScale();
    // The full scale is read before this line, as it is the target the diamond grows back to.
    d->SetLocalScale(Vec3::Zero());
    world().tweens().Scale(*d, scale, 0.2f);
  }
  // Set even when there is no child diamond to show, so that the trigger does not fill the hole
  // twice.
  full = true;
  if (doorHole && doorParenter) doorParenter->GetHit();
  if (PlayerMovement::instance && PlayerMovement::instance->finishLinePassed && PlayerController::instance) {
    PlayerController::instance->FinalShooter();
  }
}

// A hole takes one diamond: only an empty hole is filled, by a shown diamond of a running stack.
void SingleHole::OnTriggerEnter(Collider& other) {
  if (full) return;
  const auto* diamond = other.gameObject().GetComponent<SingleDiamond>();
  if (diamond && diamond->active && diamond->gameStarted) OpenDiamond();
}

}  // namespace facet
