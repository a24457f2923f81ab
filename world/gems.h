// Collectibles: the gems and the power-ups.
#pragma once
#include <cstdint>

// Ends the power-up of that kind.
void EndPowerUp(int32_t kind);

void UpdateGems();

// Declared ahead of its owner.
// Adds to the player's score.
void AddScore(uint32_t points);
