// The demo's scripted levels through the real tick: the ball run's clock and ball focus, the
// river, the gallery and the wayroom's trophies.
#include <cstring>

#include "core/levels.h"
#include "core/transitions.h"
#include "enemies/levelscripts.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "player/camera.h"
#include "player/hand.h"
#include "core/maths.h"
#include "core/progress.h"
#include "render/bitmaps.h"
#include "world/platforms.h"
#include "world/worldfx.h"

namespace {

struct DemoBonusLevel : DemoLevelWorld {
    DemoBonusLevel() { display = true; }  // the clock face is a texture
    void SetUp() override {
        DemoLevelWorld::SetUp();
        LoadTextureBank(18);
    }
    static bool Drawn(const char* text) {
        for (uint32_t i = 0; i < gRenderTextCount; i++)
            if (strcmp(gRenderTexts[i].text, text) == 0) return true;
        return false;
    }
};

TEST_F(DemoBonusLevel, TheBallRunShowsItsMinuteAndTheBallIsSteered) {
    FakeClock clock;
    stnewlevel(kLevelPrehistBonus);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(&clock, 2), 2);  // the level's first tick is not drawn
    EXPECT_TRUE(Drawn("1:00"));
    EXPECT_NE(gClockBitmap.texture, nullptr);
    bool faceDrawn = false;
    for (uint32_t i = 0; i < gRenderSnapshot.bitmapCount; i++)
        faceDrawn = faceDrawn || gRenderSnapshot.bitmaps[i].texture == gClockBitmap.texture;
    EXPECT_TRUE(faceDrawn);

    ASSERT_EQ(RunLockstep(&clock, 19), 19);
    EXPECT_TRUE(Drawn("0:59"));
    EXPECT_EQ(gLevelTimeLeft, 59);
    EXPECT_EQ(gControlMode, 2);
    EXPECT_EQ(gCameraFollowPoint, &gBall.position);
    EXPECT_EQ(gHand.alpha, 0);

    gBall.position = {0.0f, 40.0f, 3800.0f};  // the end of the run
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    EXPECT_TRUE(gTransitionFlags & kTransitionPending);
    EXPECT_TRUE(gTransitionFlags & kTransitionCompleted);
    EXPECT_EQ(gPendingTransition, TR_LIFE_LOST);
}

TEST_F(DemoBonusLevel, TheRiversLogsDriftDownstreamAndItsBlocksUpstream) {
    FakeClock clock;
    stnewlevel(kLevelAtlantisBonus);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    Platform* log = FindPlatform(1);
    Platform* carrier = FindPlatform(3);
    ASSERT_NE(log, nullptr);
    ASSERT_NE(carrier, nullptr);
    Platform* block = nullptr;
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p))
        if (p->parent == carrier) block = p;
    ASSERT_NE(block, nullptr);
    const float logZ = log->actor.position.z, blockZ = block->actor.position.z;
    ASSERT_EQ(RunLockstep(&clock, 20), 20);
    EXPECT_GT(log->actor.position.z, logZ + 10.0f);
    EXPECT_LT(block->actor.position.z, blockZ - 20.0f);
    EXPECT_TRUE(Drawn("5:59"));
}

TEST_F(DemoBonusLevel, TheGallerySeatsTheHandOnItsCannonAndCountsTargetsOverShots) {
    FakeClock clock;
    stnewlevel(kLevelCarnivalBonus);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(&clock, 30), 30);
    EXPECT_TRUE(Drawn("0/0"));
    EXPECT_TRUE(Drawn("1:29"));
    Platform* cannon = FindPlatform(1);
    ASSERT_NE(cannon, nullptr);
    EXPECT_NEAR(VecDist(&gHand.position, &cannon->actor.position), 13.0f, 0.5f);
    ASSERT_NE(cannon->spin, nullptr);
    EXPECT_FLOAT_EQ(cannon->spin->angles.x, 5.9f);  // its starting aim, the stick at rest
}

TEST_F(DemoBonusLevel, TheWayroomShowsTheWorldsTrophies) {
    FakeClock clock;
    gWorld = 2;
    gSaveSlots[0].allGems = 1u << 5;    // every gem of the world's first level
    gSaveSlots[0].completed = 1u << 8;  // and its boss beaten
    stnewlevel(kLevelWayroom);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(&clock, 3), 3);
    const struct {
        int16_t plinth, trophy;
        bool earned;
    } pairs[] = {{11, 21, true}, {12, 22, false}, {13, 23, false}, {14, 24, true}, {15, 25, false}};
    for (const auto& p : pairs) {
        Platform* plinth = FindPlatform(p.plinth);
        Platform* trophy = FindPlatform(p.trophy);
        ASSERT_NE(plinth, nullptr);
        ASSERT_NE(trophy, nullptr);
        EXPECT_EQ(trophy->actor.position.y > 0.0f, p.earned) << p.trophy;
        EXPECT_EQ(plinth->actor.position.y > 0.0f, !p.earned) << p.plinth;
    }
    gSaveSlots[0].allGems = gSaveSlots[0].completed = 0;
}

}  // namespace
