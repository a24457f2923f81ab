#include "world/hints.h"

void TipsUpdate() {}
