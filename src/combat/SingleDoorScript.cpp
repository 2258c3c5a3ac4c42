#include "combat/SingleDoorScript.h"
