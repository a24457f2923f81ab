#include "world/buzzers.h"

void BuzzersUpdate() {}
void VentsUpdate() {}
