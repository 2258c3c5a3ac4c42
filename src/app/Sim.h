// Playing levels headless: `facet sim --levels N [--autoplay]`.
//
// The sim plays as a player would, with the pointer only: it taps the start screen, steers by
// dragging (with --autoplay; without it the vehicle runs straight), and on the win screen taps
// continue, which advances through the level choice and reloads the level scene; on the fail
// screen it taps retry. A level that runs longer than its frame budget is given up (the flow's
// FailGame) and counts as failed. One JSON object per level goes to `out`, and every level, the
// last one too, is left by its end screen, so saved progress goes on from where the sim stopped.
//
// The autoplayer steers toward the most useful gate of the next row ahead: the biggest count,
// power worth three diamonds per point, a locked gate or one that gives nothing worth nothing.
// Past the last gate it heads for the middle of the road.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace facet {
class World;
class SingleDoorScript;
}  // namespace facet

namespace facet::app {

struct SimOptions {
  long long levels = 1;
  long long framesPerLevel = 60LL * 240;  // four minutes of game time
  bool autoplay = false;
};

// What one level came to.
struct LevelResult {
  int level = 0;
  int position = 0;
  std::string file;    // the level file built, as the level builder names it
  std::string result;  // "won" or "failed"
  long long frames = 0;
  int diamonds = 0;
  int coins = 0;
  int prints = 0;
  int score = -1;  // the barrel place reached; -1 when the level has no barrel line
};

std::string ToJsonLine(const LevelResult& r);

// The finger of the sim: taps buttons and drags the vehicle, through the world's input queue.
class AutoPlayer {
 public:
  explicit AutoPlayer(bool steer) : steer_(steer) {}

  // Queues this frame's input; call before each World::Step.
  void BeforeFrame(World& world);
  // Forgets the level: call when a new level scene was loaded.
  void NewLevel();

  // The x the vehicle is steered to now (for tests).
  float targetX() const { return targetX_; }

 private:
  bool TapObject(World& world, const char* name);
  void Steer(World& world);
  float ChooseTarget(World& world, Vec3 vehicle);

  bool steer_;
  bool fingerDown_ = false;   // a drag is held
  bool tapPending_ = false;   // a tap went down last frame; it goes up now
  Vec2 tapAt_;
  Vec2 finger_;  // viewport units
  float targetX_ = 0;
  bool gatesListed_ = false;
  std::vector<Ref<SingleDoorScript>> gates_;
};

// Plays opts.levels levels of the loaded level scene; returns the exit code (kExitUsage when the
// loaded scene is not a level scene with its run objects).
int PlayLevels(World& world, const SimOptions& opts, std::ostream& out, std::ostream& err);

}  // namespace facet::app
