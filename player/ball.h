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
struct Actor;
struct ObjectModel;
// The ball takes a hit unless its damage flash runs.
void DamageBall();
// Ticks before the ball can be taken again.
extern int32_t gBallRegrabTicks;
// A ring of debris pieces of the model around the actor.
void SpawnDebrisRing(Actor* actor, ObjectModel* model, int32_t count, float scale);
