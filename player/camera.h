// The camera: following the hand or the ball, look mode, fly-tos and a held eye position.
#pragma once
#include <cstdint>
#include "core/actor.h"
#include "core/components.h"

struct RenderSnapshot;
struct RenderHandover;

// The camera state block: the in-level word, the look-at actor and the state that follows it.
struct CameraBlock {
    uint32_t inLevel;
    Actor lookAt;
};

extern CameraBlock gCameraBlock;
extern Actor& gCameraLookAt;
extern uint8_t gCameraFollowOn;  // 0: look mode, the player aims the camera
extern uint32_t gCameraFlyFrames;  // ticks left of a fly-to
extern uint32_t gCameraFlyFlags;   // bit 1: projectiles wait; bit 2: enemies wait
extern uint8_t gControlMode;       // 0 look mode, 1 the hand, 2 the ball
extern Vec3 gCameraWantedEye;
extern uint32_t gCameraWantedEyeOn;  // 1: the eye is held at the wanted position
extern float gCameraPrevYaw;
// The level's camera probes: the level file binds them to scenery nodes, and drawing writes
// the nodes' world positions into them.
extern ColSphere gCameraEyeProbe;
extern ColSphere gCameraTargetProbe;
void InitCamera();
void SetCameraInLevel(uint32_t inLevel);
void UpdateCamera();
// Flies the camera to an eye and a look-at point over some ticks, the followed point moving on
// with a velocity; for now both are placed at once.
void SetCameraFlyTo(const Vec3* eye, const Vec3* lookAt, const Vec3* followVelocity, uint32_t ticks);
void UpdateCameraSteer();
// Game thread: the eye, the look-at point and the probes into the stage, and the cut-scene pin
// drawing handed back.
void PublishCamera(RenderSnapshot* stage);
void ApplyCameraPin(const RenderHandover* handover);
