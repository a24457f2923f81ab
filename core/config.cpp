#include "core/config.h"

uint32_t gRenderMode = 0;
int16_t gLanguage = 0;
uint8_t gAlphaTextures = 0;
void LoadConfig() {}
