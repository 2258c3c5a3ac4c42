// The state a run ends in, as one short text: what a replay checks it came to again.
#pragma once

#include <string>

namespace facet {
class World;
}

namespace facet::app {

// A hash of every object's name, active flag and world transform, in hierarchy order, as 16 hex
// digits. Equal scenes give equal hashes; a seeded run gives the same hash every time.
std::string StateHash(const World& world);

}  // namespace facet::app
