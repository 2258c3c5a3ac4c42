/*
 * Hands a multiplier to the game flow, storing it before SetMultipliedMoney is called, and does
 * nothing while there is no GameManager.
 */
#include "flow/ArrowAnimEvent.h"

#include "flow/GameManager.h"

namespace facet {

void ArrowAnimEvent::Set(int multiplier) {
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  gm->bonusMultiplier = multiplier;
  gm->SetMultipliedMoney();
}

}  // namespace facet
