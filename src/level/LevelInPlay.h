// The level being played, as the game folders see it. The level builder (course/
// LevelInitilazier), which stands above them, is the one there is in a level scene: it fills
// these in when the scene is created, and the flow asks it for the next level through here.
#pragma once

#include "level/LevelData.h"

namespace facet {

// The scene every level is played in, loaded afresh for each.
inline constexpr const char* kLevelScene = "MainScene";

class LevelInPlay {
 public:
  static LevelInPlay* instance;  // null outside a level scene

  LevelData _currentLevel;  // the level file built
  float doorCoef = 1;       // factor on the lock power of this level's gates

  // The level choice for the advance from this level: writes "LevelPref" and returns it.
  // Raising "Level" and reloading are the caller's.
  virtual int ChooseNextLevel() = 0;

 protected:
  ~LevelInPlay() = default;
};

}  // namespace facet
