#include "render/bitmaps.h"

ScreenBitmapList gScreenBitmaps;  // empty until its init links the head to itself

void StepScreenBitmapFrames() {}

void DrawBitmapsBelowText() {}
void DrawBitmapsAboveText() {}
