// Following a level headless, from its scene's first frame to its end screen, for the level's
// line of `facet sim`: what it came to, as one JSON object.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Handle.h"

namespace facet {
class GameManager;
class GameObject;
class SingleDoorScript;
class World;
}  // namespace facet

namespace facet::app {

// What one level came to.
struct LevelResult {
  int level = 0;
  int position = 0;
  std::string file;    // the level file built, as the level builder names it
  std::string result;  // "won" or "failed"
  long long frames = 0;
  int diamonds = 0;
  int coins = 0;     // what the level credited to "Coin" (0 for a failed level)
  int balance = -1;  // "Coin" once the level was left; -1 when not known
  int prints = 0;
  int score = -1;                       // the barrel place reached; -1 when the level has no barrel line
  int gatesOpened = 0;                  // locked gates whose lock was drained
  double seconds = 0;                   // game time from the start tap to the finish (or the give-up)
  bool hasArena = false;                // the level holds a mini-game arena: the two below are printed
  int machineLevel = 0;                 // the weapon machine's level on entering the arena
  int minigameDiamonds = 0;             // diamonds won in the arena
  std::vector<std::string> offers;      // the offer screens and buttons shown before the finish
  std::map<std::string, int> fixtures;  // what the course spawned, by its volumes' tags
};

std::string ToJsonLine(const LevelResult& r);

// Follows a level from its scene's first frame to its end screen, for the level's line.
class LevelWatch {
 public:
  // Before the level scene's first frame; false when the scene is not a level scene.
  bool Begin(World& world);
  // After each frame; true once the level has ended and its end screen shows.
  bool AfterFrame(World& world);
  // The level never started and was given up after `frames` frames.
  void GiveUp(long long frames);
  // The level scene this watch follows is still the loaded one.
  bool Alive() const;
  const LevelResult& result() const { return r_; }

 private:
  struct Gate {
    Ref<SingleDoorScript> door;
    bool seenLocked = false;
    bool counted = false;
  };
  Ref<GameManager> level_;
  LevelResult r_;
  long long frames_ = 0;
  bool wasStarted_ = false;
  double startTime_ = 0;
  std::vector<Gate> gates_;
  std::vector<std::pair<const char*, Ref<GameObject>>> offers_;  // not seen yet
};

}  // namespace facet::app
