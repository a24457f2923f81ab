#include "core/pads.h"

int8_t gActivePad = 0;
int32_t gDemoMode = 0;
int8_t InitPads() { return 0; }
bool AnyButtonHeld(int8_t) { return false; }
