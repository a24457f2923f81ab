#include "render/bitmaps.h"

void StepScreenBitmapFrames() {}
