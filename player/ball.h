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
extern int32_t gBallRegrabTicks;  // ticks before the ball can be taken again
