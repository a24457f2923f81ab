// GameExit: the one way out, with the loop's render-thread stop installed as a hook.
#include "core/exit.h"

#include <cstdlib>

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
