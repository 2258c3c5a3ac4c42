// A doubler on the course: prints pressed over it are thrown forward as two copies at the gate
// ahead. The level builder places doublers; what they do with prints comes with the runner.
#pragma once

#include "platform/Object.h"

namespace facet {

class Doubler : public Component {};

}  // namespace facet
