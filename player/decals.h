// Decals: textured squares laid on the world's surfaces, fading in and out, some riding platforms.
#pragma once
#include <cstdint>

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

void UpdateDecals();
struct RenderSnapshot;
// Game thread: the listed decals into the stage.
void PublishDecals(RenderSnapshot* stage);
