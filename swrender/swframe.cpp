// Presenting the software frame; it does nothing yet. Runs on the render thread.
#include "swrender/swframe.h"

void PresentSoftwareFrame() {}
