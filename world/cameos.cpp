/*
 * Placeholder answers for callers: no cameo is reported, and updating changes nothing.
 */
#include "world/cameos.h"

bool AnyCameos() { return false; }
void UpdateCameos() {}
