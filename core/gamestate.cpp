// The shared state words, defined once for every floor.
#include "core/gamestate.h"

// Defines the globals through which the rest of the program shares its state, with the values they
// hold before anything sets them. The atomic words can be used across threads; the plain ones have
// no such protection.
int8_t gGameState = 0;
std::atomic<uint8_t> gTransitionFlags{0};
uint8_t gLevel = 0;
uint8_t gWorld = 0;
int8_t gFieldsPerFrame = 2;
uint32_t gFrameCount = 0;
uint32_t gTotalFrames = 0;
uint8_t gPaused = 0;
std::atomic<uint8_t> gPauseMenuOpen{0};
uint32_t gRenderMode = 0;
int32_t gDemoMode = 0;
uint32_t gCheatMask = 0;
char gErrorText[128];
uint8_t gTipOpen = 0;
uint8_t gCameoRunning = 0;
float gGravity = 1.2f;
std::atomic<int16_t> gFadeLevel{0};
std::atomic<int16_t> gFadeTarget{0};
std::atomic<int16_t> gFade2Level{0};
std::atomic<int16_t> gFade2Target{0};

// States not listed count as in game, including the starting value 0.
bool IsInGame() {
    switch (gGameState) {
        case GS_MENU: case GS_LEVEL_SELECT: case GS_TITLE: case GS_END_OF_LEVEL: case GS_RESULTS:
        case GS_ERROR:
            return false;
        default:
            return true;
    }
}
