// Actors made from bank models: their components, and the standard actors and models of a level.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "core/components.h"
#include "core/model.h"

constexpr int kStandardModels = 7;
constexpr int kBallCopies = 3;
constexpr int kBallCrackPieces = 4;

// crystalball, ballbit, snowbit, boulderbit, frag, explosion, nmefrog; null when no bank has one.
enum StandardModel { kModelCrystalBall, kModelBallBit, kModelSnowBit, kModelBoulderBit, kModelFrag, kModelExplosion, kModelNmeFrog };
extern ObjectModel* gStandardModels[kStandardModels];
extern const char* const kStandardModelNames[kStandardModels];
// The static actors of every level: the hand and the ball.
extern Actor gHand;
extern Actor gBall;
extern Actor gBallCopies[kBallCopies];
extern Actor gBallCrackPieces[kBallCrackPieces];

// Numbers in the component tags; they rise from 0 for as long as the program runs.
extern uint32_t gActBehMade;
extern uint32_t gActColMade;

// Scale (1, 1, 1), then the components asked for, in the order of their flag values; life state 1
// and alpha 100. Components already there are replaced, not freed.
void ActorAddComponents(Actor* actor, uint8_t components);
// Finds the model by name (a missing one makes the level unplayable) and, when found, adds the
// components and places the actor at (x, y, z) unturned. The actor is linked into no list.
void ActorInit(Actor* actor, const char* modelName, float x, float y, float z, uint8_t components);

