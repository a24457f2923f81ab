// Demo playback: the record read and checked, played back tick by tick, and how it ends or is skipped.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/keyboard.h"
#include "core/pads.h"
#include "core_support.h"
#include "render/screenpass.h"
#include "frontend/states.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"
#include "tools/lib/moowrite.h"
#include "level/level.h"

namespace {
std::vector<int> gRequests;
void RecordRequest(int code, int, int) { gRequests.push_back(code); }

std::vector<uint8_t> Moo(const std::vector<uint16_t>& words, int lengthDelta = 0) {
    return MooFile(words, lengthDelta);
}

class Demo : public testing::Test {
  protected:
    ScratchInstall install;
    ScratchPool pool;
    void (*frontEnd)(int, int, int) = gRequestStateHook;
    void SetUp() override {
        gRequests.clear();
        gRequestStateHook = RecordRequest;
        PlatResetKeys();
        memset(gKeyBindings, 0, sizeof gKeyBindings);
        memset(gPads, 0, sizeof gPads);
        memset(gPadInput, 0, sizeof gPadInput);
        gActivePad = InitPads();
        gLevel = 20;
        gFadeLevel = gFade2Level = 0;
        gKeyEnterHeld = gKeyEnterPressed = gKeyEscapeHeld = gKeyEscapePressed = 0;
        gGameState = 4;
    }
    void TearDown() override {
        StopDemo();
        gRequestStateHook = frontEnd;
        gTransitionFlags = 0;
        gPendingTransition = 0;
        gPaused = 0;
        gFadeLevel = gFadeTarget = gFade2Level = gFade2Target = 0;
        gFrameCount = 0;
        PlatResetKeys();
    }
    bool Start(const char* level, const std::vector<uint8_t>& file) {
        install.Write(std::string("data/records/") + level + ".moo", file);
        gDemoBuffer = LoadRecording(level);
        gDemoMode = 2;
        return gDemoBuffer != nullptr;
    }
    // Runs the level's ticks from..to through the input step; the buttons held each tick.
    std::vector<uint16_t> Play(uint32_t from, uint32_t to) {
        std::vector<uint16_t> held;
        for (gFrameCount = from; gFrameCount <= to; gFrameCount++) {
            ReadControls();
            uint16_t mask = 0;
            for (int i = 0; i < kPadButtons; i++)
                if (gPads[0].held[i]) mask |= gPadButtonMasks[i];
            held.push_back(mask);
        }
        return held;
    }
};

TEST_F(Demo, PlaysBackTickByTick) {
    // Tick 12: A; tick 14: A and the d-pad right; tick 15: nothing; then the end.
    std::vector<uint16_t> words = MooWords({{12, kPadA}, {14, kPadA | kPadDRight}, {15, 0}});
    ASSERT_EQ(words, (std::vector<uint16_t>{12, kPadA, 14, kPadA | kPadDRight, 15, 0, 0xFFFF}));
    ASSERT_TRUE(Start("level_one", Moo(words)));
    std::vector<uint16_t> held = Play(0, 16);
    std::vector<uint16_t> expect(17, 0);
    expect[12] = expect[13] = kPadA;
    expect[14] = kPadA | kPadDRight;
    EXPECT_EQ(held, expect);
    EXPECT_EQ(gPads[0].stickX, 0) << "tick 16 has no input";
    EXPECT_EQ(gDemoMode, 2);
    // The end marker at tick 15 counts down 20 ticks, then back to the menu.
    Play(17, 33);
    EXPECT_EQ(gDemoMode, 2);
    EXPECT_TRUE(gRequests.empty());
    Play(34, 34);
    EXPECT_EQ(gDemoMode, 0);
    EXPECT_EQ(gRequests, std::vector<int>{TR_TO_MENU});
    EXPECT_EQ(gDemoBuffer, nullptr);
}

TEST_F(Demo, OutOfTheGameThePadsReadTheControllerNotTheRecord) {
    ASSERT_TRUE(Start("menu", Moo({12, kPadA, 0xFFFF})));
    gGameState = GS_MENU;
    EXPECT_EQ(Play(0, 40), std::vector<uint16_t>(41, 0));
    EXPECT_EQ(gDemoMode, 2);
    EXPECT_TRUE(gRequests.empty());
}

TEST_F(Demo, DPadSteersAsAFullStick) {
    ASSERT_TRUE(Start("steer", Moo({9, kPadDUp | kPadDLeft, 0xFFFF})));
    Play(0, 9);
    EXPECT_EQ(gPads[0].stickX, -79);
    EXPECT_EQ(gPads[0].stickY, 79);
}

TEST_F(Demo, SkipAndTheLevelRules) {
    struct Case {
        int level;
        bool skips;
    } cases[] = {{20, true}, {39, false}};
    for (const Case& c : cases) {
        gRequests.clear();
        gLevel = (uint8_t)c.level;
        ASSERT_TRUE(Start("skip", Moo({100, kPadA, 0xFFFF})));
        Play(0, 10);
        PlatSetKey(VK_ESCAPE, true);
        Play(11, 11);
        PlatSetKey(VK_ESCAPE, false);
        EXPECT_EQ(gDemoMode, c.skips ? 0 : 2) << c.level;
        EXPECT_EQ(gRequests.size(), c.skips ? 1u : 0u) << c.level;
        StopDemo();
    }
    // A fade under way holds the skip off.
    gLevel = 20;
    ASSERT_TRUE(Start("skip", Moo({100, kPadA, 0xFFFF})));
    gFadeLevel = 40;
    Play(0, 9);
    PlatSetKey(VK_ESCAPE, true);
    Play(10, 10);
    EXPECT_EQ(gDemoMode, 2);
}

TEST_F(Demo, EndsOnTheNextLevelInLevel39AndAtTick676InLevel10) {
    gLevel = 39;
    ASSERT_TRUE(Start("flythru", Moo({10, kPadB, 0xFFFF})));
    Play(0, 30);
    EXPECT_EQ(gRequests, std::vector<int>{TR_NEXT_LEVEL});

    gRequests.clear();
    gLevel = 10;
    ASSERT_TRUE(Start("long", Moo({2000, kPadB, 0xFFFF})));
    Play(0, 8);
    Play(670, 694);
    EXPECT_EQ(gDemoMode, 2);
    Play(695, 695);
    EXPECT_EQ(gRequests, std::vector<int>{TR_TO_MENU});
}

// The front end puts its RequestState in place from start-up: the end of the ride between the
// space bosses leads on to the next level through it.
TEST_F(Demo, TheFrontEndTakesTheRequests) {
    gRequestStateHook = frontEnd;
    gLevel = 39;
    ASSERT_TRUE(Start("flythru", Moo({10, kPadB, 0xFFFF})));
    Play(0, 30);
    EXPECT_EQ(gDemoMode, 0);
    EXPECT_EQ(gPendingTransition, TR_NEXT_LEVEL);
    EXPECT_TRUE(gTransitionFlags & kTransitionPending);
    EXPECT_EQ(gPaused, 1) << "the request freezes the level";
    EXPECT_EQ(gFadeTarget.load(), kFadeOut);
}

// Nothing skips the ride and only its record's end ends it: a ride without one goes on to the
// next level as an ended one does, where any other level's show without one just plays on.
TEST_F(Demo, TheRideWithoutItsRecordStillEndsOnTheNextLevel) {
    for (uint8_t level : {39, 20}) {
        gRequests.clear();
        gLevel = level;
        gDemoBuffer = LoadRecording("none");
        EXPECT_EQ(gDemoBuffer, nullptr);
        gDemoMode = 2;
        Play(0, 40);
        EXPECT_EQ(gRequests, level == 39 ? std::vector<int>{TR_NEXT_LEVEL} : std::vector<int>{}) << (int)level;
        EXPECT_EQ(gDemoMode, level == 39 ? 0 : 2) << (int)level;
        StopDemo();
    }
}

TEST_F(Demo, RecordWithOnlyTheEndStillEnds) {
    ASSERT_TRUE(Start("empty", Moo({0xFFFF})));
    Play(0, 40);
    EXPECT_EQ(gDemoMode, 0);
}

TEST_F(Demo, FileNameTakesAnUnderscoreForItsLastSpace) {
    install.Write("data/records/the hub_2.moo", Moo({9, 0, 0xFFFF}));
    EXPECT_NE(LoadRecording("the hub 2"), nullptr);
}

TEST_F(Demo, BadRecordsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* log;
    } cases[] = {
        {"missing", {}, "Could not open file"},
        {"length 0", Moo({}), "length 0"},
        {"length past the file", Moo({12, kPadA, 0xFFFF}, 2), "does not fit"},
        {"odd length", Moo({12, kPadA, 0xFFFF}, -1), "does not fit"},
        {"no end marker", Moo({12, kPadA, 14, kPadB}), "no end marker"},
        {"end marker only as a mask", Moo({12, 0xFFFF, 14, kPadB}), "no end marker"},
        {"shorter than its length field", {0, 0}, "too short"},
    };
    for (const Case& c : cases) {
        install.ClearLog();
        if (!c.file.empty()) install.Write("data/records/bad.moo", c.file);
        else remove((install.dir + "/data/records/bad.moo").c_str());
        PlatFlushPathCache();
        EXPECT_EQ(LoadRecording("bad"), nullptr) << c.what;
        EXPECT_TRUE(install.Logged(c.log)) << c.what << "\n" << install.Log();
    }
    // A missing record plays with no input until the player skips.
    gDemoBuffer = LoadRecording("bad");
    gDemoMode = 2;
    Play(0, 50);
    EXPECT_EQ(gDemoMode, 2);
    EXPECT_EQ(gPads[0].held[kButA], 0);
}
}  // namespace
