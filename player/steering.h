// The player's steering relative to the camera, the look mode and the pause request.
#pragma once
#include <cstdint>

#include "core/pads.h"
#include "core/types.h"

// The front end answers whether a pause is refused now (game over, fly-through) and hides what
// the pause menu covers (the HUD's texts, the screen debris); it installs both.
extern bool (*gPauseRefusedHook)();
extern void (*gPauseOpenedHook)();
extern uint8_t gPauseBlocked;  // set while pausing is not allowed
extern uint32_t gLookReturning;  // 1 while the look view turns back
extern float gLookSavedYaw;      // the camera's yaw when the look began

// The heading the stick asks for, relative to the camera.
float SteeringYaw(const Pad& pad);
// The push the stick gives the ball relative to the camera (divisor 120 holding, 180 standing on it).
Vec3 BallPush(const Pad& pad, float divisor);
