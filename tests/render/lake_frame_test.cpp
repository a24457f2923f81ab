// The pirates' bonus lake through the real tick: its bed seen through the water, the raft over it.
#include "levels/demo_world.h"
#include "player/shadows.h"
#include "render/raster_fixture.h"

namespace {

struct BonusLake : DemoLevelWorld {
    BonusLake() { display = true; }
};

TEST_F(BonusLake, TheLakeSeenThroughItsWaterAndTheRaftOverIt) {
    stnewlevel(kLevelWaterShadows);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 30), 30);
    PresentedFrame moment;
    ASSERT_TRUE(DDCopyPresentedFrame(&moment));
    ExpectGolden("level24_lake_and_raft", moment.width, moment.height, moment.rgb);
}

}  // namespace
