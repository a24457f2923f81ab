// The main window's handle, set by start-up, and the message pump that feeds it.
#include "core/mainwindow.h"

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
