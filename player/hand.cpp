// The hand's state words and the bracket around the hand and the ball moving each tick.
#include "player/hand.h"

#include "core/snapshot.h"
#include "player/camera.h"
#include "player/playerblock.h"

int16_t gHandTransitionsFrozen = 0;
int16_t gHandStateHold = 0;
int8_t gBallLossTimer = 0;
int16_t gHandInvulnerable = 0;
void BeginHandBallMove(Vec3* kept) { *kept = gBall.velocity; }
void EndHandBallMove(const Vec3* kept) { gBall.prevVelocity = *kept; }
// A shot's jet sets the flag again each tick the hand is in it.
void ClearHandJetFlag() { gPlayerBlock.jetFlags &= (uint8_t)~1u; }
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
