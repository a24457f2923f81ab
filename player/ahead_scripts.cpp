// Stand-ins for the camera's, the ball's and the hand's words the level scripts set, until their
// owners hold them.
#include "player/ball.h"
#include "player/hand.h"
#include "player/camera.h"

uint8_t gCameraAimEasing = 1;
int32_t gBallRegrabTicks = 0;
int32_t gHandHurtTicks = 0;
