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
struct Gem;
struct Vec3;
// Gives a power-up; a negative amount sets the kind's timer to it.
void ApplyPowerUp(int32_t kind, int32_t amount);
void AddScore(uint32_t points);
void ExtraLife();
// One Gem more for the player, with its sound.
void CollectGem(const Vec3* position, int32_t soundParameter, int32_t sample);
// Every Gem still present in every group, in group order, with its position and kind.
void ForEachPresentGem(void (*visit)(Gem* gem, const Vec3* position, uint8_t kind, void* context), void* context);
// The Gem is gone: its present byte cleared and its sprite removed.
void TakeGem(Gem* gem);
// Adds to the player's score.
void AddScore(uint32_t points);
