// The title and its menus on the demo install, run through the real tick and driven by the
// keys the pad is bound to.
#pragma once
#include <cerrno>
#include <cstring>

#include "core/keyboard.h"
#include "core/pads.h"
#include "frontend/fgobjs.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "levels/demo_world.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"

struct Menus : DemoLevelWorld {
    FakeClock clock;
    LogCapture log;
    Menus() { display = true; }
    void SetUp() override {
        DemoLevelWorld::SetUp();
        ResetMenus();
        PlatResetKeys();
        memset(gPads, 0, sizeof gPads);
        memset(gPadInput, 0, sizeof gPadInput);
        gActivePad = 0;
        gKeyBindings[kBindStickUp] = {"UP", 0, VK_UP};
        gKeyBindings[kBindStickDown] = {"DOWN", 0, VK_DOWN};
        gKeyBindings[kBindStickLeft] = {"LEFT", 0, VK_LEFT};
        gKeyBindings[kBindStickRight] = {"RIGHT", 0, VK_RIGHT};
        gKeyBindings[kBindA] = {"JUMP", 0, VK_SPACE};
        gKeyBindings[kBindB] = {"BALL", 0, 'X'};
        // The demo install's save files stay as they are: every write is refused.
        gSaveFaultHook = [](SaveStep, const char*) { return EACCES; };
        gCheatMask = 0;
        gGameState = GS_MENU;
        gMenuPage = kPageTitle;
        gMenuPhase = 0;
        gMenuFrameCount = 0;
    }
    void TearDown() override {
        PlatResetKeys();
        gSaveFaultHook = nullptr;
        gControllerConnected = 0;  // a test that found the pads leaves none for the next
        ResetMenus();
        DemoLevelWorld::TearDown();
    }
    void Run(int ticks) { ASSERT_EQ(RunLockstep(&clock, ticks), ticks); }
    // Down for one tick, then up: the next tick's menu step sees the press.
    void Press(int vk) {
        PlatSetKey(vk, true);
        Run(1);
        PlatSetKey(vk, false);
        Run(1);
    }
    // Runs until the page is current and its objects have settled (or the ticks run out).
    void RunUntilPage(int32_t page, int ticks = 200) {
        int i = 0;
        if (gMenuPage != page || gMenuFrameCount == 0) {
            while (i++ < ticks && gMenuPage != page) Run(1);
            Run(1);  // the page's first phase slides its panels and objects in
        }
        while (i++ < ticks && !(gMenuInputOn && gMenuReady)) Run(1);
        ASSERT_EQ(gMenuPage, page) << "phase " << gMenuPhase;
        ASSERT_TRUE(gMenuInputOn && gMenuReady) << "page " << page << " never settled";
    }
    MenuPage& Title() { return gMenuPages[kPageTitle]; }
};

