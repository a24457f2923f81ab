// Stand-ins for the camera's and the ball's words the level scripts set, until their owners hold them.
#include "player/ball.h"
#include "player/camera.h"

uint8_t gCameraAimEasing = 1;
int32_t gBallRegrabTicks = 0;
