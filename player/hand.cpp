#include "player/hand.h"

Actor gHand;
Actor gBall;
uint32_t gPlayerControlLock = 0;
void PlayerCameraControl() {}
void UpdatePlayerLinks() {}
void UpdateBallEffects() {}
void UpdateHand() {}
void BeginHandBallMove(Vec3* kept) { *kept = gBall.velocity; }
void EndHandBallMove(const Vec3* kept) { gBall.prevVelocity = *kept; }
void ClearHandJetFlag() {}
void EndHandTick() { gHand.flags &= ~0x1000u; }
