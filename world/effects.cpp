// The effect pool; spawning and the effects' tick do nothing yet.
#include "world/effects.h"

Effect gEffectPool[kEffectPoolSize];

void EffectsUpdate() {}
Effect* EffectSpawn(int32_t, const Vec3*, const Vec3*, Sprite*, Effect*) { return nullptr; }
void EffectRingOfKind(const Vec3*, int32_t, int32_t) {}
