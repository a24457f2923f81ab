#pragma once
#include <cstdint>

#include "render/sprites.h"
#include "world/actor.h"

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

void EffectsUpdate();
