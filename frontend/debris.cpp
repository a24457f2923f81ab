// Screen debris: the pool of 2D particles, their start by kind and their motion each tick
// (game thread); they reach drawing as screen bitmaps.
#include "frontend/debris.h"

#include <cmath>

#include "core/config.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/vecops.h"
#include "core/view.h"
#include "frontend/states.h"
#include "player/camera.h"
#include "render/texbank.h"
#include "world/worldfx.h"

// Runs a fixed pool of 2D particles. A start copies the kind's row into a free record and lists
// its bitmap; each tick then eases size and alpha, moves the record and frees it when its life
// runs out. Weather goes through a camera step first, which shifts it against the view, and is
// recognised by its texture alone, so InitScreenDebris must have looked the textures up before
// anything starts.
ScreenParticle gScreenDebris[kScreenDebris];

namespace {

struct KindStart {
    int16_t scale, targetScale, alpha, targetAlpha;
    uint8_t alphaDelay;
    int16_t life;
    uint8_t flags;
};
// Rows follow ScreenDebrisKind. The two immortal kinds keep their life of 2 for good, as the
// update never counts it down.
constexpr KindStart kKinds[kDebrisKinds] = {
    {1024, 8192, 255, 0, 15, 20, kDebrisDrag | kDebrisGravity | kDebrisTwinkle},
    {1024, 3000, 255, 0, 15, 60, kDebrisDrag | kDebrisGravity | kDebrisTwinkle},
    {1024, 1024, 100, 100, 15, 60, 0},
    {1024, 1024, 100, 100, 15, 60, 0},
    {512, 512, 255, 255, 0, 2, kDebrisImmortal},
    {512, 512, 255, 255, 0, 2, kDebrisImmortal},
    {1024, 8192, 255, 0, 15, 20, kDebrisDrag | kDebrisTwinkle | kDebrisDragAlways},
};

// By kind; the two sparkles share theirs.
TextureRecord* gDebrisTextures[kDebrisKinds];

// The null test comes first because a kind whose texture was not found may leave null in the
// table, and a particle without a picture would then match it.
bool IsWeather(const ScreenParticle* d) {
    return d->bitmap.texture &&
           (d->bitmap.texture == gDebrisTextures[kDebrisRaindrop] || d->bitmap.texture == gDebrisTextures[kDebrisSnowflake]);
}

void FollowCamera(ScreenParticle* d) {
    const float s = (float)d->scale;
    const Vec3 unit = {1.0f, 0.0f, 0.0f};
    Vec3 right;
    VecRotateY(&right, &unit, gCameraYaw);
    ScreenBitmap& b = d->bitmap;
    // The shift grows with the square of the scale, so near particles pass faster: 1024 moves
    // about 0.52 pixels per unit of camera speed, 512 only 0.13.
    b.x -= s * s * VecDotXZ(gCameraEye.velocity, right) / 2000000.0f;
    b.x += s * s * (float)AngleDiff(gCameraPrevYaw, gCameraYaw) / -3000.0f;
    // Wraps over a span of 400, past both screen edges: 365 comes back at -35.
    if (b.x > 360.0f) b.x -= 400.0f;
    if (b.x < -40.0f) b.x += 400.0f;
    if (b.texture != gDebrisTextures[kDebrisSnowflake]) return;
    d->vx = s * SinWave(10.0f, (float)d->life, 0) / 256.0f;
    Vec3 forward;
    VecRotateY(&forward, &unit, gCameraYaw + 1.5708f);
    int32_t target = (int32_t)((float)d->targetScale - 3.0f * VecDotXZ(gCameraEye.velocity, forward));
    // Flakes come closer as the camera moves toward them; one that shrinks away comes back large.
    if (target > 1200 || target < 100) target = 1200;
    // Setting both fields leaves the general easing nothing to do, and the result is the base for
    // the next tick's change.
    d->targetScale = d->scale = (int16_t)target;
    const int32_t far = gWeather.alpha[2];
    // Alpha falls with size from 255 towards half the weather's value: with 100 there, scale 1200
    // gives 255 and 600 gives 152.
    d->alpha = d->targetAlpha = (int16_t)((255 - far / 2) * target / 1200 + far / 2);
    const float w = (float)gWeather.velocityY;
    d->vy = w * (float)target / 1200.0f + 0.25f * w;
}

void Free(ScreenParticle* d) {
    d->inUse = 0;
    d->age = 0;
    RemoveScreenBitmap(&d->bitmap);
}

}  // namespace

// Links are cleared without unlinking, so the screen list must not still hold these records.
void InitScreenDebris() {
    for (ScreenParticle& d : gScreenDebris) {
        d.inUse = 0;
        d.life = 0;
        d.scale = 1024;
        d.bitmap.scaleX = d.bitmap.scaleY = 1024;
        d.bitmap.x = d.bitmap.y = 0.0f;
        d.bitmap.priority = 1;
        d.bitmap.a = 255;
        d.bitmap.next = d.bitmap.prev = nullptr;
    }
    static const char* const kNames[kDebrisKinds] = {"sspark1.bmp", "numlives01.bmp", "raindrop.bmp", "ai_snow.bmp",
                                                     "yes.bmp",     "no.bmp",         "sspark1.bmp"};
    for (int k = 0; k < kDebrisKinds; k++) {
        const char* name = k == kDebrisSnowflake && gRenderMode != 0 ? "aisnow.bmp" : kNames[k];
        gDebrisTextures[k] = nullptr;
        FindTexture(&gDebrisTextures[k], NameHash(name), 0);
    }
}

ScreenParticle* AddScreenDebris(int32_t x, int32_t y, float vx, float vy, int16_t kind, bool force) {
    // The kind first: a forced request reuses the record of its kind's number.
    if (kind < 0 || kind >= kDebrisKinds) {
        CrashReport("SCREEN DEBRIS");
        return nullptr;
    }
    ScreenParticle* d = nullptr;
    for (ScreenParticle& p : gScreenDebris)
        if (!p.inUse) {
            d = &p;
            break;
        }
    if (!d) {
        if (!force) return nullptr;
        d = &gScreenDebris[kind];
    }
    const KindStart& k = kKinds[kind];
    d->scale = k.scale;
    d->targetScale = k.targetScale;
    d->alpha = k.alpha;
    d->targetAlpha = k.targetAlpha;
    d->alphaDelay = k.alphaDelay;
    d->life = k.life;
    d->flags = k.flags;
    ScreenBitmap& b = d->bitmap;
    b.texture = gDebrisTextures[kind];
    b.frameSet = nullptr;
    InitBitmapDefaults(&b);
    b.scaleX = b.scaleY = k.scale;
    d->inUse = 1;
    b.x = (float)x;
    b.y = (float)y;
    b.priority = 0;
    d->vx = vx;
    d->vy = vy;
    d->age = 0;
    // A random phase keeps the particles of one burst from twinkling in step.
    d->phase = (uint8_t)Random(50);
    InsertScreenBitmap(&b);
    b.layer = 0;
    return d;
}

// Current and target values are set alike, so nothing eases. Null is accepted, which lets the
// result of AddScreenDebris be passed straight in.
void SetWeatherParticle(ScreenParticle* d, int32_t scale, uint8_t alpha, float vx, float vy, int16_t life) {
    if (!d) return;
    d->scale = d->targetScale = (int16_t)scale;
    d->alpha = d->targetAlpha = alpha;
    d->vx = vx;
    d->vy = vy;
    d->life = life;
}

// Spreads n particles evenly from a random first angle: six lie about 1.05 radians apart. The
// early return also keeps the division from meeting zero.
void AddScreenDebrisRing(int32_t x, int32_t y, int32_t n, int16_t kind) {
    if (n <= 0) return;
    const float step = 6.28f / (float)n;
    float a = (float)Random(6) / 3.0f;
    for (int32_t i = 0; i < n; i++) {
        float vx = 3.0f * sinf(a), vy = 3.0f * cosf(a);
        // Extra lift, since gravity takes 0.5 from a sparkle's vy each tick.
        if (kind == kDebrisSparkle) vy += 1.2f;
        AddScreenDebris(x, y, vx, vy, kind, false);
        a += step;
    }
}

void UpdateScreenDebrisOne(ScreenParticle* d) {
    if (!d) return;
    const bool weather = IsWeather(d);
    if (weather) FollowCamera(d);
    if (d->scale < d->targetScale) {
        // Growth is capped at 100 a tick, so a sparkle that lives 20 ticks ends near 3024, far
        // from its target of 8192.
        int32_t grow = (d->targetScale - d->scale) / 2;
        d->scale = (int16_t)(d->scale + (grow > 100 ? 100 : grow));
    } else if (d->scale > d->targetScale) {
        d->scale = (int16_t)(d->scale - (d->scale - d->targetScale) / 2);
    }
    // Alpha waits out the delay, then moves only on odd life values. A sparkle holds 255 for 15
    // ticks, then shows 128, 64 and 32 before it ends.
    if (d->alphaDelay) {
        d->alphaDelay--;
    } else if (d->life & 1) {
        if (d->alpha <= d->targetAlpha - 2)
            d->alpha++;
        else if (d->alpha > d->targetAlpha)
            d->alpha = (int16_t)(d->alpha - (d->alpha - d->targetAlpha) / 2);
    }
    ScreenBitmap& b = d->bitmap;
    b.a = (uint8_t)(d->alpha < 0 ? 0 : d->alpha > 255 ? 255 : d->alpha);
    b.scaleX = b.scaleY = d->scale;
    if (!(d->flags & kDebrisImmortal)) d->life--;
    // The rest of the update still runs on a freed record; the next start overwrites position,
    // speed, age and phase.
    if (d->life == 0 || (weather && b.y > 240.0f)) Free(d);
    b.x += d->vx;
    b.y -= d->vy;
    if (d->flags & kDebrisDrag) {
        d->vx *= 0.9f;
        // Without kDebrisDragAlways only a rise is slowed, so a falling particle keeps gathering
        // speed.
        if (d->vy > 0.0f || (d->flags & kDebrisDragAlways)) d->vy *= 0.9f;
    }
    if (d->flags & kDebrisGravity) d->vy -= 0.5f;
    // The width swings between 1 and full scale about every three ticks, like a turning card; the
    // added 1 keeps it from reaching 0.
    if (d->flags & kDebrisTwinkle) b.scaleX = (int32_t)((float)d->scale * fabsf(sinf((float)d->phase / 2.0f))) + 1;
    d->age++;
    d->phase++;
}

void UpdateScreenDebris() {
    for (ScreenParticle& d : gScreenDebris)
        if (d.inUse) UpdateScreenDebrisOne(&d);
}

// The records stay in use, so they keep their places in the pool.
void HideScreenDebris() {
    for (ScreenParticle& d : gScreenDebris)
        if (d.inUse) RemoveScreenBitmap(&d.bitmap);
}
