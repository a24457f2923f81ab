#pragma once
#include <cstdint>

void LoadObjectBank(int bank);
extern uint8_t gLowDetailHand;  // the hand is drawn with its lowest-detail model
extern uint8_t gSpriteBall;     // the ball is drawn as a sprite
