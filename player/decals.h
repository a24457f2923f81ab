// Decals: textured squares laid on the world's surfaces, fading in and out, some riding platforms.
#pragma once
#include <cstdint>

#include "core/types.h"

struct TextureRecord;
struct Platform;
struct CollisionTriangle;

// A textured square laid on a surface of the world.
struct Decal {
    Decal* next;  // null while unlisted
    Decal* prev;
    TextureRecord* texture;
    Platform* platform;          // attached to, or null
    CollisionTriangle* floor;    // set only for attached decals
    float position[3];
    float normal[3];
    uint8_t r, g, b;
    uint8_t alpha;  // 0 not drawn
    uint8_t targetAlpha;
    uint8_t flags;
    float sizeRate;
    float size;
    float targetSize;
    int16_t lifetime;
    int16_t age;
    uint8_t fadeSpeed;
    uint8_t deleteCountdown;
};

struct DecalList {
    Decal head;
    uint32_t count;
};

extern DecalList gDecalList;

constexpr uint32_t kDecalLimit = 40;  // above it a new decal expires the oldest recyclable one
// Decal flags.
constexpr uint8_t kDecalRecyclable = 0x02;
constexpr uint8_t kDecalFaint = 0x04;
constexpr uint8_t kDecalFadesOut = 0x08;
constexpr uint8_t kDecalFadesIn = 0x10;

void ResetDecals();
// Fills a cleared decal; an attached one (platform set) needs its floor triangle and is kept in
// the platform's frame. False, with nothing changed, when that triangle is missing.
bool SetupDecal(Decal* d, const float position[3], CollisionTriangle* floor, float size, float lifetime,
                TextureRecord* texture, uint8_t flags);
// Links the decal once beside those of its texture; returns the decal the limit expired, or itself.
Decal* AddDecal(Decal* d);
void ExpireDecal(Decal* d);
void DeleteDecal(Decal* d);
void UpdateDecals();
// A flat blast ring pushing and hurting what stands in its band; the enemies' floor installs it.
extern void (*gShockwaveRingHook)(Decal* ring);
struct RenderSnapshot;
// Game thread: the listed decals into the stage, each at its world position and up vector.
void PublishDecals(RenderSnapshot* stage);

extern TextureRecord* gFootprintTexture;  // the hand's print, found at level load
// A footprint of the hand, offset sideways by side (-4 left, 4 right, 0 centred), or a splash
// while it wades.
void AddHandFootprint(int32_t side);
