// The assault course's lift and turntable part way through their motion, through the real tick and frame.
#include "levels/demo_world.h"
#include "render/raster_fixture.h"

namespace {

struct CoursePlatformsPicture : DemoLevelWorld {
    CoursePlatformsPicture() { display = true; }
};

TEST_F(CoursePlatformsPicture, TheLiftAndTheTurntableMidWay) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 60), 60);
    // Held still, seen from above the course's start.
    gPaused = 1;
    gCameraEye.position = {0.0f, 300.0f, -150.0f};
    gCameraLookAt.position = {0.0f, 0.0f, 120.0f};
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    ExpectPresentedGolden("level9_platforms");
    gPaused = 0;
}

}  // namespace
