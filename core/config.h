#pragma once
#include <cstdint>

extern uint32_t gRenderMode;  // 0 the 3D device; 1..3 the software modes
extern int16_t gLanguage;
extern uint8_t gAlphaTextures;
void LoadConfig();
