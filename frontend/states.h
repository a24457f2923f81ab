#pragma once
#include <cstdint>

constexpr int TR_NEXT_LEVEL = 2;
constexpr int TR_END_INTRO = 14;
constexpr int TR_TO_MENU = 15;
extern int8_t gGameState;
extern char gErrorText[128];  // the error screen's message
extern uint8_t gTransitionFlags;  // bit 0 pending, bit 1 completed
extern uint32_t gMenuFrameCount;
extern uint32_t gMenuPhase;
extern uint32_t gGameOverFrame;
extern uint32_t gQuitConfirm;
extern uint32_t gCheatMask;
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
bool IsInGame();
[[noreturn]] void SLIDES();
bool CheatTextExists();
void ScrollCheatText();
void UpdateScreenDebris();
extern int32_t gMenuPage;
extern uint8_t gTitleBanksLoaded;  // the title banks are in: the first menu tick skips loading them
void UpdatePauseMenu();
void ShowCheatArrows();
