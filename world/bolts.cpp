#include "world/bolts.h"

void AgeBolts() {}

void DrawBolts() {}
