// Stand-in for the power-up call the ball makes, until the power-up code replaces it.
#include "world/gems.h"

void ApplyPowerUp(int32_t, int32_t) {}
