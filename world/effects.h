// Effects: a pool of short-lived actors, each carrying one animated sprite.
#pragma once
#include <cstdint>

#include "render/sprites.h"
#include "core/actor.h"
#include "core/components.h"

constexpr int kEffectPoolSize = 120;
constexpr int kEffectKinds = 24;
constexpr int kEffectTextureSets = 38;
constexpr uint32_t kEffectNoNextKind = 24;
constexpr int kEffectScoreKind = 23;  // 23 + digit: a score number

// Effect actor flags.
constexpr uint32_t kEffectStill = 0x800000;   // never moves
constexpr uint32_t kEffectLaunched = 0x2000;  // debris: ends in one plain smoke

// One pooled effect: an actor carrying one animated sprite.
struct Effect {
    Actor actor;
    uint8_t inUse;
    uint8_t kind;   // 0 to 23
    uint16_t life;  // ticks as drawn at spawn
    Sprite sprite;
    uint8_t scoreDigit;
};

// One row of the kind table: the actor's flags, life, radius and drag, what it turns into, and
// its sprite's animation over one of the texture sets (set -1: it carries a model instead).
struct EffectKind {
    uint32_t flags;
    int16_t life;
    int16_t extraLife;  // a random number of ticks below this is added
    float radius;
    float drag;
    uint32_t nextKind;  // kEffectNoNextKind: none
    int8_t set;
    SpriteAnim anim;
};

extern Effect gEffectPool[kEffectPoolSize];
extern ActBeh gEffectBeh[kEffectPoolSize];
extern TextureSet gEffectTextureSets[kEffectTextureSets];
extern const EffectKind gEffectKinds[kEffectKinds];

// Moves an effect with the ordinary actor physics; the player floor installs it.
extern void (*gEffectMoveHook)(Actor* actor);
// The hand's reference to an effect (its wind-up preview), forgotten when that effect ends; the
// player floor points it at its record.
extern Effect** gHandEffect;

struct RenderSnapshot;
// Game thread: the effects in use that have a model, after the draw list's actors.
void PublishEffects(RenderSnapshot* stage);

// After a level's or a screen's textures are loaded: finds every set's frames ("%s%02d.bmp"
// from 1 until one is missing) and resets the pool.
void EffectsLoadTextures();
// As the level goes: the frame tables and every effect's components go with the pool.
void EffectsFree();

// Kinds 23 and above are score numbers: kind 23 showing digit kind - 23. Null when refused:
// a bad kind, the pool full, or (outside level 40) a point far from the camera eye or behind it.
Effect* EffectSpawn(int32_t kind, const Vec3* position, const Vec3* velocity, Sprite* after, Effect* reuse);
// Ends an effect, or turns it in place into its next kind.
void EffectEnd(Effect* effect);
void EffectsUpdate();

// Emitters; a refused spawn is skipped.
void EffectSmokeRing(const Vec3* position, int32_t n, float rise);
void EffectSmokeRingScaled(const Vec3* position, int32_t n, float rise, float scale);
void EffectSplashRing(const Vec3* position, int32_t n, float rise);
void EffectPuffsToCamera(const Vec3* position);
// A ring of n effects of a kind from a random start angle.
void EffectRingOfKind(const Vec3* position, int32_t n, int32_t kind);
// Five smokes around the point, height above it, moving outward.
void EffectSmokeStar(const Vec3* position, float height);
