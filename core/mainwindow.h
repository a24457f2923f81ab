// The game's one window, made at start-up; the display, sound and the CD player attach to it.
#pragma once

#include "platform/plat_window.h"

extern PlatWindow gMainWindow;

// The message pump (the tick's, and a video's while it waits); the key state comes from it.
// Returns false when WM_QUIT was taken.
bool PumpMessages();
// Waits ms milliseconds pumping messages (which presents the last picture); a quit ends the game.
void WaitPumping(uint32_t ms);
