// Tests of the results of a level: best times and the slot's bits, the game over's timing, the
// error screen's way back, and the exit slides' end.
#include "frontend/results.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/exit.h"
#include "core/gamestate.h"
#include "core/install.h"
#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/levels.h"
#include "core/pads.h"
#include "core/progress.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "platform/plat_clock.h"
#include "platform/plat_path.h"
#include "render/display.h"
#include "render/screenpass.h"
#include "render/text.h"
#include "render/tuvo.h"
#include "player/hand.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "world/platforms.h"
#include "world/banks.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// Each test runs against its own temporary install directory and its own pool of 1 << 20 bytes.
// The game's state is global, so SetUp puts the globals these tests share at known values, and a
// test that changes others has to restore them itself. The pool is a member and so is still valid
// while TearDown resets the text list.
struct Results : testing::Test {
    TempDir dir;
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitTextList();
        mkdir((dir / "data").c_str(), 0755);
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.path.c_str());
        // The flush follows the change of gInstallDir, so that paths looked up under an earlier
        // test's directory are not used again.
        PlatFlushPathCache();
        ResetSaveTables();
        gCurrentSlot = 0;
        memcpy(gPlayerInitials, "XYZ", 3);
        gPlayerStats = PlayerStats{};
        gTransitionFlags = 0;
        gFadeLevel = gFadeTarget = 0;
        memset(gPads, 0, sizeof gPads);
        gActivePad = 0;
    }
    void TearDown() override {
        InitTextList();
        memcpy(gPlayerInitials, "AAA", 3);
        gInstallDir[0] = 0;
        PlatFlushPathCache();
        gTransitionFlags = 0;
        gGameOverFrame = 0;
        gFadeLevel = gFadeTarget = 0;
        gGameState = GS_MENU;
    }
};

TEST_F(Results, OnlyAStrictlyFasterTimeIsABestAndGemsNeedALevelWithGems) {
    const struct {
        bool completed;
        float time;
        uint16_t best;
        uint32_t total;
        int32_t collected;
        uint16_t bestAfter;
        bool allGems;
    } cases[] = {
        {true, 80.0f, 90, 10, 10, 80, true},
        {true, 90.0f, 90, 10, 9, 90, false},  // as fast as the best: the old entry stays
        {true, 95.7f, 90, 0, 0, 90, false},   // a level without gems never sets the bit
        {true, 42.9f, 90, 5, 7, 42, true},    // whole seconds
        {false, 10.0f, 90, 5, 5, 90, false},  // not completed: nothing recorded
    };
    const int8_t level = kLevelAtlantis2;
    // The bit is numbered by the level's progress entry in gLevelTable, not by the level number;
    // the best time below is indexed the same way.
    const uint32_t bit = 1u << gLevelTable[level].progress;
    for (const auto& c : cases) {
        // Cleared for each case, otherwise a bit set by the first row would still be there when a
        // later row expects none.
        gSaveSlots[0].completed = gSaveSlots[0].allGems = 0;
        gPrevLevel = level;
        gTransitionFlags = c.completed ? kTransitionCompleted : 0;
        gLevelTime = c.time;
        // A reference into the table, so the checks after the call read what RecordLevelResult
        // left there.
        BestTime& best = gBestTimes[gLevelTable[level].progress];
        best.seconds = c.best;
        memcpy(best.initials, "OLD", 3);
        gGemTotal = c.total;
        gPlayerStats.gems = c.collected;
        gPlayerStats.score = 100;
        EXPECT_EQ(RecordLevelResult(), c.allGems) << c.time;
        EXPECT_EQ(best.seconds, c.bestAfter);
        // The initials change together with the time: 80 against 90 gives XYZ, while 90 against 90
        // must leave OLD.
        EXPECT_EQ(memcmp(best.initials, c.bestAfter != c.best ? "XYZ" : "OLD", 3), 0);
        EXPECT_EQ((gSaveSlots[0].completed & bit) != 0, c.completed);
        EXPECT_EQ((gSaveSlots[0].allGems & bit) != 0, c.allGems);
        EXPECT_EQ(gLastGemTotal, c.total);
        EXPECT_EQ(gGemTotal, 0u);
        // Ten points a gem on top of the level's score, so the first row gives 10 * 10 + 100 =
        // 200. The row that is not completed still expects 5 * 10 + 100 = 150.
        EXPECT_EQ(gSaveSlots[0].score, c.collected * 10 + 100);
    }
}

TEST_F(Results, TheGameOverLeavesAtFrameHundredOrOnAPressFromFrameTwenty) {
    const struct {
        int pressAt;  // 0 never
        uint32_t leavesAt;
    } cases[] = {{0, 100}, {5, 100}, {19, 100}, {20, 20}, {60, 60}};
    for (const auto& c : cases) {
        gGameState = GS_PLAY;
        gTransitionFlags = 0;
        gFadeLevel = gFadeTarget = 0;
        gGameOverFrame = 1;
        uint32_t left = 0;
        for (int tick = 1; tick <= 120 && !left; tick++) {
            // The frame a call handles is one above the counter before it, so a press for frame 20
            // is set while the counter is 19. It lasts a single tick: the press at 19 is gone by
            // frame 20, and that row leaves at 100.
            gPads[0].pressed[kButA] = c.pressAt && gGameOverFrame + 1 == (uint32_t)c.pressAt;
            // Read before the call, so that `left` does not depend on what RunGameOver does to the
            // counter. A nonzero `left` also ends the loop.
            const uint32_t frame = gGameOverFrame;
            RunGameOver();
            if (gTransitionFlags & kTransitionPending) left = frame + 1;
        }
        EXPECT_EQ(left, c.leavesAt) << c.pressAt;
        EXPECT_EQ(gPendingTransition, TR_TO_MENU);
        // Given the time, the words come to rest together in the middle.
        if (c.leavesAt >= 60) {
            // The row that leaves at frame 20 is left out, since its words may still be moving.
            EXPECT_EQ(gGameOver.topY, 104.0f);
            EXPECT_EQ(gGameOver.bottomY, 120.0f);
        }
        // Once the fade is through: back to the menu.
        gFadeLevel = gFadeTarget = kFadeOut;
        // Leaving takes two stages: the pending transition seen above, then this call with the
        // fade complete, which resets the counter and changes the state.
        RunGameOver();
        EXPECT_EQ(gGameOverFrame, 0u);
        EXPECT_EQ(gGameState, GS_MENU);
        EXPECT_EQ(gPaused, 0);
        InitTextList();
    }
}

TEST_F(Results, TheLastSpaceBossOpensItsGameOverWithTheHandShakenAway) {
    gLevel = kLevelSpaceBoss2;
    gGameState = GS_PLAY;
    gHand.alpha = 255;
    gGameOverFrame = 1;
    InitProjectiles();
    gNmeCount = 1;
    gNmeArray[0].state = 0;
    RunGameOver();
    EXPECT_EQ(gNmeArray[0].state, 200) << "the robot rises away";
    // With the call above this makes 19 calls. The hand is still partly visible and no shot
    // exists; the twentieth call changes both.
    for (int tick = 2; tick <= 19; tick++) RunGameOver();
    EXPECT_EQ(gProjectileCount, 0);
    EXPECT_EQ(gHand.alpha, 100);
    RunGameOver();
    EXPECT_EQ(gHand.alpha, 0);
    // The boss's shot takes the hand's place as it goes.
    ASSERT_EQ(gProjectileCount, 1);
    const Projectile* shot = gProjectileList.next;
    // The list is circular with gProjectileList as its head, so a `next` that points back at the
    // head would mean an empty list.
    ASSERT_NE(shot, &gProjectileList);
    EXPECT_EQ(shot->type, 15);
    EXPECT_EQ(shot->body.position.x, gHand.position.x);
    EXPECT_EQ(shot->body.position.y, gHand.position.y);
    EXPECT_EQ(shot->body.rotation.w, 1.0f);
    // These bring the count to 39 calls; the words must first appear in the fortieth.
    for (int tick = 21; tick <= 39; tick++) RunGameOver();
    EXPECT_EQ(gProjectileCount, 1);
    EXPECT_GE(gHand.position.y, 240.0f);
    EXPECT_EQ(gGameOver.top, nullptr);  // the words come after
    RunGameOver();
    EXPECT_NE(gGameOver.top, nullptr);
    while (!(gTransitionFlags & kTransitionPending) && gGameOverFrame < 200) RunGameOver();
    EXPECT_EQ(gGameOverFrame, 100u);
    // TearDown does not touch the hand, the level, the enemies or the projectiles, so they are put
    // back here for the tests that follow.
    gHand = Actor{};
    gLevel = 0;
    gNmeCount = 0;
    gNmeArray[0].state = 0;
    InitProjectiles();
}

TEST_F(Results, HoldingAOnTheErrorScreenFadesOnceAndTheMenuFollowsAtBlack) {
    gGameState = GS_ERROR;
    gErrorFrames = 0;
    snprintf(gErrorText, sizeof gErrorText, "LEVEL UNPLAYABLE - %s MISSING", "BOX");
    gFadeLevel = gFadeTarget = 0;
    errorscn();
    gFadeLevel = gFadeTarget = 0;  // the fade-in has cleared
    // Never released again, so the later calls run with A still held and must neither restart the
    // fade nor leave early.
    gPads[0].pressed[kButA] = 1;
    errorscn();
    EXPECT_EQ(gErrorLeaving, 200);
    EXPECT_EQ(gFadeTarget, kFadeOut);
    EXPECT_EQ(gGameState, GS_ERROR);  // not at the press
    // Partway through the fade: a level of 200 does not yet count as black, so the state has to
    // stay.
    gFadeLevel = 200;
    errorscn();
    EXPECT_EQ(gGameState, GS_ERROR);
    gFadeLevel = kFadeOut;
    errorscn();
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gErrorFrames, 0u);
    EXPECT_EQ(gErrorLeaving, 0);
}

TEST_F(Results, TheCaveTakesTheBallOnlyWhileTheHubLags) {
    const struct {
        uint8_t hubLevel, hubProgress;
        bool taken;
    } cases[] = {{2, 2, false}, {0, 0, false}, {2, 3, true}};
    for (const auto& c : cases) {
        // A new capture for each row, so that a message logged for one is not found in the next.
        LogCapture log;
        InitPlatformList();
        gLevel = kLevelCave;
        gSaveSlots[0].hubLevel = c.hubLevel;
        gSaveSlots[0].hubProgress = c.hubProgress;
        gBall = Actor{};
        gBall.position = {0.0f, 20.0f, 100.0f};
        gBallAway = 0;
        // The global frame counter is itself the loop variable, so CaveSequence sees a new frame
        // number in each of its 99 calls.
        for (gFrameCount = 1; gFrameCount < 100; gFrameCount++) CaveSequence();
        // Equal values, 2 and 2 or 0 and 0, leave the ball alone; with level 2 and progress 3 the
        // hand becomes its holder.
        EXPECT_EQ(gBall.holder == &gHand, c.taken) << (int)c.hubProgress;
        // This level holds no pillars: the ball has nowhere to go, and that is said once.
        EXPECT_EQ(gBall.position.z, 100.0f);
        const std::string text = log.Text();
        const size_t first = text.find("Cave: no pillar tagged 3");
        EXPECT_EQ(first != std::string::npos, c.taken);
        if (first != std::string::npos) {
            // The search resumes one character after the first match, so it can only find a
            // repeat. One message in 99 frames is the limit.
            EXPECT_EQ(text.find("Cave: no pillar tagged 3", first + 1), std::string::npos);
        }
    }
    gBall = Actor{};
    gLevel = 0;
    gFrameCount = 0;
}

using ResultsDeathTest = Results;

TEST_F(ResultsDeathTest, TheSlidesEndWithExitCodeZeroAfterFiveSecondsEach) {
    // In this style the child process runs the test binary afresh instead of going on from a fork
    // of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The demo install's two slides, on a fake clock.
            snprintf(gInstallDir, sizeof gInstallDir, "%s/", BRISKO_DEMO_DIR);
            PlatFlushPathCache();
            static FakeClock clock;
            PlatUseFakeClock(&clock);
            TUVO_Init();
            InitBankServices();
            if (InitDisplay(2)) std::_Exit(3);
            gExitHook = [](int code) {
                // The clock counts microseconds: two slides of five seconds are 10,000,000,
                // printed as 10000 ms. `clock` is static, so the lambda can use it without a
                // capture and still serve as a plain function pointer. The hook must end the
                // process itself, because a block that returns fails EXPECT_EXIT.
                fprintf(stderr, "slides over after %llu ms\n", (unsigned long long)(clock.now / 1000));
                std::_Exit(code);
            };
            SLIDES();
        },
        testing::ExitedWithCode(0), "slides over after 10000 ms");
}

}  // namespace
