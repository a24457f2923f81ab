// The assault course's first drawn frame, through the real tick and the real frame.
#include "levels/demo_world.h"
#include "render/quads.h"
#include "render/raster_fixture.h"

namespace {

struct LevelFrame : DemoLevelWorld {
    LevelFrame() { display = true; }
};

TEST_F(LevelFrame, TheAssaultCourseAfterItsFadeIn) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    FakeClock clock;
    // The fade-in covers the first frames; by the 25th tick it has cleared.
    ASSERT_EQ(RunLockstep(&clock, 25), 25);
    PresentedFrame frame;
    ASSERT_TRUE(DDCopyPresentedFrame(&frame));
    ASSERT_GT(frame.serial, 0u);
    ExpectGolden("level9_after_fade_in", frame.width, frame.height, frame.rgb);
    EXPECT_NE(gShadowTexture, nullptr);
    for (int i = 0; i < kLevelTextureCount; i++) EXPECT_NE(gLevelTextures[i], nullptr) << i;
}

}  // namespace

namespace {

TEST_F(LevelFrame, TheBallSettledAtTheFootOfTheRamp) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 160), 160);
    // Put the camera beside the run, looking at where the ball came to rest; the follow camera
    // then moves on from there for the two ticks drawn.
    gCameraEye.position = {0.0f, 45.0f, 20.0f};
    gCameraLookAt.position = gBall.position;
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    ExpectPresentedGolden("level9_ball_settled");
}

}  // namespace
