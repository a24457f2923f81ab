// GameExit: the one way out, with the loop's render-thread stop installed as a hook.
#include "core/exit.h"

#include <cstdlib>

#include "core/log.h"

void (*gExitHook)(int code) = nullptr;
void (*gExitStopRenderThread)(int code) = nullptr;

void GameExit(int code) {
    if (gExitHook) {
        gExitHook(code);
        abort();  // a hook that returns is a test fault
    }
    if (gExitStopRenderThread) gExitStopRenderThread(code);
    exit(code);
}

void (*gQuitHook)() = nullptr;

void RequestQuit() {
    if (gQuitHook)
        gQuitHook();
    else
        DebugPrintf("Quit asked with no main loop to end\n");
}
