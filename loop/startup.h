// The process frame: start-up, the install folder, the main window and the ways out.
#pragma once
#include <cstdint>

#include "core/exit.h"
#include "core/install.h"
#include "core/mainwindow.h"
#include "platform/plat_window.h"


// The entry point: the whole start-up sequence, then the tick loop; returns only in tests.
int BriskoMain(int argc, char** argv);
bool CommandLineIsLog(const char* commandLine);
void FindInstallFolder();
// Reads the configuration file and applies its render mode.
void ReadConfiguration();
// The fonts, the first files the game cannot do without: null, or the fatal text naming the file
// that was missing and the variable that says where the game is installed.
const char* LoadFontsOrExplain();
const char* CreateWindowClass();
const char* CreateMainWindow();
int64_t WindowProc(PlatWindow window, uint32_t message, uint64_t wParam, int64_t lParam);


