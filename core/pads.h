#pragma once
#include <cstdint>

extern int8_t gActivePad;
int8_t InitPads();
bool AnyButtonHeld(int8_t pad);
