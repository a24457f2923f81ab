#pragma once
#include <cstdint>
#include "world/actor.h"

extern Actor gCameraEye;
extern Actor gCameraLookAt;
extern uint8_t gCameraFollowOn;  // 0: look mode, the player aims the camera
extern uint32_t gCameraFlyFrames;  // ticks left of a fly-to
extern uint32_t gCameraFlyFlags;   // bit 1: projectiles wait; bit 2: enemies wait
extern uint8_t gControlMode;       // 0 look mode, 1 the hand, 2 the ball
extern float gCameraYaw;
extern float gCameraPrevYaw;
void InitCamera();
void SetCameraInLevel(uint32_t inLevel);
void UpdateCamera();
void UpdateCameraSteer();
