// Ageing the bolts and drawing them (render thread, overlay pass); both do nothing yet.
#include "world/bolts.h"

void AgeBolts() {}
