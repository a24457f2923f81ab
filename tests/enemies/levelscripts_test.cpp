// Tests of the level clock (who gets one, the time trial's start, holds, the time-out and where
// it leads) and of the gallery's counter line.
#include "enemies/levelscripts.h"

#include <gtest/gtest.h>

#include "enemies/script_fixture.h"

#include <string>
#include <vector>

#include "core/components.h"
#include "core/config.h"
#include "core/jalloc.h"
#include "core/levels.h"
#include "core/progress.h"
#include "core/transitions.h"
#include "enemies/bonusrules.h"
#include "player/hand.h"
#include "render/text.h"
#include "world/platforms.h"

namespace {

// An alias, not a copy: requests the clock makes while ticking show up here at once. The tests
// count on the list being empty after SetUp.
std::vector<StateRequest>& gRequests = gStateRequests;
// This and gTestBossExit sit at file scope because the hooks installed in SetUp are lambdas
// without captures, which can't reach a fixture's fields.
uint16_t gTestBestTime = 0;
bool gTestBossExit = false;

// Drives UpdateLevelSpecials one frame at a time and judges it by the texts it prints and the
// globals it leaves. Table tests call SetUp and TearDown themselves for each case, on top of the
// framework's own calls, so both must bear being run twice in a row.
struct LevelClock : ScriptLevel {
    void SetUp() override {
        ScriptLevel::SetUp();
        InitTextList();
        InitScreenBitmapList();
        gCurrentSlot = 0;
        gSaveSlots[0] = SaveSlot{};
        gSaveSlots[0].difficulty = kNormal;
        gGameState = GS_PLAY;
        gPauseMenuOpen = 0;
        gDemoMode = 0;
        gFrameCount = 0;
        gHandTransitionsFrozen = 0;
        gLevelClockMode = 4;  // as the program starts
        gCarnivalTargets = gCarnivalShots = 0;
        gTestBestTime = 0;
        gTestBossExit = false;
        gLevelBestTimeHook = [](uint8_t) { return gTestBestTime; };
        gBossExitRunningHook = [] { return gTestBossExit; };
    }
    void TearDown() override {
        // Both hooks are unhooked before the base tears down, so that no later fixture reads this
        // file's test values through them.
        gLevelBestTimeHook = nullptr;
        gBossExitRunningHook = nullptr;
        gLevelClockMode = 4;
        gLevelTimeLeft = -1;
        gLevelTimeOut = 0;
        InitScreenBitmapList();
        InitTextList();
        ScriptLevel::TearDown();
    }

    // Call it after SetUp, which would put the difficulty and frame counter back. The next Tick
    // runs as frame 0, the frame on which the level chooses its clock.
    void Enter(uint8_t level, uint8_t difficulty = kNormal) {
        gLevel = level;
        gWorld = (uint8_t)LevelWorld(level);
        gSaveSlots[0].difficulty = difficulty;
        gFrameCount = 0;
    }
    // One level tick: the texts this tick printed, in order.
    std::vector<std::string> Tick() {
        // Without this the list could still hold the previous tick's texts, and a text no longer
        // printed would seem to be shown.
        ClearTexts();
        UpdateLevelSpecials();
        std::vector<std::string> shown;
        // The list is a ring closed by its head, so reaching the head again ends the walk. Each
        // text is copied into a string and outlives the next clearing.
        for (TextItem* t = gTextList.head.next; t && t != &gTextList.head; t = t->next) shown.push_back(t->text);
        // Advanced only after the update, so the returned texts belong to the frame number before
        // this step.
        gFrameCount++;
        return shown;
    }
    // Ticks until the frame counter reaches frame; the texts of the last tick.
    std::vector<std::string> RunTo(uint32_t frame) {
        // The bound is inclusive: RunTo(80) from frame 0 makes 81 ticks and leaves the counter at
        // 81. For a frame already passed nothing ticks and the result is empty, so callers must
        // ask for rising frames.
        std::vector<std::string> last;
        while (gFrameCount <= frame) last = Tick();
        return last;
    }
    static bool Shows(const std::vector<std::string>& texts, const std::string& text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }
    // A colon is enough to tell a clock: the countdown's "3" and "GO!" and the gallery's "1/0"
    // have none.
    static bool ShowsAClock(const std::vector<std::string>& texts) {
        for (const std::string& t : texts)
            if (t.find(':') != std::string::npos) return true;
        return false;
    }
};

TEST_F(LevelClock, OnlyTimedLevelsAndTheTimeTrialGetAClock) {
    struct Case {
        const char* what;
        uint8_t level;
        uint8_t difficulty;
        int32_t demo;
        int16_t mode;      // after the first tick
        const char* first;  // the steady clock once the start is over; null none
    } cases[] = {
        {"an untimed level in a normal slot", kLevelAtlantis2, kNormal, 0, 0, nullptr},
        {"the hub in a time-trial slot", kLevelHub1, kTimeTrial, 0, 0, nullptr},
        {"the wayroom in a time-trial slot", kLevelWayroom, kTimeTrial, 0, 0, nullptr},
        {"the intro in a time-trial slot", kLevelIntro, kTimeTrial, 0, 0, nullptr},
        {"a demo played back in a time-trial slot", kLevelAtlantis2, kTimeTrial, 2, 0, nullptr},
        {"a world level in a time-trial slot", kLevelAtlantis2, kTimeTrial, 0, 4, "0:42"},
        {"a bonus level in a normal slot", kLevelPrehistBonus, kNormal, 0, 0, "1:00"},
        {"a bonus level in a time-trial slot keeps its limit", kLevelPrehistBonus, kTimeTrial, 0, 0, "1:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        gDemoMode = c.demo;
        gTestBestTime = 42;
        gLevelClockStopped = 1;  // the last level ended with its clock held
        Enter(c.level, c.difficulty);
        std::vector<std::string> texts = Tick();
        EXPECT_EQ(gLevelClockMode, c.mode);
        EXPECT_EQ(gLevelClockStopped, 0);
        // Mode 4 takes four steps of 20 ticks (3, 2, 1, GO!), so frame 80 is the first with the
        // steady clock. In mode 0 the texts of frame 0 are checked as they are.
        if (c.mode != 0) texts = RunTo((uint32_t)(c.mode * 20));
        if (!c.first) {
            // 300 ticks are fifteen seconds at 20 ticks a second, enough to catch a clock that
            // turns up late.
            for (int i = 0; i < 300; i++) EXPECT_FALSE(ShowsAClock(Tick()));
            EXPECT_EQ(gLevelTimeLeft, -1);
            EXPECT_EQ(gScreenBitmaps.count, 0u);
            EXPECT_TRUE(gRequests.empty());
        } else {
            EXPECT_TRUE(Shows(texts, c.first)) << texts.size();
            EXPECT_EQ(gScreenBitmaps.count, 1u);
        }
        gDemoMode = 0;
        TearDown();
    }
}

TEST_F(LevelClock, TimeTrialStartCountsThreeTwoOneGoThenFromTheBestTime) {
    gTestBestTime = 42;
    Enter(kLevelAtlantis2, kTimeTrial);
    const struct {
        uint32_t frame;
        const char* shown;
    } steps[] = {{0, "3"}, {19, "3"}, {20, "2"}, {40, "1"}, {60, "GO!"}, {79, "GO!"}, {80, "0:42"}, {85, "GO!"}, {100, "0:41"}};
    for (const auto& s : steps) {
        std::vector<std::string> texts = RunTo(s.frame);
        EXPECT_TRUE(Shows(texts, s.shown)) << "frame " << s.frame << " should show " << s.shown;
    }
    // One above the best time of 42, because frame 80 takes the first second off at once and so
    // shows 0:42.
    EXPECT_EQ(gLevelClockStart, 43);
}

TEST_F(LevelClock, ABestTimeBeyondTheClocksRangeIsCut) {
    for (uint16_t best : {32765, 32766, 40000, 65535}) {
        SetUp();
        gTestBestTime = best;
        Enter(kLevelAtlantis2, kTimeTrial);
        RunTo(80);
        // 32765 still gets its extra second and gives 32766; from 32766 on the start stays there.
        // Uncut, 40000 in a signed 16-bit value would be -25536, which the next check would catch.
        EXPECT_EQ(gLevelClockStart, best >= 32766 ? 32766 : best + 1) << best;
        EXPECT_GT(gLevelTimeLeft, 0) << best;
        TearDown();
    }
}

TEST_F(LevelClock, TimeUpFreezesTheWorldThenLeavesTheLevel) {
    struct Case {
        uint8_t difficulty;
        int code;
    } cases[] = {{kNormal, TR_LIFE_LOST}, {kTimeTrial, TR_TIME_UP}};
    for (const Case& c : cases) {
        SetUp();
        Enter(kLevelPrehistBonus, c.difficulty);
        RunTo(60 * 20 - 1);
        EXPECT_EQ(gPaused, 0);
        std::vector<std::string> texts = Tick();  // frame 1200: the last second goes
        EXPECT_EQ(gLevelTimeLeft, 0);
        EXPECT_EQ(gPaused, 1);
        // The tick that runs out of time already counts as the first of the time-out, hence one
        // less.
        EXPECT_EQ(gLevelTimeOut, kTimeOutTicks - 1);
        EXPECT_TRUE(Shows(texts, "TIME UP"));
        EXPECT_TRUE(Shows(texts, "0:00"));
        EXPECT_EQ(gCurrentSong, 4 * gWorld + 30);  // the world's losing jingle
        // Leaves a single time-out tick, so the request must come on the very next Tick and not
        // before.
        for (int i = 0; i < kTimeOutTicks - 2; i++) Tick();
        EXPECT_TRUE(gRequests.empty());
        Tick();
        ASSERT_EQ(gRequests.size(), 1u);
        EXPECT_EQ(gRequests[0].code, c.code);
        EXPECT_EQ(gRequests[0].freeze, 0);
        TearDown();
    }
}

TEST_F(LevelClock, TheClockWaitsWhileHeld) {
    Platform lift{};
    lift.tag = 119;
    struct Case {
        const char* what;
        bool onLift;
        float liftSpeed;
        bool bossExit;
        int16_t frozen;
        uint8_t pauseMenu;
        int16_t expectLeft;  // after 100 ticks of a 60-second clock, from frame 100
    } cases[] = {
        {"nothing holds it", false, 0.0f, false, 0, 0, 55},
        {"the hand on the moving lift", true, 1.5f, false, 0, 0, 60},
        {"the hand on the lift at rest", true, 0.0f, false, 0, 0, 55},
        {"a boss exit runs", false, 0.0f, true, 0, 0, 60},
        {"the end-of-level celebration", false, 0.0f, false, 1, 0, 60},
        {"the pause menu is open", false, 0.0f, false, 0, 1, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        lift = Platform{};
        lift.tag = 119;
        AddPlatform(&lift);
        // The lift's level has no limit of its own: in a time-trial slot it counts from the best time.
        gTestBestTime = 59;
        Enter(kLevelAtlantis3, kTimeTrial);
        RunTo(80);
        ASSERT_EQ(gLevelTimeLeft, 59);
        // Frames 81 to 180 follow. A running clock loses a second at 100, 120, 140, 160 and 180,
        // which gives 55; a held one stays at 60.
        gLevelTimeLeft = 60;
        lift.actor.speed = c.liftSpeed;
        handCol.platformNow = c.onLift ? &lift : nullptr;
        gTestBossExit = c.bossExit;
        gHandTransitionsFrozen = c.frozen;
        gPauseMenuOpen = c.pauseMenu;
        for (int i = 0; i < 100; i++) Tick();
        EXPECT_EQ(gLevelTimeLeft, c.expectLeft);
        // Only the moving lift raises this flag. The boss exit, the celebration and the pause menu
        // hold the clock without it.
        EXPECT_EQ(gLevelClockStopped, c.onLift && c.liftSpeed != 0.0f ? 1 : 0);
        // The last case leaves the menu open, and this fixture's TearDown doesn't close it.
        gPauseMenuOpen = 0;
        TearDown();
    }
}

TEST_F(LevelClock, APendingTransitionStopsAllClockWork) {
    Enter(kLevelPrehistBonus);
    RunTo(40);
    const int16_t left = gLevelTimeLeft;
    gTransitionFlags = kTransitionPending;
    // A hundred ticks would normally cost five seconds; here neither the time nor the display may
    // move.
    for (int i = 0; i < 100; i++) EXPECT_FALSE(ShowsAClock(Tick()));
    EXPECT_EQ(gLevelTimeLeft, left);
}

TEST_F(LevelClock, TheGalleryShowsTargetsDownOverShotsFired) {
    // Five targets stand at their second point, still: they count as down, one a tick.
    Platform targets[5]{};
    for (int i = 0; i < 5; i++) {
        // Spreads the tags over three groups: 70, 91, 112, 73 and 94.
        targets[i].tag = (int16_t)(70 + 20 * (i % 3) + i);
        AddPathPoint(&targets[i], 0.0f, 0.0f, 0.0f, 0);
        AddPathPoint(&targets[i], 0.0f, -50.0f, 0.0f, 0);
        ASSERT_NE(targets[i].path, nullptr);
        targets[i].path->current = 1;
        AddPlatform(&targets[i]);
    }
    Enter(kLevelCarnivalBonus);
    // Set after Enter but before the first Tick, so the "/0" in the first step proves that the
    // opening frame clears it.
    gCarnivalShots = 7;  // left from an earlier visit: the gallery starts afresh
    const struct {
        uint32_t frame;
        const char* shown;
    } steps[] = {{0, "1/0"}, {2, "3/0"}, {10, "5/0"}};
    for (const auto& s : steps) {
        std::vector<std::string> texts = RunTo(s.frame);
        EXPECT_TRUE(Shows(texts, s.shown)) << "frame " << s.frame;
        EXPECT_TRUE(ShowsAClock(texts));  // 90 seconds of the gallery
    }
    targets[0].path->current = 0;
    targets[0].actor.speed = 1.0f;  // one rises again
    EXPECT_TRUE(Shows(Tick(), "4/0"));
}

// Needs no fixture, since the texts are looked up from gLanguage alone. Language 9 stands for a
// number without texts of its own.
TEST(LevelClockTexts, FollowTheLanguageAndFallBackToEnglish) {
    const struct {
        int16_t language;
        const char* go;
        const char* up;
    } cases[] = {{0, "GO!", "TIME UP"}, {1, "PARTEZ!", "TEMPS ECOULE"}, {6, "STARTA!", "TID UTE"}, {9, "GO!", "TIME UP"}};
    // No TearDown restores the language here. The checks in the loop are EXPECTs, so a failing one
    // still reaches the line that puts it back.
    const int16_t kept = gLanguage;
    for (const auto& c : cases) {
        gLanguage = c.language;
        EXPECT_STREQ(ClockStartText(), c.go) << c.language;
        EXPECT_STREQ(ClockTimeUpText(), c.up) << c.language;
    }
    gLanguage = kept;
}

}  // namespace
