// Screen debris: short-lived 2D particles drawn as screen bitmaps (sparkle bursts, the lost
// life's icon, raindrops and snowflakes, the pause menu's YES / NO signs), a pool of 40.
#pragma once
#include <cstdint>

#include "render/bitmaps.h"

constexpr int kScreenDebris = 40;

enum ScreenDebrisKind : int16_t {
    kDebrisSparkle = 0,
    kDebrisLivesIcon = 1,
    kDebrisRaindrop = 2,
    kDebrisSnowflake = 3,
    kDebrisYes = 4,
    kDebrisNo = 5,
    kDebrisDriftingSparkle = 6,
    kDebrisKinds = 7,
};

// Motion flags.
constexpr uint8_t kDebrisDrag = 0x1, kDebrisGravity = 0x2, kDebrisTwinkle = 0x4, kDebrisImmortal = 0x8,
                  kDebrisDragAlways = 0x10;

struct ScreenParticle {
    ScreenBitmap bitmap;  // listed while alive
    float vx;             // added to x each tick
    float vy;             // taken from y each tick: positive is upward
    int16_t alpha, targetAlpha;
    int16_t scale, targetScale;  // 1024 = 1.0
    uint16_t inUse;
    int16_t life;  // ticks left; also the snowflakes' sway phase
    uint8_t age;
    uint8_t flags;
    uint8_t alphaDelay;  // ticks before the alpha moves
    uint8_t phase;
};

extern ScreenParticle gScreenDebris[kScreenDebris];

// Empties the pool and looks up the kinds' textures.
void InitScreenDebris();
// n records of one kind flying out from a point (fewer when the pool is full).
void AddScreenDebrisRing(int32_t x, int32_t y, int32_t n, int16_t kind);
void UpdateScreenDebrisOne(ScreenParticle* particle);
// Takes every live record off the screen list (the pause menu opens over them).
void HideScreenDebris();
