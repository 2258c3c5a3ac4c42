// `facet check-level`'s look at one level file: its faults, the faults of the fixtures file
// beside it, and the layout warnings of the two together.
#pragma once

#include <filesystem>
#include <ostream>

namespace facet::app {

struct LevelCheckCount {
  int faults = 0;
  int warnings = 0;
};

// Checks `file` (a level file, or a fixtures file on its own) and writes "FILE: ok", or one line
// per fault and one "FILE: warning: ..." line per warning, to `out`.
LevelCheckCount CheckLevelAndFixtures(const std::filesystem::path& file, std::ostream& out);

}  // namespace facet::app
