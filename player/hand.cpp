// The hand's state words and the bracket around the hand and the ball moving each tick;
// the hand's own tick does nothing yet.
#include "player/hand.h"

#include "core/snapshot.h"
#include "player/camera.h"
int16_t gHandTransitionsFrozen = 0;
uint16_t gHandStateHold = 0;
int8_t gBallLossTimer = 0;
void SetHandState(int32_t) {}
void LockPlayerControl(int32_t) {}
void HurtHand(int32_t, int32_t) {}
int16_t gHandInvulnerable = 0;
void KnockOutHand(int32_t) {}
void UpdateHand() {}
void BeginHandBallMove(Vec3* kept) { *kept = gBall.velocity; }
void EndHandBallMove(const Vec3* kept) { gBall.prevVelocity = *kept; }
void ClearHandJetFlag() {}
void EndHandTick() { gHand.flags &= ~0x1000u; }

void PublishHandAndBall(RenderSnapshot* stage) {
    stage->handActor = &gHand;
    stage->ballActor = &gBall;
}

void ApplyHiddenHandAndBall(const RenderHandover* h) {
    if (!h->hideHandAndBall) return;
    gHand.alpha = 0;
    gBall.alpha = 0;
}
