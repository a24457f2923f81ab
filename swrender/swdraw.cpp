// The software frame and depth buffers, the values handed between the drawing routines, and the
// triangle entry that places each triangle in the view and picks its filler. Runs on the render thread.
#include "swrender/swdraw.h"

#include <cmath>

#include "core/gamestate.h"
#include "core/log.h"
#include "core/timers.h"
#include "swrender/swframe.h"

uint8_t gSwFrameBuffer[kSwWidth * kSwHeight];
float gSwDepthBuffer[kSwWidth * kSwHeight];
uint8_t gSwLookupTables[kSwLookupBytes];
double gSwDisplayScale = 0.4875;

uint8_t gSwRasterFlags = 0;
uint8_t gSwMeshDraw = 0;
uint8_t gDrawingHandOrBall = 0;
SwTexture gSwTexture = {nullptr, 0, 0};

uint8_t* gSwDest = gSwFrameBuffer;
int32_t gSwDestPitch = kSwWidth;
const uint8_t* gSwTexels = nullptr;
D3DTLVERTEX* gSwTriVerts = nullptr;

int32_t SwRoundFixed(double v) {
    // Beyond 64 bits (or not a number) the low word is 0, as a wrapped conversion would leave it.
    if (!(std::fabs(v) < 9.2e18)) return 0;
    return int32_t(uint32_t(uint64_t(int64_t(std::nearbyint(v)))));
}

int32_t SwTruncLinear(double s, int64_t a, int64_t b, int64_t d) {
    if (!(s > 0.0 && s <= 4.0) || d <= 0) return int32_t(std::trunc((double(a) + double(b) * s) / double(d)));
    // s = m x 2^-k exactly, so (a + b s) / d = (a 2^k + b m) / (d 2^k), a whole-number quotient.
    int e = 0;
    double frac = std::frexp(s, &e);
    int64_t m = int64_t(std::ldexp(frac, 53));
    int k = 53 - e;
    __int128 num = (__int128(a) << k) + __int128(b) * m;
    __int128 den = __int128(d) << k;
    return int32_t(num / den);
}

namespace {

using Filler = void (*)();

Filler ChooseFiller(bool full) {
    const bool stipple = gSwRasterFlags & kSwRasterStipple, key = gSwRasterFlags & kSwRasterKey;
    if (stipple && key) return full ? SwTriStippleKey : SwTriStippleKeyHalf;
    if (stipple) return full ? SwTriStipple : SwTriStippleHalf;
    if (key) return full ? SwTriKey : SwTriKeyHalf;
    if (gSwQuality.load(std::memory_order_relaxed) && !gDrawingHandOrBall) return full ? SwTriB : SwTriBHalf;
    return full ? SwTriA : SwTriAHalf;
}

// The placed corner must lie where every filler's spans stay inside both buffers (the fillers
// drop columns past the row's end).
bool PlacedInside(const D3DTLVERTEX& v) {
    return v.sx >= 0.0f && v.sx < 639.0f && v.sy >= 0.0f && v.sy < 479.0f && v.rhw > 0.0f &&
           std::isfinite(v.tu) && std::isfinite(v.tv);
}

}  // namespace

void SwPlaceVertex(const D3DTLVERTEX& v, double s, D3DTLVERTEX* p) {
    const float a = float(320.0 * s), b = float(240.0 * s);
    const bool full = s > 0.5;
    if (full) {
        p->sx = float(double(v.sx) * s + (320.0 - double(a)) - 1.0);
    } else {
        p->sx = float(double(v.sx) * s + (160.0 - double(a)) - 1.0);
        // The half-size view's right half sits two columns further left.
        if (p->sx > 160.0f) p->sx = p->sx - 2.0f;
    }
    p->sy = float(double(v.sy) * s + ((full ? 240.0 : 120.0) - double(b)));
    p->sz = p->rhw = v.rhw;
    p->color = p->specular = 0;
    p->tu = float((double(v.tu) + 1.0) * double(v.rhw));
    p->tv = float((double(v.tv) + 1.0) * double(v.rhw));
}

void SwDrawIndexedTriangles(uint32_t, uint32_t, const D3DTLVERTEX* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, uint32_t) {
    if (vertexCount < 3 || indexCount == 0 || !gSwTexture.texels || !gSwMeshDraw || gSwTexture.width != 64)
        return;
    // The fillers read every texture as 64 x 64.
    if (gSwTexture.height < 64) return;
    for (uint32_t i = 0; i < indexCount; i++)
        if (indices[i] >= vertexCount) {
            DebugPrintf("Triangle index %u beyond the %u vertices - nothing drawn", indices[i], vertexCount);
            return;
        }
    gSwTexels = gSwTexture.texels;
    DDSurfaceDesc desc{};
    LockSoftwareBuffer(nullptr, &desc, 0, nullptr);
    gSwDest = static_cast<uint8_t*>(desc.surface);
    gSwDestPitch = desc.pitch;
    const double s = gSwDisplayScale;
    const bool full = s > 0.5;
    const Filler fill = ChooseFiller(full);
    D3DTLVERTEX placed[3];
    static bool sReported = false;
    for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
        bool inside = true;
        for (int c = 0; c < 3; c++) {
            SwPlaceVertex(vertices[indices[i + c]], s, &placed[c]);
            inside = inside && PlacedInside(placed[c]);
        }
        // The mesh pipeline clips to the screen; a corner past it would write outside the buffers.
        if (!inside) {
            if (!sReported) DebugPrintf("Software triangle outside the screen - not drawn");
            sReported = true;
            continue;
        }
        gSwTriVerts = placed;
        fill();
    }
}
