// The collectibles' calls that the floors below the level make (the ball, the hand, enemies and
// shots); the level's gems and power-ups define them.
#pragma once
#include <cstdint>

struct Gem;
struct Vec3;

// Gives a power-up of the kind (-1 with -1 turns the ball back to its plain kind); a negative
// parameter sets the kind's timer to run with no end.
void ApplyPowerUp(int32_t kind, int32_t parameter);
// Ends the power-up of that kind.
void EndPowerUp(int32_t kind);
// Adds to the player's score; saturates, and gives a life at each threshold crossed.
void AddScore(int32_t points);
void ExtraLife();
// One gem more for the player, with its sound at the pitch.
void CollectGem(const Vec3* position, int32_t pitch, int16_t sample);
// Every gem still present in every group, in group order, with its position and kind.
void ForEachPresentGem(void (*visit)(Gem* gem, const Vec3* position, uint8_t kind, void* context), void* context);
// The gem is gone: no longer present, its sprite unlisted.
void TakeGem(Gem* gem);
// The gems, then the power-ups; once a tick.
void UpdateGems();

// Declared ahead of its owner.
void ApplyPowerUp(int32_t kind, int32_t parameter);
// Every uncollected Gem's sprite starts its animation again, the mad one or the normal one.
void RestartGemAnimations(bool mad);
// Adds to the score (an extra life at each step of the difficulty's score per life).
void AddScore(int32_t points);
