// Effects: a pool of short-lived actors, each carrying one animated sprite.
#pragma once
#include <cstdint>

#include "render/sprites.h"
#include "core/actor.h"

constexpr int kEffectPoolSize = 120;

// One pooled effect: an actor carrying one animated sprite.
struct Effect {
    Actor actor;
    uint8_t inUse;
    uint8_t kind;   // 0 to 23
    uint16_t life;  // ticks as drawn at spawn
    Sprite sprite;
    uint8_t scoreDigit;
};

extern Effect gEffectPool[kEffectPoolSize];
struct RenderSnapshot;
// Game thread: the effects in use that have a model, after the draw list's actors.
void PublishEffects(RenderSnapshot* stage);

Effect* EffectSpawn(int32_t kind, const Vec3* position, const Vec3* velocity, Sprite* parent, Effect* reuse);
// A ring of n effects of a kind from a random start angle.
void EffectRingOfKind(const Vec3* position, int32_t n, int32_t kind);

void EffectsUpdate();
