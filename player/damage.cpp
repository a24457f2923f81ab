// The damage points' tick; it does nothing yet.
#include "player/damage.h"

void UpdateDamagePoints() {}
