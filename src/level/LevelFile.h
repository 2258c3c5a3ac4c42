// Level files: one LevelData written by the record serializer on one line, keys in field order
// ("DoorPositions" with its capital D), Vec3 as {"x":..,"y":..,"z":..}, DoorType as its integer,
// floats shortest-exact so a file reads back to the very same numbers. A missing key leaves its
// list empty (and finishPosition at the origin).
//
// A good level file also keeps its parallel lists equally long, its gate kinds in range, its
// numbers within what a course can hold, no key twice, and has its finish; the builder applies
// the very checks of check-level and refuses a file that fails one, rather than build half a
// course (or one that cannot be won).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelData.h"

namespace facet::level {

// Bounds no designed course comes near, for the level file and the fixtures file beside it: a
// hand-edited or damaged file beyond them is refused before it can cost seconds and gigabytes to
// build, or carry a course past what float arithmetic holds.
inline constexpr std::size_t kMaxListEntries = 4096;  // gates, platforms, obstacles... of one kind
inline constexpr float kMaxCoordinate = 1e5f;         // positions, scales, angles and spacings

// One fault of a level file: where it is ("line 1, column 14", "doorTypes[2]", "lockAmount")
// and what is wrong.
struct LevelFault {
  std::string where;
  std::string what;
  std::string Text() const { return where.empty() ? what : where + ": " + what; }
};

// The file's text for a level: one line, no line break at the end.
std::string WriteLevelFile(const LevelData& level);

// Every fault of a level file's text, in file order; empty for a good level. Unknown keys, keys
// given twice and a Vec3 without one of x, y, z are faults too: they are slips of a hand edit.
std::vector<LevelFault> CheckLevelFile(std::string_view text);

// The level in a level file's text, or nothing with its first fault (of CheckLevelFile) in
// `error`.
std::optional<LevelData> ReadLevelFile(std::string_view text, std::string* error = nullptr);

}  // namespace facet::level
