// The main window's handle, set by start-up.
#include "core/mainwindow.h"

PlatWindow gMainWindow = 0;
