// Bolts: short-lived jagged beams between two points, aged each tick and drawn by the render thread.
#pragma once
#include <cstdint>

#include "core/types.h"

struct TextureRecord;
struct RenderSnapshot;

constexpr int kBoltCount = 50;
constexpr int kBoltMaxSegments = 13;

constexpr uint16_t kBoltWidthGrows = 0x1;
constexpr uint16_t kBoltWidthSwells = 0x2;
constexpr uint16_t kBoltJitterCentred = 0x4;
constexpr uint16_t kBoltJitterNegative = 0x8;  // the centred jitter wins

// A bolt is live while its life is not 0.
struct Bolt {
    Vec3 from, to;
    uint8_t red, green, blue;
    uint8_t segments;  // 1 to 13
    uint16_t life;     // ticks left
    uint16_t flags;
    float jitter;  // amplitude factor
    float width;   // width factor
};

extern Bolt gBolts[kBoltCount];
extern TextureRecord* gLightningTexture;  // "lightning.bmp", found by the level set-up

// Takes the first free entry when the midpoint lies within the draw distance of the camera eye;
// otherwise, or with the table full, the bolt is dropped. Segments are held to 1..13.
void AddBolt(const Vec3* from, const Vec3* to, uint8_t red, uint8_t green, uint8_t blue, uint8_t segments,
             uint16_t life, uint16_t flags, float jitter, float width);
// Once a tick: every live bolt's life minus one.
void AgeBolts();
// Every bolt off, as a level is freed.
void ClearBolts();
// Game thread: the live bolts and the lightning texture's handle into the stage.
void PublishBolts(RenderSnapshot* stage);
