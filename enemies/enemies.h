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
// The 16-bit hit counter of an enemy's stats (the boss bar's pop counts it down from 20).
uint16_t NmeHitCounter(int32_t index);
// The walking robot boss's level-wide flag: it is beaten.
extern uint8_t gWalkingRobotBeaten;
// Control and the camera go back to the hand.
void FocusHand();
