// Tests of the pads: the stick's dead zone, pressed and held edges, hold counters, the control
// lock, keys into pad 0, the fixed keys and the joystick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "loop/gameloop.h"
#include "core/joystick.h"
#include "core/keyboard.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core_support.h"
#include "frontend/states.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"
#include "player/hand.h"
#include "level/cameos.h"
#include "level/level.h"

namespace {
// A joystick that answers with fixed readings.
struct FakeStick {
    // The defaults describe a working stick at rest: 32767 is the middle of the 0 to 65535 range,
    // and a failing rc makes FakeJoy return before it fills in a reading.
    uint32_t rc = JOYERR_NOERROR;
    uint32_t x = 32767, y = 32767, buttons = 0;
} gFake;

uint32_t FakeJoy(uint32_t, JoyInfoEx* info) {
    if (gFake.rc != JOYERR_NOERROR) return gFake.rc;
    info->xPos = gFake.x;
    info->yPos = gFake.y;
    info->buttons = gFake.buttons;
    return JOYERR_NOERROR;
}

class Input : public testing::Test {
  protected:
    ScratchInstall install;
    void SetUp() override {
        PlatResetKeys();
        memset(gKeyBindings, 0, sizeof gKeyBindings);
        memset(gPads, 0, sizeof gPads);
        memset(gPadInput, 0, sizeof gPadInput);
        memset(&gJoyInfo, 0, sizeof gJoyInfo);
        memset(gFKeyHeld, 0, sizeof gFKeyHeld);
        gKeyEnterHeld = gKeyEnterPressed = gEnterLock = 0;
        gKeyEscapeHeld = gKeyEscapePressed = gKeyDeleteHeld = gKeyDeletePressed = 0;
        gJoystickPresent = 0;
        gDemoMode = 0;
        // Has to follow the clearing of gPads, because it sets up values that are not zero: the
        // connected mark and the 999999 in ticksSincePress that HoldCounters expects.
        gActivePad = InitPads();
        gGameState = 4;
        gPlayerControlLock = 0;
        gCameoRunning = 0;
        gLevel = 1;
        gFake = {};
    }
    void TearDown() override {
        PlatResetKeys();
        // The hook is global, so without this FakeJoy would go on answering in later tests.
        PlatSetJoystickHook(nullptr);
        gJoystickPresent = 0;
        memset(&gJoyInfo, 0, sizeof gJoyInfo);
    }
    // The binding stores the joystick button before the key, the reverse of the parameter order
    // here. The default of 0 leaves a binding with a key only.
    static void Bind(int which, uint8_t key, uint8_t joystick = 0) { gKeyBindings[which] = {"", joystick, key}; }
    // One tick of raw input through the pad.
    static const Pad& Tick(uint16_t buttons, int8_t x = 0, int8_t y = 0) {
        gPadInput[0] = {buttons, x, y};
        ReadPad(0);
        return gPads[0];
    }
};

// Readings up to 5 either way count as rest. Beyond that 5 is taken off, so 6 gives 1 and 40 gives
// 35, and the result stops at 74, which is 79 less the dead zone.
TEST_F(Input, StickDeadZoneAndClamp) {
    struct Case {
        int8_t raw;
        int16_t stick;
    } cases[] = {{5, 0}, {6, 1}, {-6, -1}, {100, 74}, {-128, -74}, {79, 74}, {0, 0}, {-5, 0}, {40, 35}};
    for (const Case& c : cases) {
        EXPECT_EQ(Tick(0, c.raw, 0).stickX, c.stick) << (int)c.raw;
        EXPECT_EQ(Tick(0, 0, c.raw).stickY, c.stick) << (int)c.raw;
    }
}

TEST_F(Input, MagnitudeAndAngle) {
    // The d-pad gives the full 79 on each axis with no dead zone taken off, so the magnitude is 79
    // times the square root of 2, about 111.72. Angles run clockwise from up, which puts up-left
    // at 7/4 pi.
    const Pad& p = Tick(kPadDUp | kPadDLeft);
    EXPECT_EQ(p.stickX, -79);
    EXPECT_EQ(p.stickY, 79);
    EXPECT_NEAR(p.magnitude, 111.7229f, 1e-3f);
    EXPECT_FLOAT_EQ(p.angle, (float)(7 * kPi / 4));
    struct Case {
        int8_t x, y;
        float angle;
    } cases[] = {{0, 100, 0.0f}, {100, 0, kHalfPiF}, {0, -100, (float)kPi}, {-100, 0, (float)(3 * kPi / 2)}};
    for (const Case& c : cases) EXPECT_NEAR(Tick(0, c.x, c.y).angle, c.angle, 1e-6f);
    float kept = gPads[0].angle;
    EXPECT_EQ(Tick(0).magnitude, 0.0f);
    EXPECT_EQ(gPads[0].angle, kept) << "a resting stick keeps its angle";
    EXPECT_EQ(gPads[0].prevAngles[0], kept);
    EXPECT_EQ(gPads[0].prevMagnitudes[1], 74.0f);
    // The d-pad does not override a live stick, and right loses to left.
    EXPECT_EQ(Tick(kPadDRight | kPadDLeft | kPadDDown, 20, 0).stickX, 15);
    EXPECT_EQ(Tick(kPadDRight | kPadDLeft | kPadDDown).stickX, -79);
    EXPECT_EQ(gPads[0].stickY, -79);
}

TEST_F(Input, PressedLatchedAndHeld) {
    EXPECT_EQ(Tick(kPadA).pressed[kButA], 1);
    EXPECT_EQ(Tick(kPadA).pressed[kButA], 0);
    EXPECT_EQ(gPads[0].held[kButA], 1);
    // Stands in for a caller that has used up the press. The button then reads as released while
    // it is still down, and only a real release followed by a new press gives another edge.
    gPads[0].latch[kButA] = 1;
    EXPECT_EQ(Tick(kPadA).held[kButA], 0) << "a latched button reads as released";
    EXPECT_EQ(Tick(kPadA).pressed[kButA], 0);
    EXPECT_EQ(Tick(0).latch[kButA], 0) << "letting go clears the latch";
    EXPECT_EQ(Tick(kPadA).pressed[kButA], 1);
}

TEST_F(Input, HoldCounters) {
    EXPECT_EQ(gPads[0].ticksSincePress[kButB], 999999u);
    EXPECT_EQ(gPads[0].connected, 1u);
    // The first tick is the press itself and counts as 0, so ten ticks leave 9. Releasing moves
    // that 9 to lastStateTicks and restarts stateTicks for the released state, while
    // ticksSincePress runs on through the release to 11.
    for (int i = 0; i < 10; i++) Tick(kPadB);
    EXPECT_EQ(gPads[0].stateTicks[kButB], 9u);
    EXPECT_EQ(gPads[0].ticksSincePress[kButB], 9u);
    Tick(0);
    EXPECT_EQ(gPads[0].lastStateTicks[kButB], 9u);
    EXPECT_EQ(gPads[0].stateTicks[kButB], 0u);
    Tick(0);
    EXPECT_EQ(gPads[0].stateTicks[kButB], 1u);
    EXPECT_EQ(gPads[0].ticksSincePress[kButB], 11u);
}

TEST_F(Input, ControlLockHoldsAllButStart) {
    Tick(kPadA, 50, 50);
    gPlayerControlLock = 5;
    const Pad& p = Tick(kPadA | kPadStart, 50, 50);
    EXPECT_EQ(p.stickX, 0);
    EXPECT_EQ(p.magnitude, 0.0f);
    EXPECT_EQ(p.held[kButA], 0);
    EXPECT_EQ(p.held[kButStart], 1);
    EXPECT_EQ(p.pressed[kButStart], 1);
    EXPECT_EQ(p.stateTicks[kButA], 0u) << "counters stand still";
    // Levels 19, 40, 44 and 45 are free of the lock unless a camera sequence runs.
    gLevel = 40;
    EXPECT_EQ(Tick(kPadA, 50, 0).stickX, 45);
    gCameoRunning = 1;
    EXPECT_EQ(Tick(kPadA, 50, 0).stickX, 0);
    // The lock and the sequence flag are left set, so it is the change from state 4 to 5 that
    // frees the stick: 50 less the dead zone is 45.
    gGameState = 5;
    EXPECT_EQ(Tick(kPadA, 50, 0).stickX, 45);
}

TEST_F(Input, KeysFillPadZero) {
    PlatSetKey(VK_LEFT, true);
    PlatSetKey(VK_RIGHT, true);
    ReadControls();
    EXPECT_EQ(gPads[0].stickX, 0) << "nothing bound without a configuration";
    // F12 and P reach the pad although every binding was cleared in SetUp. Both stay down, which
    // is why L and Start appear in the button mask checked further on.
    PlatSetKey(VK_Fn(12), true);
    PlatSetKey('P', true);
    ReadControls();
    EXPECT_EQ(gPads[0].held[kButL], 1);
    EXPECT_EQ(gPads[0].held[kButStart], 1);

    Bind(kBindStickLeft, VK_LEFT);
    Bind(kBindStickRight, VK_RIGHT);
    Bind(kBindStickUp, VK_UP);
    Bind(kBindStickDown, VK_DOWN);
    Bind(kBindA, VK_SPACE);
    Bind(kBindCLeft, 'A');
    // The opposite of the d-pad rule, where left wins. StickX gives the raw 79; the dead zone
    // comes off later in the pad, hence the 74 after ReadControls.
    EXPECT_EQ(StickX(), 79) << "right wins over left";
    PlatSetKey(VK_RIGHT, false);
    EXPECT_EQ(StickX(), -79);
    PlatSetKey(VK_UP, true);
    PlatSetKey(VK_DOWN, true);
    EXPECT_EQ(StickY(), 79);
    PlatSetKey(VK_SPACE, true);
    PlatSetKey('A', true);
    ReadControls();
    EXPECT_EQ(gPadInput[0].buttons, kPadA | kPadCLeft | kPadL | kPadStart);
    EXPECT_EQ(gPads[0].stickX, -74);
    EXPECT_EQ(gPads[0].stickY, 74);
    EXPECT_TRUE(AnyButtonHeld(0));
    EXPECT_TRUE(AnyKeyDown());
    PlatResetKeys();
    EXPECT_FALSE(AnyKeyDown());
    EXPECT_FALSE(ButtonDown(0, kPadDUp)) << "the d-pad has no keys";
}

TEST_F(Input, FixedKeyEdges) {
    PlatSetKey(VK_Fn(5), true);
    int pressed[3], held[3];
    for (int i = 0; i < 3; i++) {
        ReadControls();
        pressed[i] = gFKeyPressed[5];
        held[i] = gFKeyHeld[5];
    }
    // Packs the three readings into one number: 100 means an edge on the first tick and none on
    // the next two.
    EXPECT_EQ(pressed[0] * 100 + pressed[1] * 10 + pressed[2], 100);
    EXPECT_EQ(held[0] + held[1] + held[2], 3);
    PlatSetKey(VK_ESCAPE, true);
    PlatSetKey(VK_DELETE, true);
    ReadControls();
    EXPECT_EQ(gKeyEscapePressed, 1);
    EXPECT_EQ(gKeyDeletePressed, 1);
    ReadControls();
    EXPECT_EQ(gKeyEscapePressed, 0);
    EXPECT_EQ(gKeyDeleteHeld, 1);
}

TEST_F(Input, EnterLock) {
    PlatSetKey(VK_RETURN, true);
    ReadControls();
    EXPECT_EQ(gKeyEnterPressed, 1);
    EXPECT_TRUE(AnyButtonPressed(0));
    // While Enter stays down the lock hides both its held and its pressed state. The lock goes
    // only when ReadControls sees the key up, so the release needs a tick of its own before the
    // next press can count.
    gEnterLock = 1;  // the front end acted on it
    for (int i = 0; i < 3; i++) {
        ReadControls();
        EXPECT_EQ(gKeyEnterHeld + gKeyEnterPressed, 0);
    }
    PlatSetKey(VK_RETURN, false);
    ReadControls();
    EXPECT_EQ(gEnterLock, 0);
    PlatSetKey(VK_RETURN, true);
    ReadControls();
    EXPECT_EQ(gKeyEnterPressed, 1);
    EXPECT_EQ(gKeyEnterHeld, 1);
}

TEST_F(Input, NoJoystickIsQuiet) {
    gFake.rc = JOYERR_UNPLUGGED;
    PlatSetJoystickHook(FakeJoy);
    EXPECT_EQ(InitJoystick(), 0);
    EXPECT_TRUE(install.Logged("Joystick test - "));
    EXPECT_TRUE(install.Logged("JOYERR_UNPLUGGED"));
    EXPECT_EQ(StickX(), 0);
    EXPECT_EQ(StickY(), 0);
    // Each known code is logged by its name and an unknown one by its number, so 42 comes out in
    // brackets.
    struct Case {
        uint32_t rc;
        const char* log;
    } cases[] = {{MMSYSERR_NODRIVER, "MMSYSERR_NODRIVER"}, {MMSYSERR_BADDEVICEID, "MMSYSERR_BADDEVICEID"},
                 {JOYERR_PARMS, "JOYERR_PARMS"}, {42, "eh?[42]"}};
    for (const Case& c : cases) {
        gFake.rc = c.rc;
        EXPECT_EQ(InitJoystick(), 0);
        EXPECT_TRUE(install.Logged(c.log)) << c.log;
    }
}

TEST_F(Input, RealJoystickAbsentIsQuiet) {
    // Whatever the machine has, no crash and a clear answer.
    uint8_t present = InitJoystick();
    EXPECT_TRUE(install.Logged(present ? "Joystick Detected" : "Joystick test - "));
}

TEST_F(Input, JoystickStickAndButtons) {
    PlatSetJoystickHook(FakeJoy);
    ASSERT_EQ(InitJoystick(), 1);
    gJoystickPresent = 1;
    EXPECT_EQ(gJoyCentreX, 32767.0f);
    // Deflection is measured against the centre and scaled to 79, with y turned round so that a
    // large reading means down. 49151 lies 16384 past the centre, about half of 32767, and 39.5 is
    // cut to 39.
    struct Case {
        uint32_t x, y;
        int32_t sx, sy;
    } cases[] = {{32767, 32767, 0, 0}, {0, 65535, -79, -79}, {65535, 0, 79, 79}, {49151, 32767, 39, 0}};
    for (const Case& c : cases) {
        gFake.x = c.x;
        gFake.y = c.y;
        // New readings in gFake reach StickX and StickY only through a poll.
        PollJoystick();
        EXPECT_EQ(StickX(), c.sx) << c.x;
        EXPECT_EQ(StickY(), c.sy) << c.y;
    }
    Bind(kBindB, 33, 1);  // button 33 & 31 = button 1
    gFake.buttons = 2;
    PollJoystick();
    EXPECT_TRUE(ButtonDown(0, kPadB));
    EXPECT_TRUE(AnyKeyDown());
    // A centre measured at 0 leaves the stick at rest instead of dividing by it.
    gFake = {JOYERR_NOERROR, 0, 0, 0};
    ASSERT_EQ(InitJoystick(), 1);
    gFake.x = 65535;
    PollJoystick();
    EXPECT_EQ(StickX(), 0);
    EXPECT_TRUE(install.Logged("Joystick centre at 0.0"));
    // Off centre, a far reading stays inside full deflection.
    gFake = {JOYERR_NOERROR, 1000, 1000, 0};
    ASSERT_EQ(InitJoystick(), 1);
    gFake.x = 65535;
    PollJoystick();
    EXPECT_EQ(StickX(), 79);
}
}  // namespace
