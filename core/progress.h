// The player's progress: the save slots as the game holds them, and the running stats of the
// level being played (score, gems, lives, energy, power-up timers).
#pragma once
#include <cstdint>

#include "core/types.h"

constexpr int kSaveSlots = 7;     // 0-5 are saved; 6 is the scratch slot and the clean copy
constexpr int kScratchSlot = 6;
constexpr int kStoredSlots = 6;
constexpr uint8_t kEmptySlotMark = 13;  // first initial of an unused slot

enum Difficulty : uint8_t { kEasy = 0, kNormal = 1, kTimeTrial = 2 };

struct SaveSlot {
    char initials[3];
    uint8_t unused;
    uint32_t completed;  // bit n: the level with progress index n was completed
    uint32_t allGems;    // bit n: every gem of that level was collected
    int32_t score;
    int8_t lives;
    uint8_t difficulty;  // 0 EASY, 1 NORMAL, 2 TIME TRIAL
    uint8_t hubProgress;
    uint8_t hubLevel;    // the hub level (0-7) where the game continues
    uint32_t started;    // bit n: the level with progress index n was started
    uint16_t sfxVolume;
    uint16_t musicVolume;
};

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

extern SaveSlot gSaveSlots[kSaveSlots];
// Where the ball was left when the hand went on without it.
extern int32_t gBallLeftLevel;  // -1 none
extern Vec3 gBallLeftPos;
extern int32_t gBallAway;
extern int16_t gCurrentSlot;
extern const SaveSlot kEmptySlot;
extern PlayerStats gPlayerStats;
extern uint32_t gGemTotal;  // the gems of the level being played

// The current slot, or the scratch slot when gCurrentSlot is out of range.
SaveSlot* CurrentSlot();
