// The game's one window, made at start-up; the display, sound and the CD player attach to it.
#pragma once

#include "platform/plat_window.h"

extern PlatWindow gMainWindow;
