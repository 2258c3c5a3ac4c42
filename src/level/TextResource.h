// A text shipped with the game (a level file, a default tuning record), as the scene holds it.
#pragma once

#include <string>

namespace facet {

struct TextResource {
  std::string name;  // where it came from, for log lines
  std::string text;
};

}  // namespace facet
