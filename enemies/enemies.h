// Enemies: how many of each enemy type a level holds, and private model copies for the repeated ones.
#pragma once
#include <cstdint>

#include "core/actor.h"

struct ModelNode;

constexpr int kNmeTypes = 59;

extern int32_t gNmeTypeCounts[kNmeTypes];  // instances of each enemy type in the level

void NmeUpdateAll();
// The level's enemies by index: their count, each one's actor (null past the count), and the kill.
extern int32_t gNmeCount;
Actor* NmeActor(int32_t index);
void NmeKill(int32_t index);
// True when the actor is an enemy whose record holds its animation.
bool NmeAnimationHeld(const Actor* actor);
// The cheat that keeps the camera on the ball.
void FocusBall();
// Counts one more instance of the type; from the second on the actor gets a private model.
void NmeMakeUnique(Actor* actor, int32_t type);
// A deep copy of a node tree for one actor; meshes and key tracks stay shared with the bank.
ModelNode* UniqActCopy(const ModelNode* node);

// Declared ahead of its owner.
// The per-type instance counters back to 0 at a level load.
void NmeResetTypeCounts();

// The level's enemies by index as puzzles and camera sequences meet them: the u16 parameter
// that puzzles match, the active byte (0 asleep), waking one at a point (its load code, its
// type's scale, listed), jumping to an instruction of its normal list without the condition
// test, and setting and clearing bits of its flags word.
uint16_t NmeParameter(int32_t index);
uint8_t NmeActive(int32_t index);
void NmeWake(int32_t index, const Vec3* at);
void NmeJumpToInstruction(int32_t index, int32_t instruction);
void NmeSetFlags(int32_t index, uint32_t set, uint32_t clear);
// An enemy's type and its hit-effect counter of a kind (0 stunned, 1 dying, 2 frog spell);
// both 0 past the count.
int32_t NmeType(int32_t index);
int16_t NmeEffectTicks(int32_t index, int32_t kind);
// An enemy is hit by an effect of a kind for an amount of ticks.
void ApplyEnemyHitEffect(Actor* enemy, int16_t kind, int16_t amount);
// How an enemy fires a burst (1 the shots in turn, 2 all at once) and the shot it fires next.
int32_t NmeFireMode(int32_t index);
int16_t NmeShotIndex(int32_t index);
void NmeSetShotIndex(int32_t index, int16_t shot);
