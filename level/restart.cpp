#include "level/restart.h"

void UpdateRestart() {}
