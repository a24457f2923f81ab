// The rasteriser behind the device's calls: texels, sampling, blending, the z test and the edge walk.
// Runs on the render thread (and on the game thread while none runs).
#include "platform/d3d.h"

#include <cmath>
#include <cstring>

#include "platform/plat_log.h"

uint64_t gD3DPixelsDrawn = 0;

namespace {

constexpr uint32_t kMaxTextures = 16384;
DDSurface* gTextureSlots[kMaxTextures];  // handle h names slot h - 1
constexpr float kMaxCoord = 1048576.0f;   // screen positions beyond this are refused

// Exact round(x / 255) for x in 0 .. 255 * 255 * 2.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

struct Texel {
    uint32_t a, r, g, b;
};

inline Texel Expand(DDFormat f, uint32_t p) {
    Texel t;
    switch (f) {
        case kFmt565:
            t.a = 255, t.r = p >> 11, t.g = (p >> 5) & 63, t.b = p & 31;
            t.r = t.r << 3 | t.r >> 2, t.g = t.g << 2 | t.g >> 4, t.b = t.b << 3 | t.b >> 2;
            break;
        case kFmt4444:
            t.a = (p >> 12) * 17, t.r = ((p >> 8) & 15) * 17, t.g = ((p >> 4) & 15) * 17,
            t.b = (p & 15) * 17;
            break;
        default:  // 555 and 1555
            t.a = (f == kFmt1555 && !(p & 0x8000)) ? 0 : 255;
            t.r = (p >> 10) & 31, t.g = (p >> 5) & 31, t.b = p & 31;
            t.r = t.r << 3 | t.r >> 2, t.g = t.g << 3 | t.g >> 2, t.b = t.b << 3 | t.b >> 2;
            break;
    }
    return t;
}

inline uint16_t Pack(DDFormat f, uint32_t r, uint32_t g, uint32_t b) {
    if (f == kFmt565) return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}

inline bool Compare(uint32_t func, uint32_t value, uint32_t ref) {
    switch (func) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return value < ref;
        case D3DCMP_EQUAL: return value == ref;
        case D3DCMP_LESSEQUAL: return value <= ref;
        case D3DCMP_GREATER: return value > ref;
        case D3DCMP_NOTEQUAL: return value != ref;
        case D3DCMP_GREATEREQUAL: return value >= ref;
        default: return true;
    }
}

inline uint32_t BlendFactor(uint32_t mode, uint32_t alpha) {
    switch (mode) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_SRCALPHA: return alpha;
        case D3DBLEND_INVSRCALPHA: return 255 - alpha;
        default: return 255;
    }
}

inline int FloorToInt(float v) {
    if (!(v > -1073741824.0f)) return -1073741824;
    if (!(v < 1073741824.0f)) return 1073741824;
    int i = int(v);
    return float(i) > v ? i - 1 : i;
}

inline int Address(int i, int size, bool clamp) {
    if (clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    if ((size & (size - 1)) == 0) return i & (size - 1);  // the usual power-of-two texture
    int m = i % size;
    return m < 0 ? m + size : m;
}

// Rounded and clamped; NaN (from a sliver triangle's huge gradients) counts as 0.
inline uint32_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint32_t(v + 0.5f);
}

inline uint32_t Weight(float fraction) {
    if (!(fraction > 0.0f)) return 0;
    if (fraction >= 1.0f) return 256;
    return uint32_t(fraction * 256.0f);
}

// Everything a pixel needs from the states, read once per draw.
struct DrawSetup {
    const DDSurface* tex;
    bool clampU, clampV, bilinear, perspective, colorKey, flat;
    uint32_t mapBlend;
    bool zTest, zWrite;
    uint32_t zFunc;
    bool alphaTest;
    uint32_t alphaFunc, alphaRef;
    bool blend;
    uint32_t srcBlend, destBlend;
    bool fog;
    uint32_t fogR, fogG, fogB;
    DDSurface* target;
    DDSurface* zbuf;
    int clipX0, clipY0, clipX1, clipY1;
};

// The attributes interpolated across a triangle, in this order.
enum { kRhw, kU, kV, kZ, kR, kG, kB, kA, kFog, kAttrCount };

inline uint16_t ReadTexel(const DDSurface* t, int x, int y) {
    const uint8_t* p = t->pixels.data() + size_t(y) * size_t(t->pitch) + size_t(x) * 2;
    return uint16_t(p[0] | p[1] << 8);
}

inline bool Keyed(const DDSurface* t, uint32_t raw) {
    return raw >= t->srcKeyLow && raw <= t->srcKeyHigh;
}

// The texel colour at (u, v); false when the colour key removes the pixel.
template <bool kBilinear>
inline bool Sample(const DrawSetup& s, float u, float v, Texel* out) {
    const DDSurface* t = s.tex;
    float fu = u * float(t->width), fv = v * float(t->height);
    bool key = s.colorKey && t->hasSrcKey;
    int nx = Address(FloorToInt(fu), t->width, s.clampU);
    int ny = Address(FloorToInt(fv), t->height, s.clampV);
    uint16_t nearest = ReadTexel(t, nx, ny);
    if (key && Keyed(t, nearest)) return false;
    if (!kBilinear) {
        *out = Expand(t->format, nearest);
        return true;
    }
    float bx = fu - 0.5f, by = fv - 0.5f;
    int x0 = FloorToInt(bx), y0 = FloorToInt(by);
    uint32_t wx = Weight(bx - float(x0)), wy = Weight(by - float(y0));
    int xa = Address(x0, t->width, s.clampU), xb = Address(x0 + 1, t->width, s.clampU);
    int ya = Address(y0, t->height, s.clampV), yb = Address(y0 + 1, t->height, s.clampV);
    uint16_t raw[4] = {ReadTexel(t, xa, ya), ReadTexel(t, xb, ya), ReadTexel(t, xa, yb),
                       ReadTexel(t, xb, yb)};
    uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    uint32_t a = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; i++) {
        // Keyed neighbours take the nearest texel's colour, so no key colour bleeds in.
        Texel e = Expand(t->format, key && Keyed(t, raw[i]) ? nearest : raw[i]);
        a += e.a * w[i], r += e.r * w[i], g += e.g * w[i], b += e.b * w[i];
    }
    *out = {(a + 32768) >> 16, (r + 32768) >> 16, (g + 32768) >> 16, (b + 32768) >> 16};
    return true;
}

template <bool kTex, bool kPersp, bool kBilinear>
void DrawSpan(const DrawSetup& s, int y, int x0, int x1, float* at, const float* dx,
              const uint32_t* flatColour) {
    uint16_t* row = reinterpret_cast<uint16_t*>(s.target->pixels.data() + size_t(y) * s.target->pitch);
    uint16_t* zrow =
        s.zbuf ? reinterpret_cast<uint16_t*>(s.zbuf->pixels.data() + size_t(y) * s.zbuf->pitch)
               : nullptr;
    float a[kAttrCount];
    memcpy(a, at, sizeof a);
    for (int x = x0; x < x1; x++) {
        if (x > x0) {
            if (kTex) {
                if (kPersp) a[kRhw] += dx[kRhw];
                a[kU] += dx[kU], a[kV] += dx[kV];
            }
            for (int i = kZ; i < kAttrCount; i++) a[i] += dx[i];
        }
        float zf = a[kZ] * 65535.0f;
        uint32_t zq = !(zf > 0.0f) ? 0u : (zf >= 65535.0f ? 65535u : uint32_t(zf));
        if (s.zTest && zrow && !Compare(s.zFunc, zq, zrow[x])) continue;
        uint32_t cr, cg, cb, ca, fog;
        if (s.flat) {
            ca = flatColour[0], cr = flatColour[1], cg = flatColour[2], cb = flatColour[3];
            fog = flatColour[4];
        } else {
            cr = ToByte(a[kR]), cg = ToByte(a[kG]), cb = ToByte(a[kB]), ca = ToByte(a[kA]);
            fog = ToByte(a[kFog]);
        }
        if (kTex) {
            float u = a[kU], v = a[kV];
            if (kPersp) {
                float w = 1.0f / a[kRhw];
                u *= w, v *= w;
            }
            Texel t;
            if (!Sample<kBilinear>(s, u, v, &t)) continue;
            if (s.mapBlend == 1 || s.mapBlend == 3) {  // decal, copy
                cr = t.r, cg = t.g, cb = t.b, ca = t.a;
            } else {
                cr = Div255(cr * t.r), cg = Div255(cg * t.g), cb = Div255(cb * t.b);
                if (s.mapBlend == D3DTBLEND_MODULATEALPHA) ca = Div255(ca * t.a);
                else if (s.tex->format == kFmt1555 || s.tex->format == kFmt4444) ca = t.a;
            }
        }
        if (s.alphaTest && !Compare(s.alphaFunc, ca * 257, s.alphaRef)) continue;
        if (s.fog) {
            cr = Div255(cr * fog + s.fogR * (255 - fog));
            cg = Div255(cg * fog + s.fogG * (255 - fog));
            cb = Div255(cb * fog + s.fogB * (255 - fog));
        }
        if (s.blend) {
            uint32_t d = DDPixelToRGB(s.target->format, row[x]);
            uint32_t fs = BlendFactor(s.srcBlend, ca), fd = BlendFactor(s.destBlend, ca);
            cr = Div255(cr * fs + ((d >> 16) & 255) * fd);
            cg = Div255(cg * fs + ((d >> 8) & 255) * fd);
            cb = Div255(cb * fs + (d & 255) * fd);
            if (cr > 255) cr = 255;
            if (cg > 255) cg = 255;
            if (cb > 255) cb = 255;
        }
        row[x] = Pack(s.target->format, cr, cg, cb);
        if (s.zWrite && zrow) zrow[x] = uint16_t(zq);
        gD3DPixelsDrawn++;
    }
}

bool GoodVertex(const D3DTLVERTEX& v) {
    return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.sz) &&
           std::isfinite(v.rhw) && std::isfinite(v.tu) && std::isfinite(v.tv) && v.rhw > 0.0f &&
           std::fabs(v.sx) <= kMaxCoord && std::fabs(v.sy) <= kMaxCoord;
}

void Attributes(const D3DTLVERTEX& v, bool perspective, float* out) {
    float q = perspective ? v.rhw : 1.0f;
    out[kRhw] = v.rhw;
    out[kU] = v.tu * q, out[kV] = v.tv * q;
    out[kZ] = v.sz;
    out[kA] = float(v.color >> 24), out[kR] = float((v.color >> 16) & 255);
    out[kG] = float((v.color >> 8) & 255), out[kB] = float(v.color & 255);
    out[kFog] = float(v.specular >> 24);
}

// Edge x at the row centre yc.
inline float EdgeX(const D3DTLVERTEX* a, const D3DTLVERTEX* b, float yc) {
    return a->sx + (yc - a->sy) * (b->sx - a->sx) / (b->sy - a->sy);
}

inline int FirstCentre(float edge, int lo, int hi) {
    // The first whole pixel whose centre lies at or after the edge.
    float v = std::ceil(edge - 0.5f);
    if (!(v > float(lo))) return lo;
    if (!(v < float(hi))) return hi;
    return int(v);
}

void DrawTriangle(const DrawSetup& s, uint32_t cull, const D3DTLVERTEX* v0, const D3DTLVERTEX* v1,
                  const D3DTLVERTEX* v2) {
    float area = (v1->sx - v0->sx) * (v2->sy - v0->sy) - (v2->sx - v0->sx) * (v1->sy - v0->sy);
    if (area == 0.0f || !std::isfinite(area)) return;
    // Screen y points down, so a positive area is a clockwise triangle.
    if (cull == D3DCULL_CW && area > 0.0f) return;
    if (cull == D3DCULL_CCW && area < 0.0f) return;
    float A0[kAttrCount], A1[kAttrCount], A2[kAttrCount], dx[kAttrCount], dy[kAttrCount];
    Attributes(*v0, s.perspective, A0);
    Attributes(*v1, s.perspective, A1);
    Attributes(*v2, s.perspective, A2);
    float e1x = v1->sx - v0->sx, e1y = v1->sy - v0->sy, e2x = v2->sx - v0->sx, e2y = v2->sy - v0->sy;
    for (int i = 0; i < kAttrCount; i++) {
        float d1 = A1[i] - A0[i], d2 = A2[i] - A0[i];
        dx[i] = (d1 * e2y - d2 * e1y) / area;
        dy[i] = (d2 * e1x - d1 * e2x) / area;
    }
    uint32_t flat[5] = {A0[kA] > 0 ? uint32_t(A0[kA]) : 0, uint32_t(A0[kR]), uint32_t(A0[kG]),
                        uint32_t(A0[kB]), uint32_t(A0[kFog])};
    // Sort by y for the scan.
    const D3DTLVERTEX* t = v0;
    const D3DTLVERTEX* m = v1;
    const D3DTLVERTEX* b = v2;
    if (m->sy < t->sy) std::swap(t, m);
    if (b->sy < t->sy) std::swap(t, b);
    if (b->sy < m->sy) std::swap(m, b);
    // Which side the long edge (top to bottom) lies on.
    float side = (m->sx - t->sx) * (b->sy - t->sy) - (b->sx - t->sx) * (m->sy - t->sy);
    bool longLeft = side > 0.0f;
    int y0 = FirstCentre(t->sy, s.clipY0, s.clipY1);
    int y1 = FirstCentre(b->sy, s.clipY0, s.clipY1);
    for (int y = y0; y < y1; y++) {
        float yc = float(y) + 0.5f;
        float xl = EdgeX(t, b, yc);
        float xs = yc < m->sy ? EdgeX(t, m, yc) : EdgeX(m, b, yc);
        float xr = xs;
        if (!longLeft) std::swap(xl, xr);
        int x0 = FirstCentre(xl, s.clipX0, s.clipX1);
        int x1 = FirstCentre(xr, s.clipX0, s.clipX1);
        if (x0 >= x1) continue;
        float px = float(x0) + 0.5f - v0->sx, py = yc - v0->sy;
        float at[kAttrCount];
        for (int i = 0; i < kAttrCount; i++) at[i] = A0[i] + px * dx[i] + py * dy[i];
        if (!s.tex) DrawSpan<false, false, false>(s, y, x0, x1, at, dx, flat);
        else if (s.perspective && s.bilinear) DrawSpan<true, true, true>(s, y, x0, x1, at, dx, flat);
        else if (s.perspective) DrawSpan<true, true, false>(s, y, x0, x1, at, dx, flat);
        else if (s.bilinear) DrawSpan<true, false, true>(s, y, x0, x1, at, dx, flat);
        else DrawSpan<true, false, false>(s, y, x0, x1, at, dx, flat);
    }
}

}  // namespace

HRESULT D3DCreate(DDraw* dd, D3DObject** out) {
    if (!dd || !out) return DDERR_INVALIDPARAMS;
    *out = new D3DObject{dd};
    return DD_OK;
}

void D3DRelease(D3DObject* d3d) { delete d3d; }

HRESULT D3DEnumDevices(D3DObject* d3d, D3DDeviceCallback callback, void* context) {
    if (!d3d || !callback) return DDERR_INVALIDPARAMS;
    callback(true, DDBD_16, context);
    return DD_OK;
}

HRESULT D3DCreateDevice(D3DObject* d3d, DDSurface* target, D3DDevice** out) {
    if (!d3d || !target || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (target->format != kFmt565 && target->format != kFmt555) return DDERR_INVALIDPIXELFORMAT;
    if (!(target->caps & 0x00002000)) return DDERR_INVALIDCAPS;  // DDSCAPS_3DDEVICE
    D3DDevice* d = new D3DDevice{};
    d->target = target;
    // The device's own starting states; the game sets its own at once.
    d->states[D3DRENDERSTATE_TEXTUREADDRESS] = D3DTADDRESS_WRAP;
    d->states[D3DRENDERSTATE_TEXTUREADDRESSU] = D3DTADDRESS_WRAP;
    d->states[D3DRENDERSTATE_TEXTUREADDRESSV] = D3DTADDRESS_WRAP;
    d->states[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    d->states[D3DRENDERSTATE_ZENABLE] = 1;
    d->states[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    d->states[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    d->states[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    d->states[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    d->states[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    d->states[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    d->states[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
    d->states[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
    d->states[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
    d->states[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    d->states[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    *out = d;
    return DD_OK;
}

void D3DReleaseDevice(D3DDevice* device) { delete device; }

HRESULT D3DCreateViewport(D3DObject* d3d, D3DViewport** out) {
    if (!d3d || !out) return DDERR_INVALIDPARAMS;
    *out = new D3DViewport{};
    return DD_OK;
}

HRESULT D3DAddViewport(D3DDevice* device, D3DViewport* viewport) {
    return device && viewport ? DD_OK : DDERR_INVALIDPARAMS;
}

HRESULT D3DSetViewport(D3DViewport* viewport, const D3DViewport* values) {
    if (!viewport || !values || values->width <= 0 || values->height <= 0 || values->x < 0 ||
        values->y < 0)
        return DDERR_INVALIDPARAMS;
    *viewport = *values;
    return DD_OK;
}

HRESULT D3DSetCurrentViewport(D3DDevice* device, D3DViewport* viewport) {
    if (!device || !viewport) return DDERR_INVALIDPARAMS;
    device->viewport = viewport;
    return DD_OK;
}

void D3DReleaseViewport(D3DViewport* viewport) { delete viewport; }

HRESULT D3DQueryTexture(DDSurface* surface, D3DTexture** out) {
    if (!surface || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!(surface->caps & DDSCAPS_TEXTURE) || surface->format == kFmtPal8 ||
        surface->format == kFmtZ16)
        return DDERR_INVALIDSURFACETYPE;
    *out = new D3DTexture{surface};
    return DD_OK;
}

void D3DReleaseTexture(D3DTexture* texture) { delete texture; }

HRESULT D3DGetTextureHandle(D3DTexture* texture, D3DDevice* device, uint32_t* handle) {
    if (!texture || !device || !handle) return DDERR_INVALIDPARAMS;
    DDSurface* s = texture->surface;
    if (!s->textureHandle) {
        uint32_t slot = 0;
        while (slot < kMaxTextures && gTextureSlots[slot]) slot++;
        if (slot == kMaxTextures) return DDERR_OUTOFVIDEOMEMORY;
        gTextureSlots[slot] = s;
        s->textureHandle = slot + 1;
    }
    *handle = s->textureHandle;
    return DD_OK;
}

void D3DForgetSurface(DDSurface* surface) {
    if (!surface || !surface->textureHandle || surface->textureHandle > kMaxTextures) return;
    if (gTextureSlots[surface->textureHandle - 1] == surface)
        gTextureSlots[surface->textureHandle - 1] = nullptr;
    surface->textureHandle = 0;
}

HRESULT D3DBeginScene(D3DDevice* device) {
    if (!device) return DDERR_INVALIDPARAMS;
    if (device->inScene) return D3DERR_SCENE_IN_SCENE;
    device->inScene = true;
    return DD_OK;
}

HRESULT D3DEndScene(D3DDevice* device) {
    if (!device) return DDERR_INVALIDPARAMS;
    if (!device->inScene) return D3DERR_SCENE_NOT_IN_SCENE;
    device->inScene = false;
    return DD_OK;
}

HRESULT D3DSetRenderState(D3DDevice* device, uint32_t state, uint32_t value) {
    if (!device) return DDERR_INVALIDPARAMS;
    if (state == 0 || state >= kD3DRenderStateCount) {
        PlatLog("Render state %u is not one of this device's", state);
        return DDERR_INVALIDPARAMS;
    }
    if (state == D3DRENDERSTATE_TEXTUREHANDLE && value &&
        (value > kMaxTextures || !gTextureSlots[value - 1])) {
        PlatLog("Texture handle %u is not a texture of this device", value);
        return DDERR_INVALIDPARAMS;
    }
    device->states[state] = value;
    if (state == D3DRENDERSTATE_TEXTUREADDRESS) {
        device->states[D3DRENDERSTATE_TEXTUREADDRESSU] = value;
        device->states[D3DRENDERSTATE_TEXTUREADDRESSV] = value;
    }
    return DD_OK;
}

std::mutex gD3DTexelMutex;

HRESULT D3DDrawIndexedPrimitive(D3DDevice* device, uint32_t primitive, uint32_t vertexType,
                                const D3DTLVERTEX* vertices, uint32_t vertexCount,
                                const uint16_t* indices, uint32_t indexCount, uint32_t) {
    if (!device || !vertices || !indices) return DDERR_INVALIDPARAMS;
    if (primitive != D3DPT_TRIANGLELIST) return D3DERR_INVALIDPRIMITIVETYPE;
    if (vertexType != D3DVT_TLVERTEX) return D3DERR_INVALIDVERTEXTYPE;
    for (uint32_t i = 0; i < indexCount; i++)
        if (indices[i] >= vertexCount) {
            PlatLog("Triangle index %u beyond the %u vertices - nothing drawn", indices[i],
                        vertexCount);
            return D3DERR_BADINDEX;
        }
    std::lock_guard<std::mutex> texels(gD3DTexelMutex);
    const uint32_t* st = device->states;
    DrawSetup s{};
    s.target = device->target;
    s.zbuf = s.target->attached && s.target->attached->format == kFmtZ16 &&
                     s.target->attached->width == s.target->width &&
                     s.target->attached->height == s.target->height
                 ? s.target->attached
                 : nullptr;
    s.clipX0 = 0, s.clipY0 = 0, s.clipX1 = s.target->width, s.clipY1 = s.target->height;
    if (const D3DViewport* vp = device->viewport; vp && vp->width > 0) {
        s.clipX0 = std::max(s.clipX0, vp->x), s.clipY0 = std::max(s.clipY0, vp->y);
        s.clipX1 = std::min(s.clipX1, vp->x + vp->width);
        s.clipY1 = std::min(s.clipY1, vp->y + vp->height);
    }
    uint32_t h = st[D3DRENDERSTATE_TEXTUREHANDLE];
    s.tex = h && h <= kMaxTextures ? gTextureSlots[h - 1] : nullptr;
    s.clampU = st[D3DRENDERSTATE_TEXTUREADDRESSU] == D3DTADDRESS_CLAMP;
    s.clampV = st[D3DRENDERSTATE_TEXTUREADDRESSV] == D3DTADDRESS_CLAMP;
    s.bilinear = st[D3DRENDERSTATE_TEXTUREMAG] == D3DFILTER_LINEAR;
    s.perspective = st[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
    s.colorKey = st[D3DRENDERSTATE_COLORKEYENABLE] != 0;
    s.flat = st[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
    s.mapBlend = st[D3DRENDERSTATE_TEXTUREMAPBLEND];
    s.zTest = st[D3DRENDERSTATE_ZENABLE] != 0;
    s.zWrite = s.zTest && st[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    s.zFunc = st[D3DRENDERSTATE_ZFUNC];
    s.alphaTest = st[D3DRENDERSTATE_ALPHATESTENABLE] != 0;
    s.alphaFunc = st[D3DRENDERSTATE_ALPHAFUNC];
    s.alphaRef = std::min<uint32_t>(st[D3DRENDERSTATE_ALPHAREF], 0xFFFF);
    s.blend = st[D3DRENDERSTATE_BLENDENABLE] != 0;
    s.srcBlend = st[D3DRENDERSTATE_SRCBLEND];
    s.destBlend = st[D3DRENDERSTATE_DESTBLEND];
    s.fog = st[D3DRENDERSTATE_FOGENABLE] != 0;
    uint32_t fc = st[D3DRENDERSTATE_FOGCOLOR];
    s.fogR = (fc >> 16) & 255, s.fogG = (fc >> 8) & 255, s.fogB = fc & 255;
    uint32_t cull = st[D3DRENDERSTATE_CULLMODE];
    uint32_t refused = 0;
    for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
        const D3DTLVERTEX* a = &vertices[indices[i]];
        const D3DTLVERTEX* b = &vertices[indices[i + 1]];
        const D3DTLVERTEX* c = &vertices[indices[i + 2]];
        if (!GoodVertex(*a) || !GoodVertex(*b) || !GoodVertex(*c)) {
            refused++;
            continue;
        }
        DrawTriangle(s, cull, a, b, c);
    }
    if (refused) PlatLog("%u triangles with unusable vertices were not drawn", refused);
    return DD_OK;
}
