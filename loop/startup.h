// The process frame: start-up, the install folder, the main window and the ways out.
#pragma once
#include <cstdint>

#include "platform/plat_window.h"

constexpr int kExitQuit = 0;   // WM_QUIT, and the normal quit after the exit slides
constexpr int kExitFatal = 1;  // a fatal error

extern char gInstallDir[260];
extern PlatWindow gMainWindow;

// The entry point: the whole start-up sequence, then the tick loop; returns only in tests.
int BriskoMain(int argc, char** argv);
bool CommandLineIsLog(const char* commandLine);
void FindInstallFolder();
const char* CreateWindowClass();
const char* CreateMainWindow();
int64_t WindowProc(PlatWindow window, uint32_t message, uint64_t wParam, int64_t lParam);

// Every way out of the process: drawing is stopped and the render thread joined before the
// exit handlers release sound and the display.
[[noreturn]] void GameExit(int code);
// Tests replace the exit (null restores it); the hook must not return.
extern void (*gExitHook)(int code);

// Builds "<install folder><relative>" into out; false (and out empty) when it does not fit.
bool InstallPath(char* out, unsigned outSize, const char* relative);
