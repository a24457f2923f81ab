// The collectibles' tick and ending a power-up; both do nothing yet.
#include "world/gems.h"

void UpdateGems() {}
void EndPowerUp(int32_t) {}
