#pragma once
#include <cstdint>

extern int8_t gActivePad;
extern int32_t gDemoMode;  // 0 off, 2 playing back the level's recorded input
int8_t InitPads();
bool AnyButtonHeld(int8_t pad);
