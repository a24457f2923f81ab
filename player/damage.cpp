#include "player/damage.h"

void UpdateDamagePoints() {}
