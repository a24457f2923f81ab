// The creatures' yard of the assault course through the real tick and the real frame.
#include "enemies/enemies.h"
#include "levels/demo_world.h"
#include "render/raster_fixture.h"
#include "world/actors.h"

namespace {

struct YardFrame : DemoLevelWorld {
    YardFrame() { display = true; }
};

TEST_F(YardFrame, TheCreaturesInTheirYard) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 40), 40);
    ASSERT_EQ(gNmeCount, 10);
    // The camera over the pool, looking down into the yard.
    gCameraEye.position = {0.0f, 110.0f, -560.0f};
    gCameraLookAt.position = {0.0f, 20.0f, -790.0f};
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    ExpectPresentedGolden("level9_creatures_yard");
}

}  // namespace
