// The follow camera on the assault course through the real tick: once the hand works with the
// ball it follows the ball down the ramp, settling behind and above it at the zoomed distance.
#include <cmath>

#include "core/maths.h"
#include "core/view.h"
#include "levels/demo_world.h"
#include "player/camera.h"
#include "render/raster_fixture.h"
#include "world/actors.h"
#include "world/worldfx.h"

namespace {

struct CameraCourse : DemoLevelWorld {
    CameraCourse() { display = true; }
};

TEST_F(CameraCourse, TheCameraFollowsTheBallDownTheRamp) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_NE(gHand.stats, nullptr);
    gHand.stats->handState = 3;  // the hand works with the ball
    FakeClock clock;
    float lowestClearance = 1e9f;
    PresentedFrame moment;
    for (int tick = 0; tick < 120; tick++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        // The ball on its way down the ramp, the camera coming over the steps after it.
        if (tick == 22) ASSERT_TRUE(DDCopyPresentedFrame(&moment));
        lowestClearance = fminf(lowestClearance, gCameraEye.position.y - gBall.position.y);
    }
    EXPECT_EQ(gCameraFollowPoint, &gBall.position);
    // The look-at point has caught the ball; the eye stands the wanted distance behind, above it.
    EXPECT_NEAR(gCameraLookAt.position.z, gBall.position.z, 0.5f);
    const float wanted = 100.0f * gCameraZoomFactors[1];
    EXPECT_NEAR(gCamera.followDistance, wanted, 1.0f);
    const float h = gCameraLookAt.position.z - gCameraEye.position.z;
    EXPECT_NEAR(h, wanted, 10.0f * 1.0f + 1.0f);
    EXPECT_GT(lowestClearance, 20.0f);
    EXPECT_LT(AngleDiffAbs(gCameraYaw, 0.0), 0.01);  // looking down the run toward the ball
    ExpectGolden("level9_camera_follows_ball", moment.width, moment.height, moment.rgb);
}

}  // namespace
