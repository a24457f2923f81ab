// Collectibles: the gems and the power-ups.
#pragma once
#include <cstdint>

// Ends the power-up of that kind.
void EndPowerUp(int32_t kind);

void UpdateGems();

// Declared ahead of its owner.
void ApplyPowerUp(int32_t kind, int32_t parameter);
// Every uncollected Gem's sprite starts its animation again, the mad one or the normal one.
void RestartGemAnimations(bool mad);
// Adds to the score (an extra life at each step of the difficulty's score per life).
void AddScore(int32_t points);
