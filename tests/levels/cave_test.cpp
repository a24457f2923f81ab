// The cave through the real tick: the ball is carried to the pillar of the next hub part, which
// then counts as reached.
#include <cerrno>

#include "frontend/savefiles.h"
#include "levels/demo_world.h"
#include "player/hand.h"
#include "world/platforms.h"

namespace {

struct Cave : DemoLevelWorld {
    FakeClock clock;
    void SetUp() override {
        DemoLevelWorld::SetUp();
        gSaveFaultHook = [](SaveStep, const char*) { return EACCES; };
    }
    void TearDown() override {
        gSaveFaultHook = nullptr;
        gBallAway = 0;
        DemoLevelWorld::TearDown();
    }
};

TEST_F(Cave, TheBallIsCarriedToTheNextPillarOnlyWhileTheHubLags) {
    const struct {
        uint8_t hubLevel, hubProgress, hubLevelAfter;
    } cases[] = {{1, 2, 2}, {2, 2, 2}};
    for (const auto& c : cases) {
        SaveSlot* slot = CurrentSlot();
        slot->hubLevel = c.hubLevel;
        slot->hubProgress = c.hubProgress;
        gBallAway = 0;
        stnewlevel(kLevelCave);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        ASSERT_NE(FindPlatform(c.hubProgress), nullptr);
        ASSERT_EQ(RunLockstep(&clock, 400), 400);
        EXPECT_EQ(slot->hubLevel, c.hubLevelAfter);
        EXPECT_EQ(gBallAway != 0, c.hubLevel != c.hubProgress);
        // The pillars of the parts reached glow.
        EXPECT_GE(FindPlatform(1)->actor.alpha, 80);
        FreeLevel();
    }
}

}  // namespace
