#pragma once
#include <cstdint>

#include "core/types.h"

struct Effect;
struct Sprite;

Effect* EffectSpawn(int32_t kind, const Vec3* position, const Vec3* velocity, Sprite* parent, Effect* reuse);
// A ring of n effects of a kind from a random start angle.
void EffectRingOfKind(const Vec3* position, int32_t n, int32_t kind);

void EffectsUpdate();
