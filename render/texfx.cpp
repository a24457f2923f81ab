#include "render/texfx.h"

void CyclePalettes() {}
void AnimateBlurTexture(int) {}
