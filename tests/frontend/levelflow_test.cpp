// Tests of the last fly-through's way out and of the answers the level clock gets from the game
// flow.
#include "frontend/levelflow.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/jalloc.h"
#include "core/levels.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/view.h"
#include "player/camera.h"
#include "player/hand.h"
#include "enemies/levelscripts.h"
#include "frontend/credits.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "player/movement.h"
#include "render/text.h"

namespace {

// The routines under test slow the carrier by changing entry 51 of the shared behaviour table, so
// the entry is saved here and put back in TearDown. The controller starts out disconnected, which
// the credits test relies on.
struct LastFlyThrough : testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    ActBeh kept{};
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitTextList();
        kept = gActBehTable[51];
        gTransitionFlags = 0;
        gFadeLevel = gFade2Level = gFadeTarget = 0;
        gLevel = kLevelFlyThrough2;
        gFrameCount = 30;
        gControllerConnected = 0;
        StartFlyInCredits();
    }
    void TearDown() override {
        gActBehTable[51] = kept;
        gTransitionFlags = 0;
        gPaused = 0;
        gPendingTransition = 0;
        gFadeLevel = gFadeTarget = 0;
        gFrameCount = 0;
        InitTextList();
    }
};

TEST_F(LastFlyThrough, EndsAtTheCreditsLastPairEvenWithoutAController) {
    // Finds the last row before the end mark by looking one row ahead, with the row count as a
    // bound, so the test follows the credits table if it grows or shrinks.
    int lastRow = 1;
    while (lastRow < kCreditRows && !IsCreditEnd(&gCredits[lastRow + 1])) lastRow++;
    const struct {
        int row;
        bool ends;
    } cases[] = {{1, false}, {lastRow - 1, false}, {lastRow, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A pending transition stops the script from asking again, and a slowed carrier would
        // spoil the comparison, so both are reset for each case.
        gTransitionFlags = 0;
        gActBehTable[51] = kept;
        gFlyCreditRow = c.row;
        FlyThru2Script();
        EXPECT_EQ((gTransitionFlags & kTransitionPending) != 0, c.ends);
        if (c.ends) {
            EXPECT_EQ(gPendingTransition, TR_TO_MENU);
            EXPECT_FLOAT_EQ(gActBehTable[51].accel, kept.accel / 2.0f);
            // The row is still the last one here, so it is the pending transition that must
            // prevent a second halving, which would leave a quarter of the acceleration.
            FlyThru2Script();  // asked once: the carrier is not slowed again
            EXPECT_FLOAT_EQ(gActBehTable[51].accel, kept.accel / 2.0f);
        }
        gFlyCreditRow = 1;
    }
}

TEST(LevelFlowHooks, TheClockReadsBestTimesByProgressIndex) {
    // These stop the test before a null hook could be called.
    ASSERT_NE(gLevelBestTimeHook, nullptr);
    ASSERT_NE(gBossExitRunningHook, nullptr);
    // Best times are indexed by the level table's progress value, not by the level number. The old
    // record is kept because the table is shared with other tests.
    const BestTime kept = gBestTimes[gLevelTable[kLevelAtlantis2].progress];
    gBestTimes[gLevelTable[kLevelAtlantis2].progress].seconds = 77;
    EXPECT_EQ(gLevelBestTimeHook(kLevelAtlantis2), 77);
    EXPECT_EQ(gLevelBestTimeHook(kLevelHub1), 0);  // no progress index, no best time
    EXPECT_EQ(gLevelBestTimeHook(200), 0);         // no such level
    gBestTimes[gLevelTable[kLevelAtlantis2].progress] = kept;
    gExitCountdown = 3;
    EXPECT_TRUE(gBossExitRunningHook());
    gExitCountdown = 0;
    EXPECT_FALSE(gBossExitRunningHook());
    EXPECT_EQ(gUpperLevelRoutines[kLevelFlyThrough2], FlyThru2Script);
}

}  // namespace

namespace {

// Unlike the last fly-through, this one needs a connected controller to end on its tick: frame
// 2345 ends it with one and does nothing without. A fade already under way doesn't hold the end
// back. Here the carrier's run speed is halved, where the other script halves its acceleration.
TEST_F(LastFlyThrough, TheAttractFlightEndsOnAKeyOrAtItsLastTick) {
    const struct {
        const char* what;
        uint8_t controller;
        uint32_t frame;
        int16_t fade;
        bool ends;
    } cases[] = {
        {"its last tick", 1, 2345, 0, true},
        {"a tick before", 1, 2344, 0, false},
        {"no controller", 0, 2345, 0, false},
        {"its last tick while fading", 1, 2345, 100, true},
    };
    // Replaces the level the fixture chose, as this routine belongs to the first fly-through.
    gLevel = kLevelFlyThrough;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gTransitionFlags = 0;
        gActBehTable[51] = kept;
        gControllerConnected = c.controller;
        gFrameCount = c.frame;
        gFadeLevel = c.fade;
        UpdateFlyThru();
        EXPECT_EQ((gTransitionFlags & kTransitionPending) != 0, c.ends);
        EXPECT_FLOAT_EQ(gActBehTable[51].runSpeed, c.ends ? kept.runSpeed / 2.0f : kept.runSpeed);
        // Called again on the same frame, the end condition still holds, so only the transition
        // already asked for keeps the speed at half.
        UpdateFlyThru();  // the fade-out runs: the carrier is slowed once
        EXPECT_FLOAT_EQ(gActBehTable[51].runSpeed, c.ends ? kept.runSpeed / 2.0f : kept.runSpeed);
    }
    gControllerConnected = 0;
    EXPECT_EQ(gUpperLevelRoutines[kLevelFlyThrough], UpdateFlyThru);
}

}  // namespace

namespace {

// One hand and one ball are carried through three stages in order: the landing, the ride and the
// camera's tick. Each stage starts from what the one before left, so the order of the calls
// matters.
TEST(PresentLevel, TheHandLandsOnTheBallAndTheCameraLevelSetsItsPlace) {
    Act_Stats stats{};
    ActCol ballCol{};
    gHand.stats = &stats;
    gBall.col = &ballCol;
    gHand.position = {10.0f, 50.0f, -20.0f};
    gBall.position = {0.0f, 0.0f, 0.0f};
    gBall.flags = 0;
    gBallAway = 1;
    stats.handState = 19;  // landed from the slam dive
    const struct {
        int16_t ticks;
        bool underHand;
    } cases[] = {{7, false}, {8, true}};
    gFrameCount = 5;
    for (const auto& c : cases) {
        gPlayerBlock.ticksInState = c.ticks;
        UpdatePresentLevel();
        // The ball is put half a unit below the hand, 50 - 0.5 = 49.5, from the eighth tick in the
        // state; at seven it is still at 0.
        EXPECT_EQ(gBall.position.y == 49.5f, c.underHand) << c.ticks;
    }
    EXPECT_EQ(gBallAway, 0);
    // 25 is 16 + 8 + 1, and the mask demands all three bits while leaving the others free.
    EXPECT_EQ(gBall.flags & 25u, 25u);
    stats.handState = 20;  // riding the ball: after ten ticks its collision size is set
    gPlayerBlock.ticksInState = 10;
    UpdatePresentLevel();
    EXPECT_FLOAT_EQ(ballCol.spheres[0].radius, 15.0f);
    gCameraEye.position = {300.0f, 90.0f, 400.0f};
    gFrameCount = 199;
    UpdatePresentLevel();
    EXPECT_EQ(gHand.position.x, 300.0f);
    // On this tick the hand takes x and z from the camera's eye but keeps its own height of 50,
    // not the camera's 90.
    EXPECT_EQ(gHand.position.y, 50.0f);
    EXPECT_EQ(gHand.position.z, 400.0f);
    EXPECT_EQ(gCameraAimEasing, 0);
    EXPECT_EQ(gUpperLevelRoutines[kLevelPresent], UpdatePresentLevel);
    // Both pointers lead to locals of this test, so they are cleared before those go out of scope.
    gHand.stats = nullptr;
    gBall.col = nullptr;
    gPlayerBlock.ticksInState = 0;
    gFrameCount = 0;
    gCameraAimEasing = 1;
}

}  // namespace
