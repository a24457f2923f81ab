#include "world/effects.h"

void EffectsUpdate() {}
