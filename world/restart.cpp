/*
 * UpdateRestart has an empty body, so a call has no effect.
 */
#include "world/restart.h"

void UpdateRestart() {}
