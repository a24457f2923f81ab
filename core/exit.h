// Every way out of the process, for every floor: the exit codes and GameExit.
#pragma once

constexpr int kExitQuit = 0;   // WM_QUIT, and the normal quit after the exit slides
constexpr int kExitFatal = 1;  // a fatal error

// Drawing is stopped and the render thread joined (through the loop's hook) before the exit
// handlers release sound and the display.
[[noreturn]] void GameExit(int code);
// Tests replace the exit (null restores it); the hook must not return.
extern void (*gExitHook)(int code);
// Installed by the loop when it starts the render thread: stops it, or parks it when the exit
// is taken on the render thread itself (then it does not return).
extern void (*gExitStopRenderThread)(int code);
// The player's quit: the main loop ends after this tick and the game leaves by its exit path.
// The loop installs the hook; without it the quit is logged and ignored.
void RequestQuit();
extern void (*gQuitHook)();
