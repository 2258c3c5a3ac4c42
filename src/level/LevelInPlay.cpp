/*
 * Defines the shared pointer to the level in play, initially null.
 */
#include "level/LevelInPlay.h"

namespace facet {

LevelInPlay* LevelInPlay::instance = nullptr;

}  // namespace facet
