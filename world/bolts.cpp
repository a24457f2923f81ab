#include "world/bolts.h"

void AgeBolts() {}
