#include "flow/MenuMusic.h"

#include "flow/GameManager.h"
#include "platform/World.h"
#include "sound/Sounds.h"

namespace facet {

void MenuMusic::OnUpdate() {
  const GameManager* gm = GameManager::instance;
  const bool running = gm && gm->started;
  if (running) {
    ran_ = true;
    quietFor_ = 0;
  } else {
    quietFor_ += world().time().fixedDelta;  // real time: a paused game still has its menus
  }
  sound::SetMenuMusic(world(), !running && (!ran_ || quietFor_ >= kAfterRunSeconds));
}

void MenuMusic::OnDisable() { sound::SetMenuMusic(world(), false); }

}  // namespace facet
