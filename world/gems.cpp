#include "world/gems.h"

void UpdateGems() {}
