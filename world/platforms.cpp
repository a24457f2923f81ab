#include "world/platforms.h"

void UpdatePlatforms() {}
