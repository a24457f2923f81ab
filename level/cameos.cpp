#include "level/cameos.h"

bool AnyCameos() { return false; }
void UpdateCameos() {}
uint8_t gCameoRunning = 0;
