// The buzzers' and vents' ticks; both do nothing yet.
#include "world/buzzers.h"

void BuzzersUpdate() {}
void VentsUpdate() {}
