// The effect pool; spawning and the effects' tick do nothing yet.
#include "world/effects.h"

#include "core/snapshot.h"

Effect gEffectPool[kEffectPoolSize];

void EffectsUpdate() {}
Effect* EffectSpawn(int32_t, const Vec3*, const Vec3*, Sprite*, Effect*) { return nullptr; }
void EffectRingOfKind(const Vec3*, int32_t, int32_t) {}

void PublishEffects(RenderSnapshot* stage) {
    for (Effect& e : gEffectPool)
        if (e.inUse && e.actor.model) StageActor(stage, &e.actor);
}
