// Pictures of one level at the moments a reviewer looks at first: the start screen, the first
// gates, a locked gate opening, the arena, the barrel line, the final collectables, the win screen
// with its arrow and an offer screen. `facet play --shots DIR` takes them in the real window while
// the autoplayer plays, one PNG each, then lays them out on one contact sheet.
//
// A moment comes when what it shows is on screen: a screen once it has popped in and stood still
// for a moment, a place on the course once the vehicle is near it. A run that a standing barrel
// ends sees the final collectables only from that barrel: their picture is taken there. While a screen that
// has no picture yet is up, the finger waits, so the autoplayer does not tap it away first.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace facet {
class World;
class GameManager;
class SingleDoorScript;
}  // namespace facet

namespace facet::app {

struct ShotMoment {
  const char* name;     // the file's name: DIR/NN-name.png
  const char* caption;  // under its picture on the sheet
};

// In the order of the sheet.
inline constexpr std::array<ShotMoment, 8> kShotMoments = {{
    {"start", "start screen"},
    {"gates", "the first gates"},
    {"gate-opens", "a locked gate opens"},
    {"arena", "the arena"},
    {"barrels", "the barrel line"},
    {"collectables", "final collectables"},
    {"win", "win screen, arrow"},
    {"offer", "an offer"},
}};

class ShotWatch {
 public:
  // After each drawn frame: the indices (into kShotMoments) of the moments that came with it.
  std::vector<std::size_t> AfterDraw(World& world);
  // Before each step: true when the watch has the finger this step. A screen without its picture
  // stays up; an offer already pictured is declined, as a player would, so the start screen
  // behind it can have its own picture.
  bool BeforeStep(World& world);
  bool Taken(std::size_t moment) const { return taken_[moment]; }
  bool AllTaken() const;
  // The level that was followed has ended and the next one is loaded.
  bool LevelOver() const { return levelOver_; }

 private:
  struct Gate {
    Ref<SingleDoorScript> door;
    bool seenLocked = false;
  };
  void Begin(World& world);

  Ref<GameManager> level_;
  bool begun_ = false;
  bool levelOver_ = false;
  std::array<bool, kShotMoments.size()> taken_{};
  std::array<std::uint64_t, kShotMoments.size()> since_{};  // frame its condition began; 0: not now
  std::vector<Gate> gates_;
  float firstGateZ_ = 0;
  bool hasGates_ = false;
  float firstCollectableZ_ = 0;
  bool hasCollectables_ = false;
  bool tapPending_ = false;  // the decline went down last step; it goes up now
  Vec2 tapAt_;
};

// The picture file of a moment in `dir`.
std::filesystem::path ShotFile(const std::filesystem::path& dir, std::size_t moment);

// Lays the moments' pictures (those that exist in `dir`) out in a grid of half-size tiles, each
// captioned, a missing one grey and marked so, and writes it to `sheet` as PNG. False, with a
// logged reason, when it cannot be written.
bool WriteContactSheet(const std::filesystem::path& dir, const std::filesystem::path& sheet);

}  // namespace facet::app
