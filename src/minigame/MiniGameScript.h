// The root of a mini-game arena. The arena's behaviour comes with the mini-game.
#pragma once

#include "platform/Object.h"

namespace facet {

class MiniGameScript : public Component {};

}  // namespace facet
