// The camera's state; its start, follow and steering do nothing yet.
#include "player/camera.h"

#include "core/snapshot.h"
#include "core/view.h"

CameraBlock gCameraBlock;
Actor& gCameraLookAt = gCameraBlock.lookAt;
uint8_t gCameraFollowOn = 1;
uint32_t gCameraFlyFrames = 0;
uint32_t gCameraFlyFlags = 0;
uint8_t gControlMode = 1;
Vec3 gCameraWantedEye;
uint32_t gCameraWantedEyeOn = 0;
float gCameraPrevYaw = 0;
ColSphere gCameraEyeProbe;
ColSphere gCameraTargetProbe;
void InitCamera() {}
void SetCameraInLevel(uint32_t inLevel) { gCameraBlock.inLevel = inLevel; }
void UpdateCamera() {}
void UpdateCameraSteer() {}
void SetCameraFlyTo(const Vec3* eye, const Vec3* lookAt, const Vec3*, uint32_t) {
    gCameraEye.position = *eye;
    gCameraLookAt.position = *lookAt;
}

void PublishCamera(RenderSnapshot* stage) {
    stage->camera = gCameraEye;
    stage->lookAt = gCameraLookAt.position;
    stage->eyeProbe = gCameraEyeProbe.centre;
    stage->targetProbe = gCameraTargetProbe.centre;
    stage->eyeProbeSphere = &gCameraEyeProbe;
    stage->targetProbeSphere = &gCameraTargetProbe;
}

void ApplyCameraPin(const RenderHandover* h) {
    if (!h->cameraPin) return;
    gCameraEye.position = h->eye;
    gCameraLookAt.position = h->lookAt;
}
