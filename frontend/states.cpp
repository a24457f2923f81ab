#include "frontend/states.h"

#include "core/startup.h"

int8_t gGameState = 0;
char gErrorText[128];
uint8_t gTransitionFlags = 0;
uint32_t gMenuFrameCount = 0;
uint32_t gMenuPhase = 0;
uint32_t gGameOverFrame = 0;
uint32_t gQuitConfirm = 0;
uint32_t gCheatMask = 0;
void domenu() {}
void levelselect() {}
void timetrial() {}
void eolscn() {}
void eowscn() {}
void errorscn() {}
void sellang() {}
void StartNextLevel() {}
void StartWorldLevel() {}
void UpdateLevel() {}
void RunGameOver() {}
void RequestState(int, int, int) {}
bool IsInGame() {
    switch (gGameState) {
        case 1: case 2: case 3: case 7: case 11: case 13: return false;
        default: return true;
    }
}
void SLIDES() { GameExit(kExitQuit); }
bool CheatTextExists() { return false; }
void ScrollCheatText() {}
void UpdateScreenDebris() {}
int32_t gMenuPage = 0;
uint8_t gTitleBanksLoaded = 0;
void UpdatePauseMenu() {}
void ShowCheatArrows() {}
