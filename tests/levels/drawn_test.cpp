// The assault course through the real tick: loaded, drawn from the second tick on, freed.
#include <sys/stat.h>

#include "core/gameloop.h"
#include "core/lockstep.h"
#include "core/snapshot.h"
#include "level_fixture.h"
#include "support/render_fixture.h"

namespace {

std::vector<uint32_t> gDrawnActors;

struct LevelDrawn : RenderWorld {
    LogCapture log;
    std::vector<uint8_t> pool = std::vector<uint8_t>(16u << 20);
    void SetUp() override {
        RenderWorld::SetUp();
        JallocInit(pool.data(), (uint32_t)pool.size());
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", BRISKO_DEMO_DIR);
        PlatFlushPathCache();
        ResetSaveTables();
        gCurrentSlot = 0;
        gFirstTick = 0;
        gFieldsPerFrame = 3;
        gDrawnActors.clear();
        gFrameCalls.DrawObjects = [] { gDrawnActors.push_back(gRenderActorCount); };
    }
    void TearDown() override {
        FreeObjectBanks();
        ResetWorld();
        gInstallDir[0] = 0;
        PlatFlushPathCache();
        gFieldsPerFrame = 2;
        gScreenDepth = -660;
        gFrameCount = gTotalFrames = 0;
        RenderWorld::TearDown();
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
