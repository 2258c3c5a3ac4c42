// What the page's address asks of the game.
#pragma once

#include <string>

namespace facet::web {

// The value of ?scene=NAME in the page's address (another registered scene, for tests and
// tools); empty when there is none.
std::string SceneParameter();

}  // namespace facet::web
