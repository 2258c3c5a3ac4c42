// The scenes a verb can load by name: the level scene and the developers' two.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace facet {
class World;
}

namespace facet::app {

// Registers the scenes and loads `scene` at once; false, and a message to `err` naming `verb` and
// the known scenes, when no scene has that name.
bool LoadScene(World& world, const std::string& scene, std::string_view verb, std::ostream& err);

}  // namespace facet::app
