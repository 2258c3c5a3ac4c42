// The level choice, run when the player advances: which position of the level order the next
// level scene builds.
//
// The order is played once from its start ("LevelsFinished" 0). After its last position the
// levels are drawn at random from the middle of the order: from positions 1 .. N-2, less the one
// drawn last ("OldRandomLevel"), the first remaining candidate is never drawn. So positions 0
// and N-1 are played only in the first pass, position 1 never comes at random, and no position
// comes twice in a row.
//
// Orders too short for that draw (fewer than 5 entries) still always give a position in the
// order: when the draw has nothing left it takes the lone remaining candidate, then the one drawn
// last, and with no middle at all the last position. A "LevelPref" outside the order (after the
// order was shortened) counts as the end of the first pass.
#pragma once

namespace facet {
class PrefsStore;
class Random;
}  // namespace facet

namespace facet::level {

// Reads and writes "LevelPref", "LevelsFinished" and "OldRandomLevel"; draws at most one random
// integer. Returns the next position, also written to "LevelPref". Does not touch "Level".
int ChooseNextPosition(PrefsStore& prefs, Random& random, int funnelCount);

}  // namespace facet::level
