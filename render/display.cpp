#include "render/display.h"

uint8_t gPixel565 = 1;
const char* InitDisplay(int) { return nullptr; }
void ReleaseDisplay() {}
void ChoosePixelFormatFromPrimary() {}

void FlipAndClear(int) {}
float gClipLeft = 0.0f, gClipRight = 640.0f, gClipTop = 0.0f, gClipBottom = 480.0f;
uint32_t gStateChanges = 0;
uint32_t gTriangleCount = 0;
void DrawTimerPanel(const TimerPanel*) {}
