#include "world/hints.h"

void TipsUpdate() {}
uint8_t gTipOpen = 0;
void TipsFixGlyphs() {}
