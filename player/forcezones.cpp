#include "player/forcezones.h"

void UpdateForceZones() {}
