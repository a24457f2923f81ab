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
extern int16_t gBallMode;         // 0 in play, 2 a level without a ball
extern int8_t gBallState;         // 0 free, 1 carried, 2 burst, 5 swallowed
extern uint8_t gBallReturnsToHand;  // a restart gives the ball back to the hand
extern int32_t gBallBoomerReturn;  // the boomerang's return counter
bool HandLandsOnBall();
void UpdateHandOnBall();
void SnapHandToGrip();
void HoldBallOverhead();
float BallDribbleSpeed();
float BallCarrySpeed();
void ReleaseBall(uint32_t ticks);
void ResetBallState(uint16_t releaseTicks);
void InitBall();
