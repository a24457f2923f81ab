// Screen bitmaps: 2D pictures in the 320 x 240 design space, drawn doubled in two passes
// around the texts; and the plain filled rectangle of the HUD.
#pragma once
#include <cstdint>

#include "platform/d3d.h"

struct TextureRecord;
struct TextureSet;
struct BitmapDraw;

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
extern float gRectColour[4];       // r, g, b, a in 0..1
extern uint8_t gRectColourIndex;   // the rectangle's palette index in the software modes

void InitScreenBitmapList();
// Not listed: texture by name (no warning), scale 1.0, white, alpha 255, below the texts.
void InitScreenBitmap(ScreenBitmap* bitmap, const char* textureName, int32_t x, int32_t y, uint16_t priority);
void InitBitmapDefaults(ScreenBitmap* bitmap);
ScreenBitmap* CreateScreenBitmap(ScreenBitmap* bitmap, const char* textureName, int32_t x, int32_t y,
                                 uint16_t priority, int32_t unused);
// Lists a bitmap behind every bitmap of its own or higher priority; once only.
ScreenBitmap* InsertScreenBitmap(ScreenBitmap* bitmap);
void RemoveScreenBitmap(ScreenBitmap* bitmap);
// One frame step of a bitmap's frame set.
void StepBitmapFrame(ScreenBitmap* bitmap);
// Every listed bitmap with a frame set steps (the game tick, unless paused).
void StepScreenBitmapFrames();
struct RenderSnapshot;
// Game thread: the listed bitmaps into the stage.
void PublishScreenBitmaps(RenderSnapshot* stage);

// Render thread.
void DrawBitmapsBelowText();
void DrawBitmapsAboveText();
void DrawBitmapRecord(const BitmapDraw* record);
// A live bitmap (the HUD's), its frame set stepped first while the frames run (neither paused
// nor asking whether to quit; its caller knows).
void DrawScreenBitmap(ScreenBitmap* bitmap, bool framesRun);
void SetRectColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void DrawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The quad A B C D of a screen rectangle (pixels), z 0.2 and rhw 1 unless the caller changes
// them, cut to the clip bounds with its texture coordinates. False when wholly outside.
bool ClipScreenQuad(D3DTLVERTEX v[4], float left, float top, float width, float height, uint32_t colour);
extern const uint16_t kQuadIndices2D[6];
// One 2D quad in its own scene, the depth test off.
void SubmitQuad2D(const D3DTLVERTEX v[4], uint32_t texture);
