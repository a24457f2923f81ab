#include "level/puzzles.h"

void UpdatePuzzles() {}
