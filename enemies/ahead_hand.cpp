// Stand-ins for the enemies' functions the level load calls, with the least behaviour, until
// the enemies' own code lands.
#include "enemies/enemies.h"

void NmeResetTypeCounts() {
    for (int32_t& n : gNmeTypeCounts) n = 0;
}
