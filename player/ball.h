// The ball: holding and dropping it, its bursting, the hand-ball links and the player's steering.
#pragma once
#include <cstdint>

bool HandHoldingBall();
// The hand lets go of the ball.
void DropBall();
// The ball bursts.
void PopBall();
void PlayerCameraControl();
void UpdatePlayerLinks();
// 1 while the hand works with the ball (holding, throwing, bouncing): the camera follows the ball.
bool CameraShouldFollowBall();
void UpdateBallEffects();

// Declared ahead of its owner.
#include "core/actor.h"
extern int8_t gBallKind;    // 0 rubber, 1 bowling, 2 power, 3 bearing, 4 beach, 5 snow, 6 crystal
extern int8_t gBallState;   // 0 free, 1 carried by an object, 2 popped
extern Actor* gBallCarrier;  // the object that carries the ball in state 1
extern Vec3 gBallCarryOffset;
extern int16_t gBallCarrySphere;  // the carrier's sphere that holds it; -1 its position
extern int16_t gBallReleaseValue;
extern Vec3 gBallCarriedAngles;
extern int32_t gBallRegrabTicks;
extern uint32_t gBallOverride;
// The ball is free (no carrier, velocity and carry offset zero) and keeps the value.
void ResetBallState(uint16_t value);
// The ball takes a hit.
void DamageBall();
