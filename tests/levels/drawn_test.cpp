// The assault course through the real tick: loaded, drawn from the second tick on, freed.
#include <sys/stat.h>

#include "levels/demo_world.h"

namespace {

std::vector<uint32_t> gDrawnActors;

struct LevelDrawn : DemoLevelWorld {
    LogCapture log;
    void SetUp() override {
        DemoLevelWorld::SetUp();
        gDrawnActors.clear();
        gWorldPassHook = [] { gDrawnActors.push_back(gRenderActorCount); };
    }
};

TEST_F(LevelDrawn, TheCourseIsDrawnFromItsSecondTick) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    int32_t actors = gActorList.count;
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 4), 4);
    EXPECT_TRUE(log.Contains("Start Drawing Requested from 'doPolu'"));
    ASSERT_FALSE(gDrawnActors.empty());
    EXPECT_EQ(gDrawnActors.back(), (uint32_t)actors);  // every scenery piece reaches the drawing
    FreeLevel();
    EXPECT_EQ(gActorList.count, 0);
}

}  // namespace
