// The built-in tables of the 48 levels, the worlds and the difficulties, and what they say
// about a level: its world, whether it is a bonus level or a world's main level.
#pragma once
#include <cstdint>

#include "core/gamestate.h"

constexpr uint32_t kNoProgress = 30;  // progress index of levels outside the save slot's bits

struct LevelInfo {
    char name[24];
    char percentText[16];
    uint32_t objectBank;
    uint32_t progress;  // bit number in a save slot's bit sets; 30 = none
    uint32_t hearing;
    uint16_t song;
    uint16_t timeLimit;  // seconds, 0xFFFF none
};

struct WorldInfo {
    uint8_t objectBank;
    uint8_t textureBank;
    uint8_t levels[5];  // first, second, third main level, boss, bonus
    uint8_t further;
    char endBitmap[16];
};

enum WorldLevelSlot { kWorldMain1 = 0, kWorldMain2 = 1, kWorldMain3 = 2, kWorldBoss = 3, kWorldBonus = 4 };

struct DifficultyInfo {
    int8_t startLives;
    int8_t gemsPerLife;
    int16_t scorePerLife;
};

extern const LevelInfo gLevelTable[kLevelCount];
extern const WorldInfo gWorldTable[kWorldCount];
extern const DifficultyInfo gDifficultyTable[3];

// The table row of a world; worlds outside the table (the intro and outro) take the hub's.
const WorldInfo* WorldRow(int32_t world);
// The world a level belongs to: 0 the hub, 1-6 the worlds, 7 the intro and outro; the wayroom
// belongs to the world being entered.
int8_t LevelWorld(uint8_t level);
// The level being played is a world's bonus level.
bool IsBonusLevel();
bool IsWorldMainLevel(int32_t level);
