// Collectibles: the gem groups and the power-ups, as puzzles show, create and test them.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "core/types.h"

// Declared ahead of its owner.
struct PowerUp;
// Shows the gem group with that id: its gems fall into place from height above it.
void ShowGemGroup(int16_t id, float height);
void AddScore(int32_t points);
PowerUp* NewPowerUp(uint8_t kind, const Vec3* position, uint16_t respawn, uint16_t parameter);
// A power-up a puzzle made: the id its conditions test, and a scale of 0 that grows.
void SetPuzzlePowerUp(PowerUp* power, int16_t id);
// True while a power-up with the id is present / a gem of the group with the id is.
bool PowerUpIdPresent(int16_t id);
bool GemGroupGemPresent(int16_t id);
