/*
 * UpdatePuzzles has an empty body, so calling it changes no state.
 */
#include "world/puzzles.h"

void UpdatePuzzles() {}
