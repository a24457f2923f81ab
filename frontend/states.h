// The game's state machine: what each tick runs, and how a level is left.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/gamestate.h"
#include "core/transitions.h"
#include "core/types.h"

struct Platform;

constexpr int8_t kStateUnchanged = -1;

// One row of the transition table: the state it leads to, and what it does to the level,
// the world and the player's progress (returning the state, which a row may change).
struct TransitionRow {
    int8_t code;
    const char* name;
    int8_t nextState;
    int8_t (*apply)(int8_t nextState);
};
// The row of a code; null for codes without one.
const TransitionRow* FindTransition(int code);

extern int8_t gPendingTransition;
extern int8_t gPrevLevel;
extern int8_t gPrevWorld;
extern uint8_t gWorldDone[7];
extern float gLevelTime;  // seconds
extern uint32_t gMenuFrameCount;
extern int32_t gMenuPage;
extern uint32_t gMenuPhase;
extern uint32_t gEndScreenFrame;
extern uint32_t gGameOverFrame;
extern uint32_t gQuitConfirm;
extern int16_t gExitDelay;
extern int16_t gExitCountdown;  // the boss exit's countdown
extern Platform* gExitPlatform;  // the exit being celebrated or entered, null none
extern float gExitSparkAngle;
extern uint32_t gOutroReached;
extern uint32_t gPracticeMode;
extern uint8_t gTitleBanksLoaded;  // the title banks are in: the first menu tick skips loading them
extern uint8_t gFlyThrough;

constexpr int kCheatBonusOpen = 25;
constexpr int kCheatHubEight = 24;

void domenu();
void levelselect();
void timetrial();
void eolscn();
void eowscn();
void errorscn();
void sellang();
void StartNextLevel();
void StartWorldLevel();
void UpdateLevel();
void RunGameOver();
void RequestState(int code, int freeze, int completed);
// One tick of a level-exit platform (one whose exit code is not 0).
void UpdateExitPortal(Platform* exit);
bool IsBonusUnlocked();
bool IsLevelReached(int32_t level);
[[noreturn]] void SLIDES();
bool CheatTextExists();
void ScrollCheatText();
void UpdateScreenDebris();
// The first free of the screen particles set up by kind at (x, y) in 320 x 240 units, or null
// when none is free; the weather then sets its scale, alpha, velocity and life.
struct ScreenParticle;
ScreenParticle* AddScreenDebris(int32_t x, int32_t y, float vx, float vy, int16_t kind, bool force);
void SetWeatherParticle(ScreenParticle* particle, int32_t scale, uint8_t alpha, float vx, float vy, int16_t life);
void UpdatePauseMenu();
void ShowCheatArrows();
