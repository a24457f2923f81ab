#include "swrender/swframe.h"

void PresentSoftwareFrame() {}
