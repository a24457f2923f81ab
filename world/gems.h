// Collectibles: the gems and the power-ups.
#pragma once
#include <cstdint>

// Ends the power-up of that kind.
void EndPowerUp(int32_t kind);

void UpdateGems();

// Declared ahead of its owner.
void ApplyPowerUp(int32_t kind, int32_t parameter);
// Gives a power-up of the kind; -1 with -1 turns the ball back to its plain kind.
void ApplyPowerUp(int32_t kind, int32_t amount);
