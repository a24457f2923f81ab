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
bool HandHoldingBall() { return false; }
void HurtHand(int32_t, int32_t) {}
void DropBall() {}
int16_t gHandInvulnerable = 0;
void KnockOutHand(int32_t) {}
void PopBall() {}
void PlayerCameraControl() {}
void UpdatePlayerLinks() { UpdateCameraLookAt(); }
bool CameraShouldFollowBall() {
    const int16_t s = gHand.stats ? gHand.stats->handState : 0;
    return s == 3 || s == 5 || s == 14 || s == 15;
}
void UpdateBallEffects() {
    // The ball's shadow keeps to its size.
    if (gBall.shad && gBall.col) gBall.shad->size = gBall.col->spheres[0].radius * 0.85f;
}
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
