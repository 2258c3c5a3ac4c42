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
  const bool wanted = !running && (!ran_ || quietFor_ >= kAfterRunSeconds);
  if (told_ && wanted == wanted_) return;  // the audio service keeps what it was told
  told_ = true;
  wanted_ = wanted;
  sound::SetMenuMusic(world(), wanted);
}

void MenuMusic::OnDisable() {
  told_ = false;
  sound::SetMenuMusic(world(), false);
}

}  // namespace facet
