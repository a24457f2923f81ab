// The level clock's state; the level specials' tick does nothing yet.
#include "enemies/levelscripts.h"

int16_t gLevelClockMode = 4;
int16_t gLevelClockStopped = 0;

void UpdateLevelSpecials() {}
