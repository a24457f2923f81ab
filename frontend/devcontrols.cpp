// The in-level developer step, run every level tick after the world update.
#include "frontend/devcontrols.h"
#include "core/view.h"

#include "core/gamestate.h"
#include "core/maths.h"
#include "enemies/enemies.h"
#include "frontend/pause.h"
#include "frontend/states.h"
#include "player/camera.h"

// Runs the pause menu first, so gPaused is read after it. With the follow camera off and no pause,
// the look-at point is put 100 units ahead of the eye, turned by pitch and then by yaw.
void UpdateDevControls() {
    UpdatePauseMenu();
    ShowCheatArrows();
    if (gCheatMask & 32) FocusBall();
    if (!gCameraFollowOn && !gPaused) {
        Vec3 ahead = {0.0f, 0.0f, 100.0f}, turned;
        VecRotateAxis(&turned, &ahead, -gCameraEye.angles.x, 0);
        VecRotateY(&ahead, &turned, gCameraYaw);
        gCameraLookAt.position = {gCameraEye.position.x + ahead.x, gCameraEye.position.y + ahead.y,
                                  gCameraEye.position.z + ahead.z};
    }
}
