// Stand-in for the power-ups the presentation level hands out, until the collectibles hold them.
#include "world/gems.h"

void ApplyPowerUp(int32_t, int32_t) {}
