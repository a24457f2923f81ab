// The software modes' 8-bit rasteriser: buffers, triangle entry, fillers, image blitters and the
// values handed between them. Runs on the render thread (or the game thread while drawing is stopped).
#pragma once
#include <cstdint>

#include "platform/d3d.h"

constexpr int kSwWidth = 640, kSwHeight = 480;
constexpr uint32_t kSwLookupBytes = 262144;
constexpr uint8_t kSwKeyTexel = 0xFF;  // the see-through palette index

extern uint8_t gSwFrameBuffer[kSwWidth * kSwHeight];  // palette indices, rows of 640
// 1/w of the nearest thing drawn, 0.0 empty; rows of 640 floats at full size, 320 at half size.
extern float gSwDepthBuffer[kSwWidth * kSwHeight];
extern uint8_t gSwLookupTables[kSwLookupBytes];  // four tables; the second smooths the picture

// The scale of the 3D view on the screen as the last frame end set it, on the thread that drew it:
// full size above 0.5, half size (320 x 240, doubled when presented) at 0.5 or less.
extern double gSwDisplayScale;
inline bool SwFullSize() { return gSwDisplayScale > 0.5; }

// Set by the drawing code before it submits triangles or images.
constexpr uint8_t kSwRasterKey = 1, kSwRasterStipple = 2;
extern uint8_t gSwRasterFlags;      // bit 0 texel 255 see-through, bit 1 translucent (stippled)
extern uint8_t gSwMeshDraw;         // a mesh, 3D quad or shadow quad is submitting its triangles
extern uint8_t gDrawingHandOrBall;  // the object being drawn is the hand or the ball
// The current texture's converted texels (rows of width bytes); null texels: no texture.
struct SwTexture {
    const uint8_t* texels;
    uint32_t width, height;
};
extern SwTexture gSwTexture;

// The values one drawing routine hands the next.
extern uint8_t* gSwDest;
extern int32_t gSwDestPitch;
extern const uint8_t* gSwTexels;
extern D3DTLVERTEX* gSwTriVerts;  // the three placed corners of the triangle being filled

// The image blitters' values: the placed corner after the left and top cuts, the size before
// any cut, the image's side, its one depth and the four cuts.
extern int32_t gSwImageX, gSwImageY, gSwImageW, gSwImageH;
extern uint32_t gSwImageSize;
extern float gSwImageDepth;
extern int32_t gSwClipLeft, gSwClipRight, gSwClipTop, gSwClipBottom;

void SwDrawIndexedTriangles(uint32_t primitive, uint32_t vertexType, const D3DTLVERTEX* vertices,
                            uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                            uint32_t flags);
// One corner placed into the frame buffer at the scale: position in the view, rhw in sz and rhw,
// (tu + 1) x rhw and (tv + 1) x rhw.
void SwPlaceVertex(const D3DTLVERTEX& in, double scale, D3DTLVERTEX* out);
// A square image of size x size texels, placed on the 640 x 480 screen at (x, y) with size
// (w, h) and scaled into the view, with one depth for all of it.
void SwDrawImage(const uint8_t* pixels, uint32_t size, int16_t x, int16_t y, int16_t w, int16_t h,
                 float depth);

// The fillers, full and half size: each fills gSwTriVerts.
void SwTriA();
void SwTriAHalf();
void SwTriB();
void SwTriBHalf();
void SwTriKey();
void SwTriKeyHalf();
void SwTriStipple();
void SwTriStippleHalf();
void SwTriStippleKey();
void SwTriStippleKeyHalf();

// trunc((a + b x s) / d), evaluated exactly on the double s (0 < s <= 4).
int32_t SwTruncLinear(double s, int64_t a, int64_t b, int64_t d);
// The nearest integer, halves to even, of a value that may not fit 32 bits: wrapped to 32 bits.
int32_t SwRoundFixed(double v);
