#include "world/gems.h"

void UpdateGems() {}
void EndPowerUp(int32_t) {}
