// Screen bitmaps: the list (game thread), its copy into the stage, and their drawing from the
// snapshot (render thread); the HUD's rectangle.
#include "render/bitmaps.h"

#include <cstring>

#include "core/config.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/namehash.h"
#include "core/snapshot.h"
#include "render/display.h"
#include "render/sprites.h"
#include "render/texbank.h"

// Keeps a circular, priority-ordered list of 2D pictures and turns it into pixels once a frame.
// The game thread links bitmaps, steps their frame sets and copies the list in order into the
// stage; the render thread walks those copies and sends each to a clipped textured quad or, in the
// software modes, to a scaled copy into the locked back buffer. The list head is a sentinel and a
// null next marks an unlisted bitmap, which insertion and removal both rely on. Rectangles skip
// the list but share the quad submission.
ScreenBitmapList gScreenBitmaps;  // empty until its init links the head to itself
float gRectColour[4] = {0, 0, 0, 0};
uint8_t gRectColourIndex = 0;

// Triangles C B A and A D C of a quad whose corners run clockwise from the top left. Both wind
// counterclockwise on screen, so they survive the D3DCULL_CW state set in InitRenderStates.
const uint16_t kQuadIndices2D[6] = {2, 1, 0, 0, 3, 2};

// The head becomes its own neighbour, so insertion and removal need no case for an empty list.
// Bitmaps still linked at this point keep their old links and would then count as listed.
void InitScreenBitmapList() {
    gScreenBitmaps.head.next = gScreenBitmaps.head.prev = &gScreenBitmaps.head;
    gScreenBitmaps.count = 0;
}

void InitBitmapDefaults(ScreenBitmap* bitmap) {
    bitmap->r = bitmap->g = bitmap->b = 255;
    bitmap->a = 127;
    bitmap->layer = 1;
}

// Leaves next, prev and frame as they are. The memory must come with a null next, or
// InsertScreenBitmap takes the bitmap for one already listed and does nothing.
void InitScreenBitmap(ScreenBitmap* bitmap, const char* textureName, int32_t x, int32_t y, uint16_t priority) {
    if (!bitmap) return;
    bitmap->texture = nullptr;
    if (textureName) FindTexture(&bitmap->texture, NameHash(textureName), 0);
    bitmap->frameSet = nullptr;
    bitmap->scaleX = bitmap->scaleY = 1024;
    bitmap->x = (float)x;
    bitmap->y = (float)y;
    bitmap->priority = priority;
    InitBitmapDefaults(bitmap);
    // Has to follow InitBitmapDefaults, which has just stored 127.
    bitmap->a = 255;
}

// Returns the pointer it was given, null included. A bitmap that is already listed gets the new
// contents but keeps its place, even when its priority changes.
ScreenBitmap* CreateScreenBitmap(ScreenBitmap* bitmap, const char* textureName, int32_t x, int32_t y,
                                 uint16_t priority, int32_t) {
    InitScreenBitmap(bitmap, textureName, x, y, priority);
    return InsertScreenBitmap(bitmap);
}

// Walks from the highest priority and stops at the first lower one, so equals keep their order of
// arrival: a new 3 in the list 5, 3, 1 lands between 3 and 1. Later entries are drawn later and so
// lie on top.
ScreenBitmap* InsertScreenBitmap(ScreenBitmap* bitmap) {
    if (!bitmap || bitmap->next) return bitmap;
    if (!gScreenBitmaps.head.next) InitScreenBitmapList();
    ScreenBitmap* head = &gScreenBitmaps.head;
    ScreenBitmap* at = head->next;
    while (at != head) {
        if (!at) {
            // A broken list: the bitmap stays unlisted rather than follow the null.
            DebugPrintf("oo la la\n");
            return bitmap;
        }
        // Signed on both sides: 0xFFFF counts as -1 and sorts after 0.
        if ((int16_t)at->priority < (int16_t)bitmap->priority) break;
        at = at->next;
    }
    // Links in front of `at`. When the walk ran to the end, `at` is the head and the same four
    // assignments append at the tail.
    bitmap->next = at;
    bitmap->prev = at->prev;
    at->prev->next = bitmap;
    at->prev = bitmap;
    gScreenBitmaps.count++;
    return bitmap;
}

// Clearing both links makes the bitmap insertable again and turns a second removal into a no-op.
void RemoveScreenBitmap(ScreenBitmap* bitmap) {
    if (!bitmap || !bitmap->next) return;
    bitmap->prev->next = bitmap->next;
    bitmap->next->prev = bitmap->prev;
    bitmap->next = bitmap->prev = nullptr;
    if (gScreenBitmaps.count) gScreenBitmaps.count--;
}

// Shows the current frame, then advances, so `frame` holds the index of the next picture. With 3
// frames and frame 2, frames[2] is shown and frame wraps to 0.
void StepBitmapFrame(ScreenBitmap* bitmap) {
    TextureSet* set = bitmap->frameSet;
    if (!set || !set->frames || set->count == 0) return;
    // An index left over from a longer set, or never set up, restarts at 0 instead of reading past
    // the array.
    if (bitmap->frame < 0 || bitmap->frame >= set->count) bitmap->frame = 0;
    bitmap->texture = set->frames[bitmap->frame];
    bitmap->frame++;
    if (bitmap->frame >= set->count) bitmap->frame = 0;
}

void StepScreenBitmapFrames() {
    ScreenBitmap* head = &gScreenBitmaps.head;
    if (!head->next) return;
    for (ScreenBitmap* b = head->next; b && b != head; b = b->next) StepBitmapFrame(b);
}

// Copies in list order, which is the order DrawPass later draws in. The texture goes over as a
// pointer, so its record must stay alive while the snapshot is in use.
void PublishScreenBitmaps(RenderSnapshot* stage) {
    ScreenBitmap* head = &gScreenBitmaps.head;
    for (ScreenBitmap* s = head->next; s && s != head; s = s->next) {
        BitmapDraw* d = StageBitmap(stage);
        if (!d) continue;
        d->texture = s->texture;
        d->x = s->x;
        d->y = s->y;
        d->priority = s->priority;
        d->frame = (uint16_t)s->frame;
        d->scaleX = s->scaleX;
        d->scaleY = s->scaleY;
        d->r = s->r;
        d->g = s->g;
        d->b = s->b;
        d->a = s->a;
        d->layer = s->layer;
    }
}

bool ClipScreenQuad(D3DTLVERTEX v[4], float left, float top, float width, float height, uint32_t colour) {
    const float right = left + width, bottom = top + height;
    // Rejects a quad when both opposite edges lie beyond the same bound; one that merely touches
    // it goes on. A zero width or height never reaches the divisions in `cut`, since both edges
    // would then be beyond the bound together.
    if (left < gClipLeft && right < gClipLeft) return false;
    if (right > gClipRight && left > gClipRight) return false;
    if (top < gClipTop && bottom < gClipTop) return false;
    if (bottom > gClipBottom && top > gClipBottom) return false;
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    // The specular alpha is Direct3D's fog factor; 255 leaves the quad unfogged.
    for (int i = 0; i < 4; i++) v[i] = {xs[i], ys[i], 0.2f, 1.0f, colour, 0xFF000000u, us[i], vs[i]};
    D3DTLVERTEX &A = v[0], &B = v[1], &C = v[2], &D = v[3];
    // An edge that lies e outside its clip line: the two coordinates of its corners move e of
    // the full size toward the opposite corners'.
    auto cut = [](float* a, float oppositeA, float* b, float oppositeB, float e, float full) {
        *a = (*a * (full - e) + oppositeA * e) / full;
        *b = (*b * (full - e) + oppositeB * e) / full;
    };
    // With the clip top at 0, top -20 and height 80, e is 20: the upper corners move to y 0 and
    // their tv becomes (0 * 60 + 1 * 20) / 80 = 0.25.
    if (top < gClipTop) {
        cut(&A.tv, D.tv, &B.tv, C.tv, gClipTop - top, height);
        A.sy = B.sy = gClipTop;
    }
    if (bottom > gClipBottom) {
        cut(&D.tv, A.tv, &C.tv, B.tv, bottom - gClipBottom, height);
        D.sy = C.sy = gClipBottom;
    }
    if (left < gClipLeft) {
        cut(&A.tu, B.tu, &D.tu, C.tu, gClipLeft - left, width);
        A.sx = D.sx = gClipLeft;
    }
    if (right > gClipRight) {
        cut(&B.tu, A.tu, &C.tu, D.tu, right - gClipRight, width);
        B.sx = C.sx = gClipRight;
    }
    return true;
}

namespace {

// The one routine behind both record shapes.
struct Placed {
    TextureRecord* texture;
    float x, y;
    int32_t scaleX, scaleY;
    uint8_t r, g, b, a;
};

}  // namespace

// Opens its own scene, so it must not be called inside another one. Depth test and depth writes
// are switched back on for the 3D drawing that follows; the texture handle stays set.
void SubmitQuad2D(const D3DTLVERTEX v[4], uint32_t texture) {
    if (gD3DDevice && D3DBeginScene(gD3DDevice) != DD_OK) return;
    SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, texture);
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, kQuadIndices2D, 6, D3DDP_DONOTUPDATEEXTENTS);
    SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    if (gD3DDevice) D3DEndScene(gD3DDevice);
}

namespace {

// Position is the centre in design units, and everything doubles into pixels. A 64-wide texture at
// scale 512 has w 32; at x 160 it starts at 2 * (160 - 16) = 288 and is 64 pixels wide, centred on
// 320.
void DrawQuad2D(const Placed& p) {
    float w = (float)p.texture->width * (float)p.scaleX / 1024.0f;
    float h = (float)p.texture->height * (float)p.scaleY / 1024.0f;
    D3DTLVERTEX v[4];
    uint32_t colour = (uint32_t)p.a << 24 | (uint32_t)p.r << 16 | (uint32_t)p.g << 8 | p.b;
    if (ClipScreenQuad(v, 2 * (p.x - w / 2), 2 * (p.y - h / 2), 2 * w, 2 * h, colour))
        SubmitQuad2D(v, p.texture->palette);
}

// Nearest-texel scaling into the 8-bit back buffer. The source and destination sizes are trimmed
// together at the clip bounds, then integer accumulators step through both. Tint and partial alpha
// have no effect here.
void CopyBitmap8(const Placed& p) {
    const TextureNode* node = TextureNodeOfHandle(p.texture->palette);
    if (!node || !node->texels || !gBackBuffer) return;
    const int32_t srcW = (int32_t)node->width2, srcH = (int32_t)node->height;
    float w = (float)p.texture->width * (float)p.scaleX / 1024.0f;
    float h = (float)p.texture->height * (float)p.scaleY / 1024.0f;
    int32_t dx = (int32_t)(2 * (p.x - w / 2)), dy = (int32_t)(2 * (p.y - h / 2));
    int32_t dw = 2 * (int32_t)w, dh = 2 * (int32_t)h;
    int32_t sx = srcW - 1, sy = srcH - 1;
    const int32_t cl = (int32_t)gClipLeft, cr = (int32_t)gClipRight, ct = (int32_t)gClipTop,
                  cb = (int32_t)gClipBottom;
    if (dx > cr || dy > cb || dx + dw - 1 < cl || dy + dh - 1 < ct) return;
    if (dw <= 0 || dh <= 0 || sx <= 0 || sy <= 0) return;
    const uint8_t* src = static_cast<const uint8_t*>(node->texels);
    if (dy < ct) {
        // Turns the hidden destination rows into source rows to skip: sy 63, dh 128 and e 32 give
        // 15.75, cut to 15.
        int32_t e = ct - dy, k = (int32_t)((float)sy / (float)dh * (float)e);
        src += (size_t)k * srcW;
        dh -= e, sy -= k, dy += e;
    }
    int32_t rows = dh;
    // The bottom cut lowers just the row count; dh and sy keep their ratio, so the vertical scale
    // stays the same.
    if (dy + dh > cb) rows -= dy + dh - cb;
    if (dx < cl) {
        int32_t e = cl - dx, k = (int32_t)((float)sx / (float)dw * (float)e);
        src += k;
        dw -= e, sx -= k, dx += e;
    }
    if (dx + dw > cr) {
        int32_t e = dx + dw - cr, k = (int32_t)((float)sx / (float)dw * (float)e);
        dw -= e, sx -= k;
    }
    rows -= 1;
    if (sx <= 0 || sy <= 0 || dw <= 0 || dh <= 0 || rows <= 0) return;
    DDSurfaceDesc lock{};
    if (DDLock(gBackBuffer, nullptr, &lock, DDLOCK_WAIT | DDLOCK_NOSYSLOCK) != DD_OK) return;
    uint8_t* surface = static_cast<uint8_t*>(lock.surface);
    const int32_t pitch = lock.pitch, surfW = (int32_t)lock.width, surfH = (int32_t)lock.height;
    auto put = [&](int32_t row, int32_t col, uint8_t texel) {
        // Texel 0xFF is transparent. The surface test comes on top of the clip bounds, which need
        // not match the locked size.
        if (texel == 0xFF || row < 0 || row >= surfH || col < 0 || col >= surfW) return;
        surface[(size_t)row * pitch + col] = texel;
    };
    // One source row into destination row `row`.
    auto copyRow = [&](const uint8_t* s, int32_t row) {
        int32_t acc = dw / 2, col = dx;
        // Enlarging repeats texels: sx 2 and dw 4 start acc at 2 and give texels 0, 0, 1, 1.
        if (sx < dw) {
            for (int32_t i = 0; i < dw; i++) {
                put(row, dx + i, *s);
                acc += sx;
                if (acc > dw) acc -= dw, s++;
            }
        } else {
            // Shrinking writes several texels to one column and the last opaque one stays: sx 4
            // and dw 2 leave texels 1 and 3.
            for (int32_t i = 0; i < sx; i++) {
                put(row, col, s[i]);
                acc += dw;
                if (acc > sx) acc -= sx, col++;
            }
        }
    };
    const uint8_t* srcEnd = static_cast<const uint8_t*>(node->texels) + (size_t)srcW * srcH;
    if (sy < dh) {
        int32_t acc = dh / 2;
        for (int32_t r = 0; r < rows; r++) {
            // Stops before a row that would read past the end of the texels.
            if (src + sx > srcEnd) break;
            copyRow(src, dy + r);
            acc += sy;
            if (acc > dh) acc -= dh, src += srcW;
        }
    } else {
        int32_t acc = sy / 2, row = 0;
        for (int32_t r = 0; r < sy && row < rows; r++) {
            if (src + sx > srcEnd) break;
            copyRow(src, dy + row);
            acc += dh;
            if (acc > sy) acc -= sy, row++;
            src += srcW;
        }
    }
    DDUnlock(gBackBuffer);
}

void DrawPlaced(const Placed& p) {
    if (!p.texture || p.a == 0) return;
    if (gRenderMode == 0)
        DrawQuad2D(p);
    else
        CopyBitmap8(p);
}

void DrawPass(bool below) {
    for (uint32_t i = 0; i < gRenderSnapshot.bitmapCount; i++) {
        const BitmapDraw* d = &gRenderSnapshot.bitmaps[i];
        if ((d->layer != 0) == below) DrawBitmapRecord(d);
    }
}

}  // namespace

void DrawBitmapRecord(const BitmapDraw* d) {
    if (!d) return;
    DrawPlaced({d->texture, d->x, d->y, d->scaleX, d->scaleY, d->r, d->g, d->b, d->a});
}

// A bitmap at alpha 0 does not step, so its animation resumes where it stopped once it shows
// again.
void DrawScreenBitmap(ScreenBitmap* b, bool framesRun) {
    if (!b) return;
    if (b->a != 0 && framesRun) StepBitmapFrame(b);
    DrawPlaced({b->texture, b->x, b->y, b->scaleX, b->scaleY, b->r, b->g, b->b, b->a});
}

void DrawBitmapsBelowText() {
    // The snapshot's count stands for the game-side list's: drawing reads no live list.
    if (gRenderSnapshot.bitmapCount) DrawPass(true);
}

void DrawBitmapsAboveText() { DrawPass(false); }

// Affects the 3D device alone; the software modes fill with gRectColourIndex, which is set
// separately.
void SetRectColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    gRectColour[0] = r / 255.0f;
    gRectColour[1] = g / 255.0f;
    gRectColour[2] = b / 255.0f;
    gRectColour[3] = a / 255.0f;
}

// Takes design units and doubles them. An x outside 0 to 320 drops the whole rectangle instead of
// trimming it. In the software modes both end coordinates are included, so x 10 to 20 fills
// columns 20 to 40.
void DrawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t px0 = 2 * x0, px1 = 2 * x1, py0 = 2 * y0, py1 = 2 * y1;
    if (px0 < 0 || px0 > 640 || px1 < 0 || px1 > 640) return;
    if (gRenderMode != 0) {
        if (!gBackBuffer) return;
        DDSurfaceDesc lock{};
        if (DDLock(gBackBuffer, nullptr, &lock, DDLOCK_WAIT | DDLOCK_NOSYSLOCK) != DD_OK) return;
        auto* surface = static_cast<uint8_t*>(lock.surface);
        // Rows off the surface are not written, whatever y the caller gave.
        for (int32_t y = py0; y <= py1; y++) {
            if (y < 0 || y >= (int32_t)lock.height) continue;
            for (int32_t x = px0; x <= px1 && x < (int32_t)lock.width; x++)
                surface[(size_t)y * lock.pitch + x] = gRectColourIndex;
        }
        DDUnlock(gBackBuffer);
        return;
    }
    uint32_t colour = (uint32_t)(gRectColour[3] * 255) << 24 | (uint32_t)(gRectColour[0] * 255) << 16 |
                      (uint32_t)(gRectColour[1] * 255) << 8 | (uint32_t)(gRectColour[2] * 255);
    const float xs[4] = {(float)px0, (float)px1, (float)px1, (float)px0};
    const float ys[4] = {(float)py0, (float)py0, (float)py1, (float)py1};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    D3DTLVERTEX v[4];
    for (int i = 0; i < 4; i++) v[i] = {xs[i], ys[i], 0.2f, 1.0f, colour, 0xFF000000u, us[i], vs[i]};
    // Texture 0 means no texture, leaving the plain vertex colour.
    if (gD3DDevice) SubmitQuad2D(v, 0);
}
