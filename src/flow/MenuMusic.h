// The menu music: it plays while no run is on — on the start screen, and again on the win or
// fail screen once the level's own ending has sounded — and fades out when a run starts.
#pragma once

#include "platform/Object.h"

namespace facet {

class MenuMusic : public Component {
 public:
  static constexpr float kAfterRunSeconds = 1.5f;  // the win screen opens after 1 s

 protected:
  void OnUpdate() override;
  void OnDisable() override;

 private:
  bool ran_ = false;    // a run of this level has started
  float quietFor_ = 0;  // seconds since the run ended
  bool told_ = false;   // the audio service was told wanted_ since this was last switched on
  bool wanted_ = false;
};

}  // namespace facet
