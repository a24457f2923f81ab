// The ball and its links with the hand; holding, dropping and bursting do nothing yet.
#include "player/ball.h"

#include "player/camera.h"
#include "player/hand.h"

bool HandHoldingBall() { return false; }
void DropBall() {}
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
