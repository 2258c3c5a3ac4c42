#include "combat/InGamePropeller.h"
