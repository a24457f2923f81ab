#include "render/display.h"

uint8_t gPixel565 = 1;
const char* InitDisplay(int) { return nullptr; }
void ReleaseDisplay() {}
void ChoosePixelFormatFromPrimary() {}

void FlipAndClear(int) {}
