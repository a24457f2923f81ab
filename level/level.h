#pragma once
#include <cstdint>
#include "core/actor.h"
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

struct PlayerStats {
    int32_t score;
    int32_t gems;
    int32_t lives;  // -1 game over
    int32_t energy;
    uint32_t frames;  // ticks since the level started
    int32_t powerUpTimers[15];
    int32_t blinkTicks;
    int32_t spellKind;
    int32_t castSpell;
    int32_t lastSpell;
};

struct DifficultyInfo {
    int8_t startLives;
    int8_t gemsPerLife;
    int16_t scorePerLife;
};

extern const LevelInfo gLevelTable[kLevelCount];
extern const WorldInfo gWorldTable[kWorldCount];
extern const DifficultyInfo gDifficultyTable[3];
extern PlayerStats gPlayerStats;
extern uint32_t gGemTotal;
void ResetWorld();
// The level life cycle: start a level, load its banks and file, free it.
void stnewlevel(uint8_t level);
void loadlevel(uint8_t level);
void FreeLevel();
void InitLevel(uint8_t level);
// The table row of a world; worlds outside the table (the intro and outro) take the hub's.
const WorldInfo* WorldRow(int32_t world);

// The textures the level start looks up by name, for the effects that draw with them.
enum LevelTexture {
    kTexRipple,     // "ai_ripple.bmp" ("airipple.bmp" in the software modes)
    kTexWake,       // the ripple's twin; the ripple itself without alpha textures
    kTexBlastRing,  // "blastring.bmp"
    kTexHob,        // "mrhob.bmp"
    kTexHob2,       // "mrhob2.bmp"
    kTexFootprint,  // "palvoprnt.bmp"
    kTexHobBitmap,  // the screen bitmap "mrhobhi.bmp"
    kTexTipPane,    // the screen bitmap "tippane.bmp"
    kLevelTextureCount
};
struct TextureRecord;
extern TextureRecord* gLevelTextures[kLevelTextureCount];
