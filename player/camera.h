// The camera: following the hand or the ball, look mode, fly-tos, zoom steps and a held eye
// position.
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

// The follow camera's working state; all of it is reset with the camera.
struct CameraState {
    const Vec3* followVelocity;
    float prevPitch;
    float wantedDistance, wantedHeight, followDistance, extraHeight, tilt;
    uint32_t tiltOn;  // 0 for one update keeps the ground tilt flat
    float targetHeight, heightOffset, lookAtSpeed;
    int16_t lookAtHold;
    float lookAheadOffset, lookAheadTarget, lookAheadVelocity;  // allowed by gCameraAimEasing
    // Saved by a fly-to and put back when it ends.
    const Vec3* savedFollow;
    const Vec3* savedFollowVelocity;
    uint32_t savedFaceToward;
    Vec3 savedFacePoint, savedEye, savedLookAt;
    float savedTargetHeight;
    uint32_t faceToward;
    Vec3 facePoint;
    int16_t forcedTurn;
    float forcedYaw;
    uint32_t autoTurn;
    float autoTurnYaw, autoTurnSpeed;
    uint32_t rotation, prevRotation;
    float bearing;  // the followed point's bearing kept while the player rotates
    uint32_t avoid;  // 1: the eye is stuck
    int16_t pullUp;
    int16_t wallHold[2];  // C-left, C-right
};

extern CameraBlock gCameraBlock;
extern CameraState gCamera;
extern Actor& gCameraLookAt;
extern uint8_t gCameraFollowOn;  // 0: look mode; 1 the follow camera; 2 a camera sequence holds it
extern uint32_t gCameraFlyFrames;  // ticks left of a fly-to
extern uint32_t gCameraFlyFlags;   // bit 0: hand and ball stand still; bit 1: projectiles wait; bit 2: enemies wait
extern uint8_t gControlMode;       // 0 look mode, 1 the hand, 2 the ball
extern Vec3 gCameraWantedEye;
extern uint32_t gCameraWantedEyeOn;  // 1: the eye is held at the wanted position
extern float gCameraPrevYaw;
extern int32_t gCameraHeight;
extern int32_t gCameraDistance;
extern int16_t gCameraZoom;     // 0..2 into the zoom factors
extern uint8_t gCameraZoomLock;  // set by puzzles: the zoom button is refused
// The level's camera probes: the level file binds them to scenery nodes, and drawing writes
// the nodes' world positions into them.
extern ColSphere gCameraEyeProbe;
extern ColSphere gCameraTargetProbe;

constexpr int32_t kZoomSample = 219;
constexpr int32_t kRefuseSample = 111;

void InitCamera();
void ResetCamera();
void SetCameraInLevel(uint32_t inLevel);
// The look-at point's step of the hand and ball links, after the hand, the ball and the eye moved.
void UpdateCameraLookAt();
void UpdateCamera();
void UpdateCameraSteer();
// 1 when the eye is stuck against what it touches.
uint32_t CameraAvoid();
void CameraLookAngles();
void CameraFaceTowardPoint(const Vec3* point);
void SetCameraFlyTo(float x, float y, float z, const Vec3* point, const Vec3* velocity, uint32_t ticks, uint32_t flags);
void EnterCameraLook();
void LeaveCameraLook();
// The zoom factors of a field of view; none while it is 0 or less (the last ones stay).
void UpdateZoomFactors(int16_t fieldOfView);
// Game thread: the eye, the look-at point and the probes into the stage, and the cut-scene pin
// drawing handed back.
void PublishCamera(RenderSnapshot* stage);
void ApplyCameraPin(const RenderHandover* handover);

// 1: the look-at point leads the followed point by the look-ahead this tick; camera sequences,
// puzzle camera actions and some level scripts clear it for a tick, the look-at step sets it again.
extern uint8_t gCameraAimEasing;
