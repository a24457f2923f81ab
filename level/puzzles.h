// Puzzles: conditions and actions over the puzzle variables that switch the level's objects.
#pragma once

void UpdatePuzzles();
