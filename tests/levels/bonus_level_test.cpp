// The demo's scripted levels through the real tick: the ball run's clock and ball focus and its
// rocking slab, the river, the gallery and the wayroom's trophies.
#include <cmath>
#include <cstring>

#include "core/levels.h"
#include "core/transitions.h"
#include "enemies/levelscripts.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "player/camera.h"
#include "player/hand.h"
#include "core/maths.h"
#include "core/matrix.h"
#include "core/model.h"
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

// Set down on the slab that rocks about its cross axis halfway down the run, the ball (which the
// level keeps bouncing) rides it through the real tick: each time it comes down it meets the
// slab's top at the same point of the slab, wherever the rocking has taken that point, and it
// never sinks into it.
TEST_F(DemoBonusLevel, TheBallRidesTheRockingSlabHalfwayDownTheRun) {
    FakeClock clock;
    stnewlevel(kLevelPrehistBonus);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    Platform* deck = FindPlatform(1);
    ASSERT_TRUE(deck && deck->spin && deck->actor.model);
    const Mesh* mesh = deck->actor.model->root->mesh;
    float top = -1e9f;
    for (int32_t i = 0; i < mesh->vertCount; i++) top = std::fmax(top, mesh->positions[i].y * deck->actor.scale.y);
    const float r = gBall.col->spheres[0].radius;
    gBall.position = gBall.prevPosition = {0.0f, top + r + 1.0f, 2080.0f};
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    int touches = 0;
    float lowest = 1e9f, highest = -1e9f, mostUp = 0.0f, mostDown = 0.0f;
    for (int t = 0; t < 100; t++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        // The ball in the slab's own frame, turned back by the slab's rotation.
        const Quat q = deck->actor.rotation, back = {-q.x, -q.y, -q.z, q.w};
        Matrix m;
        QuatToMatrix(&back, &m);
        const Vec3 off = {gBall.position.x - deck->actor.position.x, gBall.position.y - deck->actor.position.y,
                          gBall.position.z - deck->actor.position.z};
        Vec3 local;
        TransformPoint(&m, off.x, off.y, off.z, &local.x, &local.y, &local.z);
        EXPECT_GE(local.y - top, r - 0.5f) << "tick " << t;
        EXPECT_NEAR(local.z, 80.0f, 10.0f) << "tick " << t;
        EXPECT_NEAR(local.x, 0.0f, 1.0f) << "tick " << t;
        const float pitch = (float)AngleDiff(deck->spin->angles.x, 0.0);
        mostUp = std::fmax(mostUp, pitch);
        mostDown = std::fmin(mostDown, pitch);
        if (gBall.col->touchedNow != deck) continue;
        touches++;
        EXPECT_NEAR(local.y - top, r, 0.5f) << "tick " << t;
        lowest = std::fmin(lowest, gBall.position.y);
        highest = std::fmax(highest, gBall.position.y);
    }
    EXPECT_GE(touches, 5);
    EXPECT_GT(mostUp, 0.04f);
    EXPECT_LT(mostDown, -0.04f);
    EXPECT_GT(highest - lowest, 1.0f) << "the slab's top met the ball higher and lower as it rocked";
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
