// The natural sizes of the named sprites, in canvas units (one unit per sprite pixel at the
// reference resolution). The content fills the table at start; images read it to take their
// sprite's natural size. One table for the process, like the sprites themselves.
#pragma once

#include <optional>
#include <string>

#include "platform/Math.h"

namespace facet {

class SpriteSizes {
 public:
  static void Set(const std::string& sprite, Vec2 size);
  // Empty when the sprite is not in the table.
  static std::optional<Vec2> Get(const std::string& sprite);
  static void Clear();
};

}  // namespace facet
