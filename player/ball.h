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
struct ObjectModel;
struct Actor;
extern int32_t gBallKind;   // 0-6: rubber, bowling, power, bearing, beach, snow, crystal
extern int32_t gBallState;  // 0 free, 1 carried by an object, 2 popped, 5 swallowed
extern float gBallSnow;     // not 0 while the ball is a snowball
extern int32_t gBallOverride;  // the lumps run
extern int16_t gBallRecall;    // ticks of the ball flying back to the hand
extern Actor gBallPowerUpIcon;  // the ball trick's icon
void InitBall();
void ReleaseBall(uint32_t ticks);
void SetBallKind(int32_t kind);
void PrepareBallTextureBlend(int32_t kind);
void SpawnDebrisRing(Actor* actor, ObjectModel* model, int32_t count, float scale);
