// The intro and outro levels' own sequences, and the game-complete screen after the outro.
#pragma once
#include <cstdint>

#include "core/types.h"

struct TextItem;
struct Projectile;

struct Caption {
    int16_t frame;     // the main actor's animation frame it starts at; 0 ends the table
    int16_t duration;  // ticks, and 10 more to fade
};
extern const Caption gIntroCaptions[];
extern int16_t gCaptionTime;  // ticks left of the caption shown; 0 none
extern TextItem* gCaptionText;
extern int32_t gCaptionNext;  // the next caption to show
extern int32_t gEndPicture;   // the end picture's tick counter; 0 none
extern uint8_t gEndingDone;   // the end picture is complete: the game-complete screen runs
extern int16_t gSequenceCounter;
// The intro's wizard bolts (kept until the scene frees them) and the outro's spiralling fireball.
constexpr int kIntroShots = 3;
extern Projectile* gIntroShots[kIntroShots];
extern int32_t gIntroShotCount;
extern Projectile* gOutroFireball;
extern Vec3 gOutroFireballBase;  // the fireball's travelling centre

void IntroSequence();
void OutroSequence();
void GameCompleteScreen();
// The bonus levels the slot has not completed.
int32_t MissedBonusLevels();
