#include "player/decals.h"

void UpdateDecals() {}
