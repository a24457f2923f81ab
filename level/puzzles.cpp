// The puzzles' tick; it does nothing yet.
#include "level/puzzles.h"

void UpdatePuzzles() {}
