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
// The ball's collision radius of its kind, and its flags of its kind put back.
float BallKindRadius();
void RestoreBallKindFlags();
// The ball wears the model of an enemy type (-1: its own model again).
void WearEnemyModel(int8_t type);
extern int16_t gBallRegrabTicks;  // the ball cannot be grabbed again yet
