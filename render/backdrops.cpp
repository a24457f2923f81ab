// Backdrops: the list (game thread), its copy into the stage, and the scroll and drawing of
// the snapshot's copies (render thread).
#include "render/backdrops.h"

#include <cmath>

#include "core/config.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/snapshot.h"
#include "render/bitmaps.h"
#include "render/display.h"
#include "render/texbank.h"

// Carries backdrops from the game's list to the screen in three steps. PublishBackdrops copies the
// sorted list into the stage and turns parent pointers into indices; ScrollBackdrops then works
// out visibility and offsets on the snapshot's copies, and DrawBackdrops draws them in list order.
// In game, scrolling must come before drawing, because the strips are placed by the offsets it
// writes. The render steps read the copies, never the list.
BackdropList gBackdrops;  // empty until its init links the head to itself

void InitBackdropList() {
    gBackdrops.head.next = gBackdrops.head.prev = &gBackdrops.head;
    gBackdrops.count = 0;
}

// Null or an already linked backdrop is ignored, so a new one must come with a null next.
void AddBackdrop(Backdrop* b) {
    if (!b || b->next) return;
    if (!gBackdrops.head.next) InitBackdropList();
    Backdrop* head = &gBackdrops.head;
    // Keeps the keys in falling order. With keys 30, 20, 10, a new 20 goes behind the existing 20
    // if their textures differ, but in front of it if they are the same.
    Backdrop* at = head->next;
    while (at != head && at->key >= b->key && !(at->texture == b->texture && at->key == b->key)) at = at->next;
    b->next = at;
    // at->prev has to be read here, before the last link overwrites it.
    b->prev = at->prev;
    at->prev->next = b;
    at->prev = b;
    b->visible = 1;
    gBackdrops.count++;
}

void PublishBackdrops(RenderSnapshot* stage) {
    Backdrop* head = &gBackdrops.head;
    for (Backdrop* b = head->next; b && b != head; b = b->next) {
        BackdropDraw* d = StageBackdrop(stage);
        if (!d) continue;
        // The pointer alone is carried over, so the texture must live as long as the copy is in
        // use.
        d->texture = b->texture;
        // Stays -1 until the second pass, because a parent may come later in the list than its
        // child.
        d->parent = -1;
        d->x = b->x;
        d->y = b->y;
        d->key = b->key;
        d->scaleX = b->scaleX;
        d->scaleY = b->scaleY;
        d->visible = b->visible;
        d->repeats = b->repeats;
        d->verticalOffset = b->verticalOffset;
        d->r = b->r;
        d->g = b->g;
        d->b = b->b;
        d->a = b->a;
        d->offsetX = b->offsetX;
        d->offsetY = b->offsetY;
        d->scrollX = b->scrollX;
    }
    // Parents by their place in the copy; one not listed (or not carried) is none.
    const uint32_t count = stage->backdropCount;
    // Pairs the nth listed backdrop with the nth copy, which needs a stage that held no backdrops
    // before this call.
    uint32_t i = 0;
    for (Backdrop* b = head->next; b && b != head && i < count; b = b->next, i++) {
        uint32_t j = 0;
        for (Backdrop* p = head->next; p && p != head; p = p->next, j++)
            if (b->parent == p && j < count) stage->backdrops[i].parent = (int32_t)j;
    }
}

namespace {

// A scale of 0 or below gives no width to wrap or span: such a backdrop is not drawn.
bool Drawable(const BackdropDraw* b) {
    return b->texture && b->scaleX > 0 && b->scaleY > 0 && b->texture->width > 0;
}

}  // namespace

// Handles three cases: a repeating panorama turned by the camera's heading, a lone backdrop at the
// origin, and a child placed from its parent. A child reads its parent's scrollX and offsetY as
// they stand, so the parent must come earlier in the list to supply this pass's values.
void ScrollBackdrops() {
    RenderSnapshot& R = gRenderSnapshot;
    if (!R.inGame) return;
    for (uint32_t i = 0; i < R.backdropCount; i++) {
        BackdropDraw* b = &R.backdrops[i];
        if (!Drawable(b)) {
            b->visible = 0;
            continue;
        }
        const int32_t tw = b->texture->width, th = b->texture->height;
        if (b->repeats > 0) {
            // Scales are fixed point with 1024 as 1: a 256 wide texture at scale 2048 gives W =
            // 512.
            const int32_t W = (tw * b->scaleX) >> 10, H = (b->scaleY * 64) >> 10;
            if (W <= 0) {
                b->visible = 0;
                continue;
            }
            Vec3 dir = {R.lookAt.x - R.camera.position.x, R.lookAt.y - R.camera.position.y,
                        R.lookAt.z - R.camera.position.z};
            VecNormalize(&dir);
            float heading = atan2f(dir.z, dir.x);
            // A full turn scrolls by repeats widths. With 4 repeats of 512, a heading of a quarter
            // turn gives -512; scrollX becomes 1536, and the wrap below brings s to 512, so
            // offsetX is 0.
            float s = -((float)b->repeats * (float)W * heading) / 6.283185308f;
            if (!std::isfinite(s)) s = 0.0f;  // eye on the look-at point: no heading
            b->scrollX = (int32_t)((float)(b->repeats * W) + s);
            // Into W .. 2W in one step each way rather than a loop per width.
            if ((float)W > s) s += (float)W * std::ceil(((float)W - s) / (float)W);
            if (2.0f * (float)W < s) s -= (float)W * std::ceil((s - 2.0f * (float)W) / (float)W);
            Vec3 ahead = {0, 0, 500}, turned;
            VecRotateY(&turned, &ahead, R.camera.angles.x);
            float y = ((float)b->verticalOffset + turned.x) / 3.0f + 250.0f;
            // Keeps offsetY at 0 or less, so the strip never starts below the top of the screen.
            if (y > (float)H) y = (float)H;
            b->visible = 1;
            b->offsetX = (int32_t)(s - (float)W);
            b->offsetY = (int32_t)(y - (float)H);
        } else if (b->parent < 0 || b->parent >= (int32_t)R.backdropCount) {
            b->visible = 1;
            b->offsetX = b->offsetY = 0;
        } else {
            const BackdropDraw* p = &R.backdrops[b->parent];
            // Children sit in units of 4 and move with the parent's unwrapped scroll.
            float s = b->x * 4 + (float)p->scrollX;
            int32_t ptw = p->texture ? p->texture->width : 0;
            int32_t PW = ((ptw * p->scaleX) >> 9) * p->repeats;
            if (s > (float)PW) s -= 2.0f * (float)PW;
            // The shift by 9 doubles the scaled width, and the result is used to either side of s:
            // a 64 wide texture at scale 1024 spans s - 128 to s + 128 and is dropped once that
            // lies outside 0 to 1280.
            int32_t W2 = (tw * b->scaleX) >> 9;
            if (s - (float)W2 > 1280 || s + (float)W2 < 0) {
                b->visible = 0;
                continue;
            }
            int32_t H2 = (th * b->scaleY) >> 9;
            float y = b->y * 4 + (float)p->offsetY;
            if (y - (float)H2 > 960 || y + (float)H2 < 0) {
                b->visible = 0;
                continue;
            }
            b->visible = 1;
            b->offsetX = (int32_t)(s - (float)W2);
            b->offsetY = (int32_t)(y - (float)H2);
        }
    }
}

void DrawBackdrops() {
    RenderSnapshot& R = gRenderSnapshot;
    for (uint32_t i = 0; i < R.backdropCount; i++) {
        const BackdropDraw* b = &R.backdrops[i];
        // Out of game ScrollBackdrops returns early and visible is as published, so the texture
        // needs its own test.
        if (!b->visible || !b->texture) continue;
        SetBackdropTexture(b->texture->palette);
        if (R.gameState != 4 && R.gameState != 2 && R.gameState != 15)
            DrawBackdrop();
        else if (Drawable(b))
            DrawBackdropStrip(b);
    }
}

void DrawBackdropStrip(const BackdropDraw* b) {
    if (!b || !Drawable(b)) return;
    const int32_t W = (b->texture->width * b->scaleX) >> 10, H = (b->scaleY * 64) >> 10;
    // Stops before the divisions by W and H, and skips a strip that lies wholly above the screen.
    if (W <= 0 || H <= 0 || b->offsetY <= -H) return;
    const float sw = (float)gScreenWidth, sh = (float)gScreenHeight;
    float u0 = (float)(W - b->offsetX) / sw;
    // Texture coordinates run past 1 so that the picture repeats each W pixels: a 640 wide screen
    // with W = 512 spans 1.25.
    float u1 = u0 + sw / (float)W;
    // H pixels cover the top quarter of the texture. With H = 256 and offsetY = -64, the hidden 64
    // rows give 64 / 1024 = 0.0625.
    float vTop = (float)-b->offsetY / (4.0f * (float)H);
    if (vTop > 0.25f) vTop = 0.25f;
    float top = b->offsetY > 0 ? (float)b->offsetY : 0.0f;
    float bottom = (float)(b->offsetY + H) < sh ? (float)(b->offsetY + H) : sh;
    uint32_t colour = (uint32_t)b->a << 24 | (uint32_t)b->r << 16 | (uint32_t)b->g << 8 | b->b;
    D3DTLVERTEX v[4] = {{0, top, 1.0f, 1.0f, colour, 0xFF000000u, u0, vTop},
                        {sw, top, 1.0f, 1.0f, colour, 0xFF000000u, u1, vTop},
                        {sw, bottom, 1.0f, 1.0f, colour, 0xFF000000u, u1, 0.25f},
                        {0, bottom, 1.0f, 1.0f, colour, 0xFF000000u, u0, 0.25f}};
    // A scene that did not begin must not be ended, so this leaves before any state is changed.
    if (!gD3DDevice || D3DBeginScene(gD3DDevice) != DD_OK) return;
    SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, b->texture->palette);
    SetRenderState(D3DRENDERSTATE_TEXTUREADDRESSV, D3DTADDRESS_CLAMP);
    SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, kQuadIndices2D, 6,
                         D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
    // Depth testing, depth writing and wrapping are switched back on for whatever is drawn next.
    SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    SetRenderState(D3DRENDERSTATE_TEXTUREADDRESSV, D3DTADDRESS_WRAP);
    D3DEndScene(gD3DDevice);
}
