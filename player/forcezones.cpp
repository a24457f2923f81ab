// The force zones' tick; it does nothing yet.
#include "player/forcezones.h"

void UpdateForceZones() {}
