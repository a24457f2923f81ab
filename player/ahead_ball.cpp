// Stand-ins for the hand's calls the ball makes, until the hand's own code replaces them.
#include "player/hand.h"

float gModelScale = 0.05f;
void SetHandRadius(float* field, float radius) {
    if (field) *field = radius * gModelScale / 0.05f;
}
void LoseLife() {}
void ResetHandToIdle() { SetHandState(0); }
