#include "player/ballfx.h"

uint8_t gBallCracks = 0;
void PlaceBallCrackPieces() {}
