// The restart sequence's tick; it does nothing yet.
#include "level/restart.h"

void UpdateRestart() {}
