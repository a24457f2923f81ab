// The ball's cracks and the crack pieces shown on it.
#pragma once
#include <cstdint>

extern uint8_t gBallCracks;  // cracks on the ball; each shows a crack piece
// Puts the crack pieces on the ball for this tick's snapshot.
void PlaceBallCrackPieces();
