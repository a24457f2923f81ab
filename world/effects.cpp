#include "world/effects.h"

Effect gEffectPool[kEffectPoolSize];

void EffectsUpdate() {}
