#include "world/banks.h"

void LoadObjectBank(int) {}
uint8_t gLowDetailHand = 0;
uint8_t gSpriteBall = 0;
