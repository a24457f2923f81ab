// A throw on the assault course through the real tick, drawn at its height: the ball lobbed
// high ahead of the hand that wound it up and let it go.
#include "levels/demo_world.h"
#include "platform/plat_window.h"
#include "player/ball.h"
#include "player/hand.h"
#include "render/raster_fixture.h"

namespace {

struct ThrowCourse : DemoLevelWorld {
    ThrowCourse() { display = true; }
    FakeClock clock;
    void TearDown() override {
        PlatResetKeys();
        DemoLevelWorld::TearDown();
    }
};

TEST_F(ThrowCourse, TheBallAtTheHeightOfAThrow) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    PlayThroughOpening(&clock);
    // The ball laid behind the hand's post, the hand facing down the run, away from the camera.
    gBall.position = {0.0f, 30.0f, -340.0f};
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(RunLockstep(&clock, 30), 30);
    gHand.angles.y = gHand.targetAngles.y = 0.0f;
    if (gHand.beh && gHand.beh->accel == 0.0f) gHand.beh->accel = 0.5f;
    gBall.holder = &gHand;
    SetHandState(HS_HOLD_BALL);
    ASSERT_EQ(RunLockstep(&clock, 10), 10);
    // B held through the wind-up, then let go: the throw.
    PressFor(&clock, kBindB, 12);
    int ticks = 0;
    while (gHand.stats->handState != HS_THROW && ticks++ < 10) ASSERT_EQ(RunLockstep(&clock, 1), 1);
    ASSERT_EQ(gHand.stats->handState, HS_THROW);
    const float low = gBall.position.y;
    ASSERT_EQ(RunLockstep(&clock, 9), 9);
    EXPECT_GT(gBall.position.y - low, 35.0f) << "the ball near the top of its lob";
    EXPECT_NE(gBall.holder, &gHand);
    PresentedFrame moment;
    ASSERT_TRUE(DDCopyPresentedFrame(&moment));
    ExpectGolden("level9_mid_throw", moment.width, moment.height, moment.rgb);
}

}  // namespace
