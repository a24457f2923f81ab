// Tests of the game states: each transition's state and level, time-trial records, which request
// wins, the level clock, and the level exits.
#include "frontend/results.h"
#include "frontend/states.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "loop/gameloop.h"
#include "core/jalloc.h"
#include "core/pads.h"
#include "core/install.h"
#include "enemies/levelscripts.h"
#include "frontend/fades.h"
#include "frontend/savefiles.h"
#include "platform/plat_path.h"
#include "player/hand.h"
#include "render/screenpass.h"
#include "render/text.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "level/level.h"
#include "world/platforms.h"
#include "core/model.h"
#include "core/config.h"
#include "core/keyboard.h"

namespace {

// Fixture for the game's global state. SetUp puts play in level 11 of world 1 with three lives and
// no request pending. A table-driven test calls TearDown and SetUp itself before each case, so one
// case's transition can't leak into the next.
struct States : testing::Test {
    TempDir dir;  // hi-score entries save the tables
    LogCapture log;
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);  // the level's texts

    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitTextList();
        mkdir((dir / "data").c_str(), 0755);
        // The path ends in a slash because file names are appended straight to it. The path cache
        // is flushed after the change, and again in TearDown, so that lookups made for one
        // temporary folder don't serve the next.
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.path.c_str());
        PlatFlushPathCache();
        ResetSaveTables();
        gCurrentSlot = 0;
        gSaveSlots[0].initials[0] = 'A';
        gSaveSlots[0].initials[1] = 'B';
        gSaveSlots[0].initials[2] = 'C';
        gSaveSlots[0].hubLevel = 3;
        gGameState = GS_PLAY;
        gLevel = 11;
        gWorld = 1;
        gPrevLevel = gPrevWorld = 0;
        gTransitionFlags = 0;
        gPendingTransition = 0;
        gFadeLevel = gFadeTarget = gFade2Level = gFade2Target = 0;
        gPaused = 0;
        gCheatMask = 0;
        gPlayerStats = PlayerStats{};
        gPlayerStats.lives = 3;
        gBall = Actor{};
        gBallAway = 0;
        // -1 means that no level holds a ball left behind; otherwise this is the number of the
        // level where it lies.
        gBallLeftLevel = -1;
        gPracticeMode = 0;
        gOutroReached = 0;
        gDemoMode = 0;
        gMenuPage = 1;
        // Both counters start away from zero, so a case that expects 0 proves that the transition
        // reset them.
        gFrameCount = 50;
        gMenuFrameCount = 50;
        gExitDelay = gExitCountdown = 0;
        gHandTransitionsFrozen = 0;
        for (auto& d : gWorldDone) d = 0;
    }
    void TearDown() override {
        gInstallDir[0] = 0;
        PlatFlushPathCache();
        gPaused = 0;
        gFadeLevel = gFadeTarget = 0;
        gTransitionFlags = 0;
        ResetSaveTables();
    }
    // Requests the code and runs the tick on which the fade is complete.
    void Leave(int code, int completed = 1) {
        // The second argument asks for the game to be paused while the fade runs; the third says
        // whether the level was completed.
        RequestState(code, 1, completed);
        // 295 is short of the full 300 but past the 279 at which NoChangeBeforeTheFadeIsComplete
        // sees the change come, so a single UpdateLevel carries out the request.
        gFadeLevel = 295;
        UpdateLevel();
    }
};

// Each row starts from SetUp's level 11, world 1, unless its setup moves it. The row then gives
// the state, level and world expected after one completed request, and check covers the side
// effects peculiar to that transition.
TEST_F(States, EachTransitionLeadsToItsStateAndLevel) {
    struct Case {
        const char* what;
        int code;
        std::function<void()> setup;
        int8_t state;
        int level, world;
        std::function<void()> check;
    } cases[] = {
        {"level done", TR_LEVEL_DONE, [] {}, GS_END_OF_LEVEL, 12, 1, [] { EXPECT_EQ(gPrevLevel, 11); }},
        {"next level", TR_NEXT_LEVEL, [] {}, GS_NEXT_LEVEL, 12, 1, [] { EXPECT_EQ(gDemoMode, 0); }},
        {"next level after the space boss plays the demo", TR_NEXT_LEVEL, [] { gLevel = 38; gWorld = 6; },
         GS_NEXT_LEVEL, 39, 6, [] { EXPECT_EQ(gDemoMode, 2); }},
        {"boss done, bonus locked: to the slot's hub level", TR_BOSS_DONE, [] { gLevel = 13; }, GS_END_OF_WORLD, 3, 0,
         [] {
             // Finishing the boss in level 13 marks world 1 as done and moves the slot's
             // hubProgress from 0 to 1. The later row with completed bits already set expects
             // hubProgress to stay 0, so a repeated win must not advance the hub twice.
             EXPECT_EQ(gPrevWorld, 1);
             EXPECT_EQ(gWorldDone[1], 1);
             EXPECT_EQ(gSaveSlots[0].hubProgress, 1);
         }},
        {"boss done with cheat 24: hub 8", TR_BOSS_DONE, [] { gLevel = 13; gCheatMask = 1u << 24; }, GS_END_OF_WORLD, 7, 0,
         [] {}},
        {"boss done again, bonus unlocked: to the wayroom", TR_BOSS_DONE,
         [] { gLevel = 13; gSaveSlots[0].completed = (1u << 3) | (1u << 4); }, GS_END_OF_WORLD, 42, 1,
         [] { EXPECT_EQ(gSaveSlots[0].hubProgress, 0); }},
        {"to bonus", TR_TO_BONUS, [] { gLevel = 12; gWorld = 2; }, GS_END_OF_LEVEL, 19, 2, [] {}},
        {"life lost", TR_LIFE_LOST, [] {}, GS_NEXT_LEVEL, 11, 1, [] { EXPECT_EQ(gPlayerStats.lives, 2); }},
        {"last life lost: back to the menu", TR_LIFE_LOST, [] { gPlayerStats.lives = 0; }, GS_MENU, 11, 1,
         [] {
             // Lives go below zero here: losing one at 0 gives -1, and that sends the game to the
             // menu. Losing one at 3 leaves 2 and restarts level 11.
             EXPECT_EQ(gPlayerStats.lives, -1);
             EXPECT_EQ(gFrameCount, 0u);
             EXPECT_EQ(gMenuFrameCount, 0u);
         }},
        {"enter world 4 leaves the ball where it lay", 9, [] { gLevel = 2; gWorld = 0; gBall.position = {5, 6, 7}; },
         GS_ENTER_WORLD, 42, 4,
         [] {
             // World doors use codes five above their world, so 9 leads to world 4 and 11 to world
             // 6. The world being left is kept in gPrevWorld.
             EXPECT_EQ(gPrevWorld, 0);
             EXPECT_EQ(gBallLeftLevel, 2);
             EXPECT_EQ(gBallLeftPos.z, 7.0f);
         }},
        {"enter world 6 with the ball in hand", 11, [] { gLevel = 2; gWorld = 0; gBall.holder = &gHand; gBallLeftLevel = 5; },
         GS_ENTER_WORLD, 42, 6, [] { EXPECT_EQ(gBallLeftLevel, -1); }},
        {"enter the cave", TR_ENTER_CAVE, [] { gLevel = 0; gWorld = 0; gBall.position = {0, 0, 10}; }, GS_NEXT_LEVEL, 8, 0,
         [] {
             EXPECT_EQ(gSaveSlots[0].hubProgress, 1);
             EXPECT_EQ(gBallLeftLevel, 0);
             // The ball lay at z 10 and is recorded at 290, which is 280 further on. A world door
             // records the position unchanged, as the z of 7 shows in the world 4 row.
             EXPECT_EQ(gBallLeftPos.z, 290.0f);
         }},
        {"return to hub from the wayroom", TR_RETURN_TO_HUB, [] { gLevel = 42; gWorld = 3; }, GS_NEXT_LEVEL, 3, 0,
         [] {
             EXPECT_EQ(gPrevWorld, 3);
             EXPECT_EQ(gBallLeftLevel, 42);
         }},
        {"return to hub from a bonus level with every gem: its every-gem bit", TR_RETURN_TO_HUB,
         [] {
             gLevel = 14;
             gWorld = 1;
             // The player's gems equal the level's total, which together with completion earns the
             // every-gem bit.
             gGemTotal = 5;
             gPlayerStats.gems = 5;
             gTransitionFlags |= kTransitionCompleted;
         },
         GS_NEXT_LEVEL, 3, 0,
         [] {
             EXPECT_NE(gSaveSlots[0].allGems & (1u << gLevelTable[14].progress), 0u);
             // The total is cleared for the next level but kept in gLastGemTotal. The comparison
             // with the player's gems therefore has to come before the clearing.
             EXPECT_EQ(gGemTotal, 0u);
             EXPECT_EQ(gLastGemTotal, 5u);
         }},
        {"return to hub in practice: the menu", TR_RETURN_TO_HUB, [] { gPracticeMode = 1; }, GS_MENU, 3, 0, [] {}},
        {"end of the intro", TR_END_INTRO, [] { gLevel = 46; gWorld = 7; gGameState = GS_PLAY_SKIPPABLE; }, GS_NEXT_LEVEL, 0,
         0, [] {}},
        {"to menu", TR_TO_MENU, [] {}, GS_MENU, 11, 1, [] { EXPECT_EQ(gMenuFrameCount, 0u); }},
        {"world level 2", 17, [] { gLevel = 42; gWorld = 2; }, GS_NEXT_LEVEL, 16, 2, [] {}},
        {"world boss", TR_WORLD_BOSS, [] { gLevel = 42; gWorld = 6; }, GS_NEXT_LEVEL, 38, 6, [] {}},
        {"world bonus", TR_WORLD_BONUS, [] { gLevel = 42; gWorld = 6; gBallLeftLevel = 42; }, GS_NEXT_LEVEL, 41, 6,
         [] { EXPECT_EQ(gBallLeftLevel, 42); }},
        {"assault course", TR_ASSAULT_COURSE, [] { gLevel = 4; gWorld = 0; }, GS_NEXT_LEVEL, 9, 0, [] {}},
        {"outro", TR_OUTRO, [] {}, GS_NEXT_LEVEL, 47, 1, [] { EXPECT_EQ(gOutroReached, 1u); }},
        {"restart", TR_RESTART, [] {}, GS_NEXT_LEVEL, 11, 1, [] {}},
        {"into the fly-through: the title page", TR_NEXT_LEVEL, [] { gLevel = 43; gMenuPage = 3; }, GS_MENU, 44, 1,
         [] { EXPECT_EQ(gMenuPage, 1); }},
        {"into the presentation: the language screen", TR_NEXT_LEVEL, [] { gLevel = 42; }, GS_LANGUAGE, 43, 1,
         [] { EXPECT_EQ(gFrameCount, 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp and TearDown once around the whole test, so the loop runs the
        // pair by hand. TearDown comes first to match the SetUp already done, which keeps the
        // calls balanced.
        TearDown();
        SetUp();
        c.setup();
        Leave(c.code);
        EXPECT_EQ(gGameState, c.state);
        EXPECT_EQ(gLevel, c.level);
        EXPECT_EQ(gWorld, c.world);
        // Bit 0 marks a request in progress. It must be clear after the change, or the new level
        // would begin with a transition still pending.
        EXPECT_EQ(gTransitionFlags & 1, 0);
        c.check();
    }
}

TEST_F(States, TimeTrialRecordsOnlyWhenFaster) {
    // In the software modes the time-trial screen loads no backdrop level, which this
    // install does not hold.
    uint32_t renderMode = gRenderMode;
    gRenderMode = 1;
    struct Case {
        // Play runs at 20 ticks a second, so 59 * 20 = 1180 frames make 59 seconds, the unit of
        // the best-time table.
        uint32_t frames;
        int completed;
        int8_t state;
        uint16_t best;
    } cases[] = {
        {59 * 20, 1, GS_MENU, 59},        // a record: name entry
        {60 * 20, 1, GS_TIME_TRIAL, 60},  // as fast as the best is not a record
        {10 * 20, 0, GS_TIME_TRIAL, 60},  // not completed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        TearDown();
        SetUp();
        // Set after SetUp, which resets the save tables, and before Leave, which reads the
        // difficulty to choose the time-trial path.
        gSaveSlots[0].difficulty = kTimeTrial;
        gBestTimes[1].seconds = 60;  // level 11's progress index
        gPlayerStats.frames = c.frames;
        Leave(TR_NEXT_LEVEL, c.completed);
        EXPECT_EQ(gGameState, c.state);
        EXPECT_EQ(gBestTimes[1].seconds, c.best);
        if (c.state == GS_MENU) {
            EXPECT_EQ(gMenuPage, 5);
        }
    }
    // Going to the menu leaves the time trial the ordinary way.
    TearDown();
    SetUp();
    gSaveSlots[0].difficulty = kTimeTrial;
    Leave(TR_TO_MENU);
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gMenuPage, 1);
    // The render mode isn't part of the fixture's reset, so the test puts it back itself. It uses
    // EXPECT throughout, which lets a failed check still reach this line.
    gRenderMode = renderMode;
}

TEST_F(States, FirstRequestWinsExceptTheMenu) {
    // This score is expected in second place, at index 1, so it has to fall between the first two
    // entries of the freshly reset table.
    gPlayerStats.score = 450000;
    RequestState(TR_LEVEL_DONE, 0, 0);
    EXPECT_EQ(gFadeTarget, 300);
    EXPECT_EQ(gPaused, 0);
    // The late request is dropped whole: it changes neither the code, nor the completed flag, nor
    // the pause, although it asks for both of the last two.
    RequestState(TR_NEXT_LEVEL, 1, 1);
    EXPECT_EQ(gPendingTransition, TR_LEVEL_DONE);
    EXPECT_EQ(gTransitionFlags, 1);
    EXPECT_EQ(gPaused, 0);
    // A value in mid-fade shows whether the replacing request restarts the fade; from 0 the two
    // outcomes would look the same.
    gFadeLevel = 120;
    RequestState(TR_TO_MENU, 1, 0);  // the game-over request replaces it and enters the score
    EXPECT_EQ(gPendingTransition, TR_TO_MENU);
    EXPECT_EQ(gFadeLevel, 120);  // a fade already heading for black goes on
    EXPECT_EQ(gPaused, 1);
    EXPECT_EQ(gHiScores[1].score, 450000);
}

TEST_F(States, NoChangeBeforeTheFadeIsComplete) {
    RequestState(TR_RESTART, 0, 0);
    int ticks = 0;
    // The limit of 100 ends the loop with a failed count if the state never changes, instead of
    // hanging.
    while (gGameState == GS_PLAY && ticks < 100) {
        // The update comes before the fade step, so the 16th tick sees the result of only 15
        // steps. Swapping the two would change the count expected below.
        UpdateLevel();
        StepFade();  // the frame drawn after each tick
        ticks++;
    }
    EXPECT_EQ(ticks, 16);  // the 16th tick sees the fade at 279
    EXPECT_EQ(gGameState, GS_NEXT_LEVEL);
    StartFadeIn();
    for (int i = 0; i < 18; i++) StepFade();
    EXPECT_TRUE(IsFadedIn());
}

TEST_F(States, CodesWithoutARowAreRefused) {
    for (int code : {0, 25, -1, 127}) {
        SCOPED_TRACE(code);
        // Clearing the log for each code makes sure that the message found below was written for
        // this code and not an earlier one.
        log.Clear();
        RequestState(code, 1, 1);
        EXPECT_EQ(gTransitionFlags, 0);
        EXPECT_EQ(gFadeTarget, 0);
        EXPECT_EQ(gPaused, 0);
        EXPECT_TRUE(log.Contains("no such transition"));
    }
    // One that got in all the same is refused after the fade: the level goes on and fades back in.
    gTransitionFlags = 1;
    // Code 30 is written directly to the globals because RequestState would turn it away. This
    // reaches the second check, the one UpdateLevel makes once the fade is complete.
    gPendingTransition = 30;
    gFadeLevel = gFadeTarget = 300;
    gPaused = 1;
    UpdateLevel();
    EXPECT_EQ(gGameState, GS_PLAY);
    EXPECT_EQ(gLevel, 11);
    EXPECT_EQ(gTransitionFlags & 1, 0);
    // The pause must be lifted along with the refusal, or the level would fade back in frozen.
    EXPECT_EQ(gPaused, 0);
    EXPECT_EQ(gFadeTarget, 0);
    EXPECT_TRUE(log.Contains("Transition 30 has no row"));
}

// Ending the intro from level 46 leads to level 0, but from level 11 the same code has nowhere to
// go. Such a request reloads the current level, as running out of time does.
TEST_F(States, LevelsThatLeaveNothingToPlayRestart) {
    struct Case {
        int code;
        int8_t state;
    } cases[] = {{TR_END_INTRO, GS_PLAY}, {TR_TIME_UP, GS_PLAY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TearDown();
        SetUp();
        gGameState = c.state;
        Leave(c.code);
        EXPECT_EQ(gGameState, GS_NEXT_LEVEL);
        EXPECT_EQ(gLevel, 11);
    }
}

TEST_F(States, LevelTimeCountsAfterTheStartCountdown) {
    gPaused = 0;
    gPlayerStats.frames = 0;
    // In mode 4 nothing is counted at frame 80 and counting starts at 81. Mode 0 has no countdown
    // and counts at frame 1, while gLevelClockStopped holds the clock at any frame.
    struct Case {
        uint32_t frame;
        int16_t mode, stopped;
        uint32_t counted;
    } cases[] = {{80, 4, 0, 0}, {81, 4, 0, 1}, {1, 0, 0, 1}, {100, 0, 1, 0}};
    for (const Case& c : cases) {
        gPlayerStats.frames = 0;
        gFrameCount = c.frame;
        gLevelClockMode = c.mode;
        gLevelClockStopped = c.stopped;
        UpdateLevel();
        EXPECT_EQ(gPlayerStats.frames, c.counted) << c.frame;
    }
    gLevelClockMode = 4;
    gLevelClockStopped = 0;
    // The exit wait runs instead, then asks for its transition.
    gExitDelay = 2;
    // The code is stored without setting gTransitionFlags, just as an exit leaves it while its
    // delay runs. With a delay of 2, the first update only counts down and the second makes the
    // request.
    gPendingTransition = TR_RETURN_TO_HUB;
    gFrameCount = 200;
    UpdateLevel();
    EXPECT_EQ(gTransitionFlags, 0);
    UpdateLevel();
    EXPECT_EQ(gTransitionFlags & 1, 1);
    // Frame 200 is well past the countdown and the clock isn't stopped, so the zero shows that
    // waiting at an exit costs the player no level time.
    EXPECT_EQ(gPlayerStats.frames, 0u);
}

TEST_F(States, WorldsAndLevelsTests) {
    struct W {
        uint8_t level;
        int8_t world;
    } worlds[] = {{0, 0}, {9, 0}, {10, 1}, {14, 1}, {19, 2}, {34, 5}, {35, 6}, {41, 6}, {43, 6}, {44, 0}, {46, 7}, {47, 7}};
    for (const W& w : worlds) EXPECT_EQ(LevelWorld(w.level), w.world) << (int)w.level;
    // Level 42, the wayroom, is shared by the worlds, so its world is whatever gWorld currently
    // holds instead of a fixed one.
    gWorld = 4;
    EXPECT_EQ(LevelWorld(42), 4);
    EXPECT_TRUE(IsWorldMainLevel(37));
    EXPECT_FALSE(IsWorldMainLevel(38));
    EXPECT_FALSE(IsWorldMainLevel(9));

    gWorld = 2;
    EXPECT_FALSE(IsBonusUnlocked());
    // Bits 5 to 7 belong to world 2's main levels, 15 to 17. All their gems open the bonus, except
    // on easy, and cheat bit 25 opens it even there.
    gSaveSlots[0].allGems = (1u << 5) | (1u << 6) | (1u << 7);
    EXPECT_TRUE(IsBonusUnlocked());
    gSaveSlots[0].difficulty = kEasy;
    EXPECT_FALSE(IsBonusUnlocked());
    gCheatMask = 1u << 25;
    EXPECT_TRUE(IsBonusUnlocked());
    gCheatMask = 0;
    gSaveSlots[0].difficulty = kNormal;
    gWorld = 0;
    EXPECT_FALSE(IsBonusUnlocked());

    EXPECT_TRUE(IsLevelReached(10));
    EXPECT_FALSE(IsLevelReached(16));
    // Slot 4 is not the current slot, which is 0. A level counts as reached when it was completed
    // in another slot too; bit 6 is level 16.
    gSaveSlots[4].completed = 1u << 6;
    EXPECT_TRUE(IsLevelReached(16));
    EXPECT_FALSE(IsLevelReached(48));
}

// Adds one exit to the fixture, placed in hub level 2 with the hand standing in it and the ball
// far outside its radius of 30. Tests change the exit code and move the hand or ball to pick the
// branch UpdateExitPortal takes.
struct Exits : States {
    Platform exit{};
    void SetUp() override {
        // The base must run first: it sets level 11 and clears the ball, which the lines below
        // then override.
        States::SetUp();
        gLevel = 2;
        gWorld = 0;
        gFrameCount = 10;
        exit.actor.position = {100.0f, 0.0f, 100.0f};
        exit.actor.radius = 30.0f;
        gHand.position = exit.actor.position;
        gBall.position = {-500.0f, 0.0f, 0.0f};
    }
    void TearDown() override {
        gHand = Actor{};
        gExitDelay = 0;
        gHandTransitionsFrozen = 0;
        gBallAway = 0;
        States::TearDown();
    }
};

TEST_F(Exits, DoorsOfUnfinishedWorldsStayShutWhileTheHubLags) {
    gSaveSlots[0].hubLevel = 1;
    // Progress 2 is ahead of hub level 1, so the hub lags. Code 7 is the door to world 2, and it
    // stays shut until gWorldDone[2] is set.
    gSaveSlots[0].hubProgress = 2;
    exit.exitCode = 7;
    UpdateExitPortal(&exit);
    EXPECT_EQ(gTransitionFlags, 0);
    gWorldDone[2] = 1;
    UpdateExitPortal(&exit);
    EXPECT_EQ(gPendingTransition, 7);
    // The cave is never shut.
    TearDown();
    SetUp();
    gSaveSlots[0].hubLevel = 1;
    gSaveSlots[0].hubProgress = 2;
    exit.exitCode = TR_ENTER_CAVE;
    UpdateExitPortal(&exit);
    EXPECT_EQ(gPendingTransition, TR_ENTER_CAVE);
}

TEST_F(Exits, DelayedExitWaitsFiftyTicksAndIsNotRestarted) {
    gLevel = 12;
    gWorld = 1;
    exit.exitCode = TR_LEVEL_DONE;
    UpdateExitPortal(&exit);
    EXPECT_EQ(gExitDelay, 50);
    EXPECT_EQ(gTransitionFlags, 0);
    // After round n the delay must read 50 - n, so 49 rounds leave 1. Calling the portal each time
    // proves that standing in the exit doesn't set the delay back to 50; the update after the loop
    // makes the request.
    for (int tick = 1; tick < 50; tick++) {
        UpdateLevel();
        UpdateExitPortal(&exit);  // still standing in it
        ASSERT_EQ(gExitDelay, 50 - tick);
        ASSERT_EQ(gTransitionFlags, 0);
    }
    UpdateLevel();
    EXPECT_EQ(gTransitionFlags & 1, 1);
    EXPECT_EQ(gPendingTransition, TR_LEVEL_DONE);
}

TEST_F(Exits, BallExitCelebratesOnlyWithTheBallInHand) {
    gLevel = 11;
    gWorld = 1;
    exit.exitCode = TR_LEVEL_DONE;
    // The hand is about 141 units from the exit, well outside its radius, so only the ball can
    // trigger it.
    gHand.position = {0.0f, 0.0f, 0.0f};
    gBall.position = exit.actor.position;  // the ball's position is tested here
    UpdateExitPortal(&exit);
    EXPECT_EQ(gHandTransitionsFrozen, 0);
    gBall.holder = &gHand;
    UpdateExitPortal(&exit);
    EXPECT_EQ(gHandTransitionsFrozen, 10000);
    EXPECT_EQ(gPendingTransition, TR_LEVEL_DONE);
    // The code is stored but not yet requested; the request waits for the celebration to end.
    EXPECT_EQ(gTransitionFlags, 0);
    EXPECT_EQ(gExitPlatform, &exit);
}

TEST_F(Exits, CelebrationPlaysItsCuesAndEndsOnAPress) {
    gLevel = 11;
    gWorld = 1;
    exit.exitCode = TR_LEVEL_DONE;
    gBall.position = exit.actor.position;
    gBall.holder = &gHand;
    UpdateExitPortal(&exit);
    ASSERT_EQ(gHandTransitionsFrozen, 10000);
    AnimState anim{};
    anim.current = 3;
    anim.speed = 1.0f;
    // At speed 1 this position puts the cue that hides the ball within the next update: the ball
    // turns transparent, drops to y -8000 and loses flag bit 0.
    anim.frame = 1177.5f;
    gHand.anim = &anim;
    gHand.scale = {1.0f, 1.0f, 1.0f};
    gBall.alpha = 100;
    gBall.flags = 1;
    gKeyEnterPressed = 0;
    UpdateLevel();
    EXPECT_EQ(gBall.alpha, 0);
    EXPECT_EQ(gBall.position.y, -8000.0f);
    EXPECT_EQ(gBall.flags & 1u, 0u);
    EXPECT_EQ(gHandTransitionsFrozen, 9999);
    EXPECT_EQ(gTransitionFlags, 0);
    // A second cue shrinks the hand from 1.0 to 0.8 in the same update in which Enter ends the
    // celebration.
    anim.frame = 1300.0f;
    gKeyEnterPressed = 1;
    UpdateLevel();
    gKeyEnterPressed = 0;
    EXPECT_FLOAT_EQ(gHand.scale.x, 0.8f);
    EXPECT_EQ(gTransitionFlags & 1, 1);
    EXPECT_EQ(gPendingTransition, TR_LEVEL_DONE);
    // The end of the victory animation ends it at once.
    gTransitionFlags = 0;
    gPaused = 0;
    gHandTransitionsFrozen = 500;
    anim.current = 0;
    anim.finished = 4;
    UpdateLevel();
    EXPECT_EQ(gTransitionFlags & 1, 1);
    // The counter still stands at 500, so it was the finished animation and not the countdown that
    // ended the celebration.
    EXPECT_EQ(gHandTransitionsFrozen, 500);
    // anim is a local variable, so the global hand must let go of it before the test returns.
    gHand.anim = nullptr;
}

TEST_F(Exits, ABallPushedThroughAWorldDoorIsTakenAway) {
    exit.exitCode = 8;
    gSaveSlots[0].hubProgress = gSaveSlots[0].hubLevel;  // the hub has caught up: doors open
    gHand.position = {0.0f, 0.0f, 0.0f};
    gBall.position = exit.actor.position;
    UpdateExitPortal(&exit);
    EXPECT_EQ(gBallAway, 2);
    // Code 8 is world 3's door, and the ball is recorded in level 44, not in the hub level it
    // left. Only the ball goes through: no transition is requested for the player.
    EXPECT_EQ(gBallLeftLevel, 44);
    EXPECT_EQ(gBall.position.y, -5000.0f);
    EXPECT_EQ(gTransitionFlags, 0);
}

TEST_F(Exits, AnExitWithoutATransitionIsInert) {
    exit.exitCode = 99;
    UpdateExitPortal(&exit);
    UpdateExitPortal(&exit);
    EXPECT_EQ(gTransitionFlags, 0);
    std::string text = log.Text();
    size_t first = text.find("code 99 has no transition");
    ASSERT_NE(first, std::string::npos);
    // The search resumes just past the first match, so a message from the second call would be
    // found and fail the test.
    EXPECT_EQ(text.find("code 99 has no transition", first + 1), std::string::npos);  // logged once
}

}  // namespace
