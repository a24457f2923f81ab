#include "render/screenpass.h"

#include "frontend/fades.h"
#include "frontend/states.h"

std::atomic<int16_t> gFadeLevel{0};
std::atomic<int16_t> gFadeTarget{0};
std::atomic<int16_t> gFade2Level{0};
std::atomic<int16_t> gFade2Target{0};

void StartFadeOut() {
    SetTint(0, 0, 0);
    gFadeLevel = 0;
    gFadeTarget = kFadeOut;
    gFade2Level = 0;
    gFade2Target = (gGameState == 4 || gGameState == 1) ? kFade2Far : 0;
}

void StartFadeIn() {
    SetTint(0, 0, 0);
    gFadeLevel = kFadeOut;
    gFadeTarget = 0;
    gFade2Target = 0;
    int8_t s = gGameState;
    gFade2Level = (s == 4 || s == 1 || s == 9 || s == 7) ? kFade2Far : 0;
}

bool IsFadedOut() { return gFadeLevel >= kFadedOut && gFadeTarget >= kFadedOut; }
bool IsFadedIn() { return gFadeLevel == 0 && gFadeTarget == 0; }

void SetFade(uint8_t r, uint8_t g, uint8_t b, int16_t level) {
    SetTint(r, g, b);
    gFadeLevel = level;
}

void DrawScreenPass() {}
