// What the page's address asks of the game.
#pragma once

#include <string>

namespace facet::web {

// The value of ?scene=NAME in the page's address (another registered scene, for tests and
// tools); empty when there is none.
std::string SceneParameter();

// The value of ?NAME=VALUE in the page's address; empty when there is none.
std::string PageParameter(const char* name);

// Whether ?verbose is in the page's address (anything but ?verbose=0): the game's diagnostic
// lines then go to the console too, not only its warnings and errors.
bool VerboseParameter();

// Whether ?autoplay is in the page's address (anything but ?autoplay=0): the game plays itself,
// as `facet play --autoplay` does (for benchmarks and demonstrations).
bool AutoplayParameter();

// The level number of ?level=N (1 to 9999); 0 when there is none or it is not such a number.
int LevelParameter();

}  // namespace facet::web
