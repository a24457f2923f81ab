#pragma once

void CyclePalettes();
void AnimateBlurTexture(int which);
