#include "minigame/MiniGameScript.h"
