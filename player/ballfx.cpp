// The ball's crack count; placing the crack pieces does nothing yet.
#include "player/ballfx.h"

uint8_t gBallCracks = 0;
void PlaceBallCrackPieces() {}
