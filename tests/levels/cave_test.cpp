// The cave through the real tick: the ball is carried to the pillar of the next hub part, which
// then counts as reached.
#include <cerrno>

#include "frontend/savefiles.h"
#include "levels/demo_world.h"
#include "player/hand.h"
#include "player/collision.h"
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
    } cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 2, 2}};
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
        EXPECT_EQ(gPlayerControlLock, 0u) << "the carry's lock ends with it " << int(c.hubLevel);
        // The pillars of the parts reached glow.
        EXPECT_GE(FindPlatform(1)->actor.alpha, 80);
        FreeLevel();
    }
}

// The pillars of the hub parts not reached yet are taken out of the way with their triangles: a
// probe over where one stood no longer meets it, over a reached one it meets the pillar.
TEST_F(Cave, ThePillarsNotReachedYetAreHiddenWithTheirTriangles) {
    SaveSlot* slot = CurrentSlot();
    slot->hubLevel = slot->hubProgress = 2;
    stnewlevel(kLevelCave);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    for (int tag = 1; tag <= 7; tag++) {
        Platform* pillar = FindPlatform(tag);
        ASSERT_NE(pillar, nullptr) << tag;
        const bool hidden = tag > 2;
        EXPECT_EQ(pillar->actor.position.y == -5000.0f, hidden) << tag;
        if (hidden) {
            EXPECT_FALSE(pillar->flags & kPlatStatic) << tag;
            EXPECT_EQ(pillar->actor.alpha, 0) << tag;
        }
    }
    const struct {
        Vec3 at;
        int tag;
    } probes[] = {{{-191.0f, 200.0f, 360.0f}, 1}, {{75.0f, 200.0f, 413.0f}, 5}};
    for (const auto& p : probes) {
        CollisionTriangle* floor = nullptr;
        Platform* on = nullptr;
        float d = FindFloor(&p.at, &floor, &on, nullptr);
        EXPECT_EQ(on == FindPlatform(p.tag) && d < 1000.0f, p.tag <= 2) << p.tag << " " << d;
    }
    FreeLevel();
}

}  // namespace
