#pragma once
#include <cstdint>

struct TextureRecord;
struct TextureSet;

// A 2D picture centred at a point of the 320 x 240 design space.
struct ScreenBitmap {
    ScreenBitmap* next;  // null while unlisted
    ScreenBitmap* prev;
    TextureRecord* texture;  // null: skipped by the drawing
    float x, y;
    uint16_t priority;  // compared signed; higher first (underneath)
    int16_t frame;
    int32_t scaleX, scaleY;  // 1024 = 1.0
    uint8_t r, g, b;
    uint8_t a;       // 0 not drawn
    uint32_t layer;  // 1 below the texts, 0 above
    TextureSet* frameSet;  // null: a still picture
};

struct ScreenBitmapList {
    ScreenBitmap head;
    uint32_t count;
};

extern ScreenBitmapList gScreenBitmaps;

// Every screen bitmap with a frame table takes its frame's texture and steps.
void StepScreenBitmapFrames();

void DrawBitmapsBelowText();
void DrawBitmapsAboveText();
