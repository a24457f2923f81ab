// Stand-ins for the ball's functions the hand calls, with the least behaviour, until the ball's
// own code lands.
#include "player/ball.h"

#include "world/actors.h"

int8_t gBallState = 0;
int32_t gBallBoomerReturn = 0;
bool HandLandsOnBall() { return false; }
void UpdateHandOnBall() {}
void SnapHandToGrip() {}
void HoldBallOverhead() {}
float BallDribbleSpeed() { return 8.0f; }
float BallCarrySpeed() { return 7.0f; }
void ReleaseBall(uint32_t) { gBall.holder = nullptr; }
void ResetBallState(uint16_t) {
    gBall.holder = nullptr;
    gBallState = 0;
}
void InitBall() {}

#include "player/decals.h"

void AddHandFootprint(int32_t) {}
