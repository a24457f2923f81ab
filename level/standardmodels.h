// The models every level loads after its banks: the hand (by level and detail), the ball with its
// copies and crack pieces, the standard models and the projectiles' models.
#pragma once

// Once per level load, after the banks.
void LoadStandardModels();
