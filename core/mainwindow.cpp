// The main window's handle, set by start-up, and the message pump that feeds it.
#include "core/mainwindow.h"

#include "core/exit.h"
#include "platform/plat_clock.h"

PlatWindow gMainWindow = 0;

bool PumpMessages() {
    PlatMsg msg;
    while (PlatPeekMessage(&msg)) {
        if (PlatGetMessage(&msg) == 0) return false;
        if (msg.message == WM_ACTIVATEAPP && msg.wParam == 0) continue;
        PlatTranslateMessage(&msg);
        PlatDispatchMessage(&msg);
    }
    return true;
}

void WaitPumping(uint32_t ms) {
    const uint64_t freq = PlatCounterFrequency();
    const uint64_t start = PlatQueryCounter();
    for (;;) {
        // The window keeps answering and showing its picture, and can be closed meanwhile.
        if (!PumpMessages()) GameExit(kExitQuit);
        uint64_t done = freq ? (PlatQueryCounter() - start) * 1000 / freq : ms;
        if (done >= ms) return;
        uint64_t left = ms - done;
        PlatSleep(left < 10 ? (uint32_t)left : 10u);
    }
}
