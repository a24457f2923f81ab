// The follow camera on the assault course through the real tick: once the hand works with the
// ball it follows the ball down the ramp, settling behind and above it at the zoomed distance.
#include <cmath>

#include "core/maths.h"
#include "core/view.h"
#include "levels/demo_world.h"
#include "level/restart.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/shadows.h"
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
    WithoutGreeting();
    ASSERT_NE(gHand.stats, nullptr);
    // The hand works with the ball: it waits to catch it bounced back, held there while the
    // ball rolls on alone (the carry itself is the ball's).
    gHand.stats->handState = 15;
    gHandStateHold = 10000;
    FakeClock clock;
    float lowestClearance = 1e9f;
    PresentedFrame moment;
    for (int tick = 0; tick < 120; tick++) {
        // The opening's restart puts the hand back to standing; it goes on waiting for the ball.
        if (gHand.stats->handState != 15) {
            gHand.stats->handState = 15;
            gHandStateHold = 10000;
        }
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        // The ball on its way down the ramp, the camera coming over the steps after it.
        if (tick == 22) {
            ASSERT_TRUE(DDCopyPresentedFrame(&moment));
        }
        // The level opens at the restart post's camera; from the hand's jump out the camera follows.
        if (tick >= kRestartTicks - kRestartJumpTick)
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

namespace {

TEST_F(CameraCourse, TheRestingBallsShadowLiesOnTheFloorUnderIt) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    ASSERT_TRUE(gBall.flags & kActShadow);
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 160), 160);
    ASSERT_NE(gBall.shad, nullptr);
    EXPECT_NEAR(gBall.shad->size, 9.0f * 0.85f, 1e-4f);
    EXPECT_NEAR(gBall.shad->drop, 9.0f, 0.05f);  // the ball's centre over the floor's top
    EXPECT_NEAR(gBall.shad->floorNormal.y, 1.0f, 1e-4f);
    // The published copy carries what drawing needs: the floor normal and the camera distance.
    const ActorRenderRecord* ball = nullptr;
    for (uint32_t i = 0; i < gStageSnapshot.actorCount; i++)
        if (gStageSnapshot.actors[i].actor == &gBall) ball = &gStageSnapshot.actors[i];
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->cameraDistSq, gBall.cameraDistSq);
    EXPECT_LT(ball->cameraDistSq, kShadowDrawDistSq);
    EXPECT_NEAR(ball->shadow.floorNormal.y, 1.0f, 1e-4f);
}

}  // namespace
