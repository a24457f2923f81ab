// The camera sequences' state; there are none yet, so their tick does nothing.
#include "level/cameos.h"

bool AnyCameos() { return false; }
void UpdateCameos() {}
