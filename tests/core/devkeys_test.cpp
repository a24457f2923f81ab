// Tests of the developer keys: display scale, renderer toggles, Ctrl combinations, the note overlay,
// the timer panel and look mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/config.h"
#include "core/view.h"
#include "loop/gameloop.h"
#include "core/keyboard.h"
#include "core/maths.h"
#include "core/timers.h"
#include "frontend/devcontrols.h"
#include "core_support.h"
#include "frontend/states.h"
#include "platform/plat_clock.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"
#include "player/camera.h"
#include "render/display.h"

namespace {
// Drives the developer keys one tick at a time and checks the globals they change. Tests either
// set the function key flags directly or press keys through PlatSetKey, then call DebugKeys once
// for each tick; look mode goes through UpdateDevControls instead. The timers read a fake clock,
// so their tests can name exact times. Key state, overlay and Ctrl delay are shared globals, which
// is why SetUp clears them and runs a few idle ticks.
class DevKeys : public testing::Test {
  protected:
    ScratchInstall install;
    FakeClock clock;
    void SetUp() override {
        PlatResetKeys();
        PlatUseFakeClock(&clock);
        InitTimers();
        gTimersShown = 0;
        gDebugOverlay = 0;
        gDisplayScaleSetting = 0.4875;
        gGameState = 4;
        memset(gFKeyHeld, 0, sizeof gFKeyHeld);
        memset(gFKeyPressed, 0, sizeof gFKeyPressed);
        // Let any left-over Ctrl delay run out.
        for (int i = 0; i < 6; i++) DebugKeys();
    }
    void TearDown() override {
        PlatResetKeys();
        // The fake clock is a member of the fixture, so the platform must let go of it before the
        // fixture is destroyed.
        PlatSetClock(nullptr);
        gTimersShown = 0;
        gDebugOverlay = 0;
    }
    // Holds one function key for a number of ticks and notes the scale after each. It goes on from
    // the current scale, so a second call continues where the first stopped.
    std::vector<double> Scales(int fkey, int ticks) {
        std::vector<double> out;
        gFKeyHeld[fkey] = 1;
        for (int i = 0; i < ticks; i++) {
            DebugKeys();
            out.push_back(gDisplayScaleSetting);
        }
        gFKeyHeld[fkey] = 0;
        return out;
    }
    // One tick with the key down. No tick runs with it up, so typing a letter many times is a run
    // of ticks that each see it pressed.
    static void TypeKey(int vk) {
        PlatSetKey(vk, true);
        DebugKeys();
        PlatSetKey(vk, false);
    }
};

TEST_F(DevKeys, DisplayScaleSkipsHalf) {
    // The first step goes from 0.4875 straight to 0.55; from there each tick adds 0.025.
    EXPECT_EQ(Scales(8, 3), (std::vector<double>{0.55, 0.575, 0.6}));
    // Goes on from 0.6: fourteen steps reach 0.95, the fifteenth reaches 0.975, and the last five
    // ticks stay there.
    std::vector<double> up = Scales(8, 20);
    const double grid[] = {0.625, 0.65, 0.675, 0.7, 0.725, 0.75, 0.775, 0.8, 0.825, 0.85, 0.875, 0.9, 0.925, 0.95};
    for (int i = 0; i < 14; i++) EXPECT_EQ(up[i], grid[i]) << i;
    EXPECT_DOUBLE_EQ(up.back(), 0.975) << "stops at 1 - step";
    EXPECT_DOUBLE_EQ(up[14], 0.975);

    gDisplayScaleSetting = 0.55;
    std::vector<double> down = Scales(7, 4);
    EXPECT_DOUBLE_EQ(down[0], 0.525);
    // Below the gap the steps are half as large: 0.4875, 0.475, 0.4625, each 0.0125 apart.
    EXPECT_EQ(down[1], 0.4875) << "0.5 is never used";
    EXPECT_DOUBLE_EQ(down[2], 0.475);
    EXPECT_DOUBLE_EQ(down[3], 0.4625);
    gDisplayScaleSetting = 0.1;
    Scales(7, 3);
    EXPECT_EQ(gDisplayScaleSetting, 0.1) << "no smaller than 0.1";
}

TEST_F(DevKeys, RendererTogglesAndScaleOutsideLevels) {
    // Kept so the renderer settings can be put back afterwards, as SetUp does not reset them.
    uint8_t smooth = gSwSmooth, quality = gSwQuality;
    gFKeyPressed[6] = 1;
    DebugKeys();
    gFKeyPressed[6] = 0;
    EXPECT_NE(gSwSmooth.load(), smooth);
    EXPECT_EQ(gSwQuality.load(), quality);
    gFKeyPressed[5] = 1;
    DebugKeys();
    gFKeyPressed[5] = 0;
    EXPECT_NE(gSwQuality.load(), quality);
    gSwSmooth = smooth, gSwQuality = quality;
    for (int state : {1, 2, 3, 13}) {
        gDisplayScale = 0.6;
        gGameState = (int8_t)state;
        DebugKeys();
        // In these states DebugKeys forces the scale to full size; in state 4, checked below, it
        // leaves 0.6 alone.
        EXPECT_EQ(gDisplayScale, 1.0) << state;
    }
    gDisplayScale = 0.6;
    gGameState = 4;
    DebugKeys();
    EXPECT_EQ(gDisplayScale, 0.6);
}

TEST_F(DevKeys, CtrlCombinationsWaitFiveTicks) {
    PlatSetKey(VK_CONTROL, true);
    PlatSetKey('T', true);
    std::vector<int> shown;
    for (int i = 0; i < 12; i++) {
        DebugKeys();
        shown.push_back(gTimersShown.load());
    }
    // With both keys held, the first tick turns the panel on, the next five are ignored, and the
    // seventh turns it off. The next change would come on tick 13, one past the end of the loop.
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    PlatSetKey('T', false);
    // Uses up any delay left from T, so that D acts on its very first tick. Ctrl is still down.
    for (int i = 0; i < 5; i++) DebugKeys();
    PlatSetKey('D', true);
    DebugKeys();
    EXPECT_EQ(gDebugOverlay, 1);
}

TEST_F(DevKeys, OverlayTyping) {
    gDebugOverlay = 1;
    strcpy(gDebugText[0], "BRISKO PC VERSION");
    gDebugLine = 1;
    // Typing starts at column 1, because column 0 is kept for the marker that Return writes.
    gDebugColumn = 1;
    memset(gDebugText[1], 0, sizeof gDebugText[1]);
    for (int vk : {(int)'H', (int)'I', VK_SPACE, (int)'7', (int)'X', VK_BACK}) TypeKey(vk);
    // The X was typed and then taken back by the backspace.
    EXPECT_STREQ(gDebugText[1] + 1, "HI 7");
    TypeKey(VK_RETURN);
    EXPECT_EQ(gDebugText[1][0], ')');
    EXPECT_EQ(gDebugLine, 2);
    EXPECT_EQ(gDebugColumn, 1);
    TypeKey(VK_BACK);
    EXPECT_EQ(gDebugColumn, 1) << "the marker column stays";
    for (int i = 0; i < 120; i++) TypeKey('Q');
    // The text fills columns 1 to 98; the marker's column comes before it and the terminator's
    // after it.
    EXPECT_EQ(strlen(gDebugText[2] + 1), 98u) << "a full line takes no more";
    EXPECT_EQ(gDebugText[2][kDebugColumns - 1], 0);
    gDebugLine = kDebugLines - 1;
    TypeKey(VK_RETURN);
    // Return on the last line does not move past the end of the text array.
    EXPECT_EQ(gDebugLine, kDebugLines - 1);
    EXPECT_STREQ(gDebugText[0], "BRISKO PC VERSION");
}

TEST_F(DevKeys, TimersRunOnlyWithThePanel) {
    gTimers[4].value = 0;
    StartTimer(4, "CLEAR ZB BB");
    EXPECT_EQ(gTimers[4].name[0], 0) << "panel off: nothing";
    gTimersShown = 1;
    gStateChanges = 10;
    gTriangleCount = 100;
    clock.now = 5000;
    StartTimer(4, "CLEAR ZB BB");
    clock.now = 5000 + 8333;  // half a sixtieth
    gStateChanges = 13;
    gTriangleCount = 160;
    // Stopping stores the difference from the start: 13 - 10 state changes, 160 - 100 triangles
    // and 8333 microseconds.
    StopTimer(4);
    EXPECT_STREQ(gTimers[4].name, "CLEAR ZB BB");
    EXPECT_EQ(gTimers[4].value, 8333u);
    EXPECT_EQ(gTimers[4].stateChanges, 3u);
    EXPECT_EQ(gTimers[4].triangles, 60u);

    install.ClearLog();
    // Slot 19 sits just before the refused index 20, so a copy is compared to show that neither
    // call wrote to it.
    TimerSlot before = gTimers[19];
    StartTimer(20, "X");
    StopTimer(-1);
    EXPECT_TRUE(install.Logged("Timer started with bigger value than MAX_TIMERS"));
    EXPECT_EQ(0, memcmp(&before, &gTimers[19], sizeof before));

    TimerPanel panel;
    BuildTimerPanel(&panel, 16667, 1000);
    // Four scale lines, a bar and its tick per slot, one stacked segment, the magenta bar.
    ASSERT_EQ(panel.rectCount, 4 + 2 * MAX_TIMERS + 1 + 1);
    // Four scale lines come first and then two rectangles for each slot, so the bar of slot 4 is
    // at index 12.
    const PanelRect& bar = panel.rects[4 + 2 * 4];
    EXPECT_EQ(bar.top, 52.0f + 18 * 4);
    // The width is 0.006 for each microsecond: 8333 * 0.006 = 49.998, so a full sixtieth is about
    // 100 wide.
    EXPECT_NEAR(bar.right - bar.left, 49.998f, 1e-3f);
    EXPECT_STREQ(panel.texts[0].text, " CLEAR ZB BB");
    EXPECT_STREQ(panel.texts[1].text, "00003");
    EXPECT_STREQ(panel.texts[2].text, "00060");
    // 1000000 / 16667 is 59.99, and the fraction is cut off rather than rounded.
    EXPECT_STREQ(panel.texts[3].text, "59 FPS");
    EXPECT_STREQ(panel.texts[5].text, "01") << "under a sixtieth rounds up";
    memset(gTimers, 0, sizeof gTimers);
}

TEST_F(DevKeys, LookModeAimsTheCamera) {
    gCameraFollowOn = 0;
    gPaused = 0;
    gCheatMask = 0;
    gCameraEye.position = {10, 20, 30};
    gCameraEye.angles.x = 0;
    gCameraYaw = kHalfPiF;
    UpdateDevControls();
    // The target lies 100 units ahead of the eye. A yaw of a quarter turn points along x, so x is
    // 10 + 100 while y and z stay those of the eye.
    EXPECT_NEAR(gCameraLookAt.position.x, 110.0f, 1e-3f);
    EXPECT_NEAR(gCameraLookAt.position.y, 20.0f, 1e-3f);
    EXPECT_NEAR(gCameraLookAt.position.z, 30.0f, 1e-3f);
    gCameraEye.angles.x = kHalfPiF;  // pitched a quarter turn
    gCameraYaw = 0;
    UpdateDevControls();
    // Pitched a quarter turn, the whole 100 goes into y, 20 + 100, and nothing is left for z.
    EXPECT_NEAR(gCameraLookAt.position.y, 120.0f, 1e-3f);
    EXPECT_NEAR(gCameraLookAt.position.z, 30.0f, 1e-3f);
    gCameraFollowOn = 1;
    gCameraEye.position = {0, 0, 0};
    UpdateDevControls();
    // The eye has moved to the origin, so aiming again would have given 100; 120 is the value left
    // from the call before.
    EXPECT_NEAR(gCameraLookAt.position.y, 120.0f, 1e-3f) << "the follow camera aims itself";
}
}  // namespace
