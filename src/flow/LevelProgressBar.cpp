/*
 * Shows how far the runner has come between its starting z and the level's finish, and hides the
 * bar outside a run or while the mini-game screen is up.
 */
#include "flow/LevelProgressBar.h"

#include "flow/GameManager.h"
#include "level/LevelInPlay.h"
#include "platform/Math.h"
#include "platform/ui/UiImage.h"
#include "runner/PlayerMovement.h"

namespace facet {

float LevelProgress(float z, float startZ, float finishZ) {
  const float length = finishZ - startZ;
  // A finish at or behind the start gives 0 rather than a division by zero; z 30 between 10 and 50
  // gives 0.5.
  return length > 0 ? Clamp01((z - startZ) / length) : 0.0f;
}

void LevelProgressBar::OnUpdate() {
  const GameManager* gm = GameManager::instance;
  const GameObject* miniGame = gm ? gm->inGameCanvas.get() : nullptr;
  const bool running = gm && gm->started && !(miniGame && miniGame->activeSelf());
  if (GameObject* b = bar.get(); b && b->activeSelf() != running) b->SetActive(running);

  const PlayerMovement* runner = PlayerMovement::instance;
  const LevelInPlay* level = LevelInPlay::instance;
  if (!runner || !level) return;
  const float z = runner->gameObject().position().z;
  // The start is taken once, from the first update that finds both runner and level.
  if (!haveStart_) {
    haveStart_ = true;
    startZ_ = z;
  }
  if (UiImage* image = fill.get()) {
    image->fillAmount = LevelProgress(z, startZ_, level->_currentLevel.finishPosition.z);
  }
}

}  // namespace facet
