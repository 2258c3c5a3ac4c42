// The course fixtures that the level record has no field for: obstacles ("Engel", a block that
// knocks the vehicle back), slow zones ("BackSpeeder"), fast zones ("SpeedUp") and hole grids
// (holes on a gate's road, or past the finish line).
//
// They live in a second file beside the level file, <name>.fixtures.json, so the level file keeps
// its exact format: one object written by the record serializer on one line,
//
//   {"engelPositions":[{"x":1.55,"y":0,"z":52}],"engelScales":[{"x":2.4,"y":1.2,"z":0.6}],
//    "backSpeederPositions":[],"backSpeederScales":[],"speedUpPositions":[],"speedUpScales":[],
//    "holeGrids":[{"position":{..},"x":3,"z":2,"xDif":0.8,"zDif":0.8,"door":4}]}
//
// Positions are world positions (a zone's and a block's middle, a grid's first hole); scales are
// the sizes of the unit templates. A grid's `door` is the index in the level's gate lists of the
// gate its holes hit, or -1 for holes that belong to no gate. A missing file means no fixtures,
// a missing key an empty list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelFile.h"
#include "platform/Math.h"
#include "platform/RecordFields.h"

namespace facet {

struct HoleGridPlacement {
  Vec3 position;      // the first hole; rows run along +z, holes along +x
  int x = 0;          // holes per row
  int z = 0;          // rows
  float xDif = 0.8f;  // spacing along x
  float zDif = 0.8f;  // spacing along z
  int door = -1;      // the gate the holes hit (index into DoorPositions), or -1

  friend bool operator==(const HoleGridPlacement&, const HoleGridPlacement&) = default;
};
FACET_RECORD(HoleGridPlacement, position, x, z, xDif, zDif, door)

struct CourseFixtures {
  std::vector<Vec3> engelPositions;  // obstacles
  std::vector<Vec3> engelScales;
  std::vector<Vec3> backSpeederPositions;  // slow zones
  std::vector<Vec3> backSpeederScales;
  std::vector<Vec3> speedUpPositions;  // fast zones
  std::vector<Vec3> speedUpScales;
  std::vector<HoleGridPlacement> holeGrids;

  bool empty() const {
    return engelPositions.empty() && backSpeederPositions.empty() && speedUpPositions.empty() &&
           holeGrids.empty();
  }
  friend bool operator==(const CourseFixtures&, const CourseFixtures&) = default;
};
FACET_RECORD(CourseFixtures, engelPositions, engelScales, backSpeederPositions, backSpeederScales,
             speedUpPositions, speedUpScales, holeGrids)

namespace level {

// The most holes a grid may have along either side: a typing slip must not lay out a million.
inline constexpr int kMaxHolesPerSide = 24;

// The name of the fixtures file beside a level file: "Level07.json" -> "Level07.fixtures.json".
std::string FixturesFileName(std::string_view levelFileName);
// Whether a file name is a fixtures file's.
bool IsFixturesFileName(std::string_view fileName);

std::string WriteFixturesFile(const CourseFixtures& fixtures);

// Every fault of a fixtures file's text, in file order, as for a level file: not JSON, unknown
// keys, values of the wrong type, lists not as long as their partner, grids of a negative or
// too large size. With `gateCount` (the level's gates), a grid's gate must be one of them.
std::vector<LevelFault> CheckFixturesFile(std::string_view text, std::optional<std::size_t> gateCount = {});

// The fixtures in a fixtures file's text, or nothing with its first fault in `error`.
std::optional<CourseFixtures> ReadFixturesFile(std::string_view text,
                                               std::optional<std::size_t> gateCount = {},
                                               std::string* error = nullptr);

}  // namespace level
}  // namespace facet
