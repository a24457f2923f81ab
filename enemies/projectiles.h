// Projectiles: shots and thrown objects, their kinds and the list of live ones.
#pragma once
#include <cstdint>

#include "render/sprites.h"
#include "core/actor.h"

// A shot or thrown object: an actor with a type, a target, an age and two trail sprites.
struct Projectile {
    Projectile* next;
    Projectile* prev;
    Actor body;
    Sprite trail[2];
    int16_t age;
    int16_t amount;
    uint8_t targetBits;
    uint8_t type;  // 0..29
    int8_t carriedKind;
    int8_t colourRow;
    void* target;  // an Actor, or for the tongue a plain position
};

struct ObjectModel;

constexpr int kProjectileTypes = 30;

// A shot kind: its model (found at every level load for a one-part shot) and its parts.
struct ProjectileType {
    const char* modelName;  // empty for a sprite shot
    int16_t partCount;
    ObjectModel* model;
};
extern ProjectileType gProjectileTypes[kProjectileTypes];

// Circular list whose head is a sentinel of the same shape.
extern Projectile gProjectileList;
struct RenderSnapshot;
// Game thread: the listed projectiles that have a model, after the effects.
void PublishProjectiles(RenderSnapshot* stage);
extern int32_t gProjectileCount;

void UpdateProjectiles();

// Declared ahead of its owner.
// The hand is hit by an effect of that kind (0 stunned, 1 dying, 2 frog spell).
void ApplyHitEffect(int16_t kind);
