// The demo's scripted levels through the real tick: the ball run's clock and ball focus and its
// rocking slab, the river, the gallery, the fear world's spiked run, the space world's pads, and
// the wayroom's trophies and doors.
#include <cmath>
#include <cstring>
#include <vector>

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
#include "level/gems.h"
#include "level/powerups.h"
#include "player/ball.h"
#include "player/damage.h"
#include "world/platforms.h"
#include "world/worldfx.h"

namespace {

struct DemoBonusLevel : DemoLevelWorld {
    DemoBonusLevel() { display = true; }  // the clock face is a texture
    void SetUp() override {
        DemoLevelWorld::SetUp();
        LoadTextureBank(18);
    }
    // Runs the real tick until the level is playing (a pending transition's fade and the load).
    static bool RunIntoLevel(FakeClock* clock, uint8_t level) {
        for (int i = 0; i < 200; i++) {
            if (gLevel == level && gGameState == GS_PLAY && !(gTransitionFlags & kTransitionPending)) return true;
            if (RunLockstep(clock, 1) != 1) return false;
        }
        return false;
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

// The wayroom's doors stand over the exits to the world's second and third levels, its boss and
// its bonus level; each opens with the progress that earns it, and its exit leads to its level.
TEST_F(DemoBonusLevel, TheWayroomsDoorsOpenWithProgressAndLeadToTheirLevels) {
    const struct Case {
        const char* name;
        uint8_t world;
        uint32_t completed, allGems;
        bool open[4];
        int door;  // 1-4: the door walked through; 0 none
        uint8_t leadsTo;
    } cases[] = {
        {"nothing done", 1, 0, 0, {false, false, false, false}, 0, 0},
        {"the first level done", 1, 1u << 0, 0, {true, false, false, false}, 1, kLevelAtlantis2},
        {"the second level done", 3, 1u << 11, 0, {true, true, false, false}, 2, kLevelPirates3},
        {"the third level done", 5, 1u << 22, 0, {false, true, true, false}, 3, kLevelFearBoss},
        {"the boss beaten", 6, 1u << 28, 0, {false, false, true, false}, 3, kLevelSpaceBoss1},
        {"every gem of the three levels", 6, 0, 7u << 25, {false, false, false, true}, 4, kLevelSpaceBonus},
        {"the bonus level done", 5, 1u << 24, 0, {false, false, false, true}, 4, kLevelFearBonus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        ResetSaveTables();
        gSaveSlots[0].difficulty = 1;  // NORMAL: on EASY the bonus level never opens
        gSaveSlots[0].completed = c.completed;
        gSaveSlots[0].allGems = c.allGems;
        gWorld = c.world;
        stnewlevel(kLevelWayroom);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        ASSERT_EQ(RunLockstep(&clock, 3), 3);
        Platform* posts[4] = {};
        for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p))
            if (p->exitCode > TR_WORLD_LEVEL_1 && p->exitCode <= TR_WORLD_BONUS) posts[p->exitCode - TR_WORLD_LEVEL_1 - 1] = p;
        for (int tag = 1; tag <= 4; tag++) {
            Platform* door = FindPlatform((int16_t)tag);
            ASSERT_NE(door, nullptr) << tag;
            ASSERT_NE(posts[tag - 1], nullptr) << tag;
            EXPECT_EQ(door->actor.position.y < -1000.0f, c.open[tag - 1]) << "door " << tag;
            // A shut door stands over its exit: no place beside it is within the exit's reach.
            if (!c.open[tag - 1]) {
                EXPECT_NEAR(door->actor.position.x, posts[tag - 1]->actor.position.x, 0.01f) << tag;
                EXPECT_NEAR(door->actor.position.z, posts[tag - 1]->actor.position.z, 0.01f) << tag;
                EXPECT_GT(door->actor.scale.x, posts[tag - 1]->actor.radius) << tag;
            }
        }
        if (c.door == 0) continue;
        Platform* post = posts[c.door - 1];
        gHand.position = gHand.prevPosition = {post->actor.position.x, post->actor.position.y + 10.0f, post->actor.position.z};
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        EXPECT_EQ(gPendingTransition, TR_WORLD_LEVEL_1 + c.door);
        ASSERT_TRUE(RunIntoLevel(&clock, c.leadsTo)) << "in level " << (int)gLevel;
        EXPECT_EQ(gWorld, c.world);
        FreeLevel();
    }
    ResetSaveTables();
}

// The fear world's bonus level: the player steers the ball up the spiked run against its
// ninety-second clock; the spikes reach less far than elsewhere; the exit at the far end goes
// back to the hub with the level done, and the clock running out costs a life.
TEST_F(DemoBonusLevel, TheSpikedRunSteersTheBallPastShortSpikesToItsExit) {
    FakeClock clock;
    CurrentSlot()->difficulty = 1;
    stnewlevel(kLevelFearBonus);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    EXPECT_EQ(gGemTotal, 15u);
    EXPECT_EQ(gDamageRadius, 15);
    ASSERT_EQ(RunLockstep(&clock, 21), 21);
    EXPECT_TRUE(Drawn("1:29"));
    EXPECT_EQ(gControlMode, 2);
    EXPECT_EQ(gCameraFollowPoint, &gBall.position);
    EXPECT_EQ(gHand.alpha, 0);

    // A spike: 16 from the ball's middle is clear of it (the usual reach of 20 would not be).
    ASSERT_GT(gDamagePointList.count, 0);
    const Vec3 spike = gDamagePointList.head.next->owner->actor.position;
    const float r = gBall.radius;
    gBall.position = gBall.prevPosition = {spike.x + 15.0f + r + 1.5f, spike.y, spike.z};
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    EXPECT_NE(gBallState, kBallPopped);
    gBall.position = gBall.prevPosition = {spike.x + 15.0f + r - 1.0f, spike.y, spike.z};
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    EXPECT_EQ(gBallState, kBallPopped);
}

TEST_F(DemoBonusLevel, TheSpikedRunEndsAtItsExitOrWhenTheClockRunsOut) {
    for (const bool timeUp : {false, true}) {
        SCOPED_TRACE(timeUp ? "time up" : "the exit");
        FakeClock clock;
        ResetSaveTables();
        CurrentSlot()->difficulty = 1;
        CurrentSlot()->lives = 5;
        stnewlevel(kLevelFearBonus);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        gPlayerStats.lives = 5;
        ASSERT_EQ(RunLockstep(&clock, 21), 21);
        if (timeUp) {
            gLevelTimeLeft = 1;
            ASSERT_EQ(RunLockstep(&clock, 20), 20);
            EXPECT_TRUE(Drawn("TIME UP"));
            ASSERT_EQ(RunLockstep(&clock, 61), 61);
            EXPECT_EQ(gPendingTransition, TR_LIFE_LOST);
            ASSERT_TRUE(RunIntoLevel(&clock, kLevelFearBonus));
            EXPECT_EQ(gPlayerStats.lives, 4);
        } else {
            Platform* exit = nullptr;
            for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p))
                if (p->exitCode == TR_RETURN_TO_HUB) exit = p;
            ASSERT_NE(exit, nullptr);
            // The ball rolled under the post, on the run's floor, the hand bouncing on it.
            const Vec3 at = {exit->actor.position.x, 5.0f + gBall.radius + 1.0f, exit->actor.position.z};
            for (int i = 0; i < 40 && !(gTransitionFlags & kTransitionPending); i++) {
                gBall.position = gBall.prevPosition = at;
                gBall.velocity = gHand.velocity = {0.0f, 0.0f, 0.0f};
                gHand.position = gHand.prevPosition = {at.x, at.y + 30.0f, at.z};
                ASSERT_EQ(RunLockstep(&clock, 1), 1);
            }
            EXPECT_EQ(gPendingTransition, TR_RETURN_TO_HUB);
            ASSERT_TRUE(RunIntoLevel(&clock, CurrentSlot()->hubLevel));
            EXPECT_TRUE(CurrentSlot()->completed & 1u << gLevelTable[kLevelFearBonus].progress);
        }
        FreeLevel();
    }
    ResetSaveTables();
}

// The space world's bonus level: the hand crosses the pads against the level's clock of two and a
// half minutes; a fast hand takes hold the moment it is touched, with no casting pose; the last of
// its gems brings the all-gems bonus, and the exit records the level done.
TEST_F(DemoBonusLevel, ThePadsRunTakesPowerUpsAtOnceAndCountsItsGems) {
    FakeClock clock;
    CurrentSlot()->difficulty = 1;
    stnewlevel(kLevelSpaceBonus);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    EXPECT_EQ(gGemTotal, 15u);
    ASSERT_EQ(RunLockstep(&clock, 61), 61);  // the hand jumps out of its post
    EXPECT_TRUE(Drawn("2:27"));

    PowerUp* fast = gPowerUpList.head.next;
    ASSERT_TRUE(fast && fast != &gPowerUpList.head);
    ASSERT_EQ(fast->kind, kPowerFast);
    gHand.position = gHand.prevPosition = fast->actor.position;
    ASSERT_EQ(RunLockstep(&clock, 1), 1);
    EXPECT_GT(gPlayerStats.powerUpTimers[kPowerFast], 0);
    ASSERT_NE(gHand.stats, nullptr);
    EXPECT_NE(gHand.stats->handState, HS_CAST_SPELL);

    std::vector<Vec3> gems;
    for (GemGroup* g = gGemGroupList.head.next; g && g != &gGemGroupList.head; g = g->next) {
        Gem* head = reinterpret_cast<Gem*>(&g->members);
        for (Gem* gem = head->next; gem && gem != head; gem = gem->next)
            gems.push_back({gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]});
    }
    ASSERT_EQ(gems.size(), 15u);
    const int32_t score = gPlayerStats.score;
    for (const Vec3& at : gems) {
        gHand.position = gHand.prevPosition = at;
        ASSERT_EQ(RunLockstep(&clock, 2), 2);
    }
    EXPECT_EQ(gPlayerStats.gems, 15);
    EXPECT_GE(gPlayerStats.score - score, 5000) << "the last gem's bonus";

    Platform* exit = nullptr;
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p))
        if (p->exitCode == TR_RETURN_TO_HUB) exit = p;
    ASSERT_NE(exit, nullptr);
    for (int i = 0; i < 40 && !(gTransitionFlags & kTransitionPending); i++) {
        gHand.position = gHand.prevPosition = {exit->actor.position.x, exit->actor.position.y + 10.0f, exit->actor.position.z};
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
    EXPECT_EQ(gPendingTransition, TR_RETURN_TO_HUB);
    ASSERT_TRUE(RunIntoLevel(&clock, CurrentSlot()->hubLevel));
    EXPECT_TRUE(CurrentSlot()->completed & 1u << gLevelTable[kLevelSpaceBonus].progress);
}

}  // namespace
