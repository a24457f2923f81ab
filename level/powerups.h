// Power-ups: the spinning pick-ups of fifteen kinds that the hand takes, their timers, and the
// spells, hand changes, ball kinds and ball tricks they give.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "core/types.h"
#include "world/gems.h"

#include "core/snapshot.h"  // kPowerUpKinds
enum PowerUpKind : int32_t {
    kPowerBladesSpell = 0, kPowerDeath = 1, kPowerFrog = 2, kPowerSticky = 3, kPowerHercules = 4,
    kPowerFast = 5, kPowerBlades = 6, kPowerBowling = 7, kPowerPower = 8, kPowerBearing = 9,
    kPowerBeach = 10, kPowerSnow = 11, kPowerCrystal = 12, kPowerBoomer = 13, kPowerVanish = 14,
};
constexpr int32_t kPowerNone = -1;  // applied: the ball goes back to rubber
constexpr int32_t kNoSpell = 15;

struct PowerUp {
    PowerUp* next;
    PowerUp* prev;
    float radiusSq;  // the pick-up reach, squared
    uint8_t kind;
    uint8_t present;  // 1 while it can be taken
    uint16_t parameter;  // handed to ApplyPowerUp, usually ticks
    int16_t countdown;   // above 0 vanishing; below 0 waiting to come back
    uint16_t respawn;    // ticks until it comes back; 0 never
    Actor actor;
    float baseScale;
    uint16_t targetAlpha;  // above 0: it sparkles and can be taken
    int16_t id;
};

struct PowerUpList {
    PowerUp head;
    int32_t count;
};

extern PowerUpList gPowerUpList;
extern const char* const gPowerUpModels[kPowerUpKinds];

void InitPowerUpList();
// The ball's four crack pieces hidden (a look without cracks) or shown again.
void HideCrackPieces(bool hide);
void AddPowerUp(PowerUp* p);
void RemovePowerUp(PowerUp* p);
PowerUp* NewPowerUp(uint8_t kind, const Vec3* position, uint16_t respawn, uint16_t parameter);
// Gives an icon actor the kind's model, once; the spell and ball-trick icons circle opposite.
void InitPowerUpActor(Actor* actor, int32_t kind, float scale);
void EndAllPowerUps();
void UpdatePowerUps();

// The level record: kind, respawn time, parameter and place.
void ReadPowerUpRecord(const uint8_t* payload);
// After the records: every pick-up's shadow finds its floor.
void FinishPowerUps();
// As the level goes: every pick-up's actor off the lists (the records go with the pool).
void FreePowerUps();
// The sparkle above a gem or a pick-up: bob and height above its base, lifetimes 10.
void SpawnCollectibleSparkle(const Vec3* base, float bob, float height);
// A power-up a puzzle made: the id its conditions test, and a scale of 0 that grows; and whether
// one with the id is present.
void SetPuzzlePowerUp(PowerUp* power, int16_t id);
bool PowerUpIdPresent(int16_t id);
