/*
 * Moves the object by speed times frame time, so the drift keeps its pace at any frame rate.
 */
#include "ambient/Mover.h"

#include "flow/GameManager.h"
#include "platform/World.h"

namespace facet {

void Mover::OnUpdate() {
  // The speed lives on the game flow, so without one the object stays put.
  if (!move || !GameManager::instance) return;
  const float step = GameManager::instance->collectedDiamondMoveSpeed * world().time().delta;
  gameObject().SetPosition(gameObject().position() + Vec3{0, 0, step});
}

}  // namespace facet
