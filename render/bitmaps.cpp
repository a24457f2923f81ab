#include "render/bitmaps.h"

void StepScreenBitmapFrames() {}

void DrawBitmapsBelowText() {}
void DrawBitmapsAboveText() {}
