#include "enemies/levelscripts.h"

void UpdateLevelSpecials() {}
