// Our Direct3D device: the rasteriser of triangle lists and its texture copies (run on the render
// thread); the rules it keeps are in docs/device.md.
#include "platform/d3d.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/plat_log.h"

uint64_t gD3DPixelsDrawn = 0;
bool gD3DReferenceSpans = false;
int gD3DBandThreads = int(std::min(std::max(std::thread::hardware_concurrency(), 1u), 4u));

namespace {

// Pixels written by this thread's spans during its band of a draw.
thread_local uint64_t tBandPixels = 0;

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
// The triangle's attribute rows padded with zeros to whole vectors, so each row's start values
// are worked out in vector lanes.
constexpr int kAttrLanes = 12;

// Row y of a 16-bit surface, or null where there is no surface.
inline uint16_t* Row16(DDSurface* s, int y) {
    return s ? reinterpret_cast<uint16_t*>(s->pixels.data() + size_t(y) * size_t(s->pitch)) : nullptr;
}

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

// The plain rasteriser: one pixel at a time, every state read as it goes. The fast spans below
// must give exactly its pixels; tests draw with both and compare.
template <bool kTex, bool kPersp, bool kBilinear>
void ReferenceSpan(const DrawSetup& s, int y, int x0, int x1, const float* at, const float* dx,
                   const uint32_t* flatColour) {
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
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
        tBandPixels++;
    }
}

// ---- The fast spans: the reference's pixels from spans specialised for the states of a draw.

// No texel of any format expands to this (its blue byte, 1, is no bit-replicated value).
constexpr uint32_t kKeyedTexel = 0x00000001u;

inline uint32_t PackTexel(const Texel& t) { return t.a << 24 | t.r << 16 | t.g << 8 | t.b; }

// A texture as the sampler reads it: one 0xAARRGGBB word a texel, made again whenever the
// surface's texels or colour key are no longer the ones it was made from.
struct TextureCache {
    int32_t width, height;
    DDFormat format;
    bool hasKey, opaque;  // opaque: every texel's alpha is 255
    uint16_t keyLow, keyHigh;
    std::vector<uint8_t> raw;     // the texel bytes it was made from
    std::vector<uint32_t> plain;  // every texel's colour
    std::vector<uint32_t> keyed;  // the same with the key range's texels as kKeyedTexel
};
TextureCache gTextureCaches[kMaxTextures];  // beside gTextureSlots

void RefreshTextureCache(TextureCache* c, const DDSurface* s) {
    size_t bytes = s->pixels.size();
    if (!c->plain.empty() && c->width == s->width && c->height == s->height &&
        c->format == s->format && c->hasKey == s->hasSrcKey && c->keyLow == s->srcKeyLow &&
        c->keyHigh == s->srcKeyHigh && c->raw.size() == bytes &&
        memcmp(c->raw.data(), s->pixels.data(), bytes) == 0)
        return;
    c->width = s->width, c->height = s->height, c->format = s->format;
    c->hasKey = s->hasSrcKey, c->keyLow = s->srcKeyLow, c->keyHigh = s->srcKeyHigh;
    c->raw = s->pixels;
    size_t n = size_t(s->width) * size_t(s->height);
    c->plain.resize(n);
    c->keyed.resize(c->hasKey ? n : 0);
    c->opaque = true;
    for (int y = 0; y < s->height; y++)
        for (int x = 0; x < s->width; x++) {
            size_t i = size_t(y) * size_t(s->width) + size_t(x);
            uint16_t raw = ReadTexel(s, x, y);
            Texel t = Expand(s->format, raw);
            c->plain[i] = PackTexel(t);
            c->opaque = c->opaque && t.a == 255;
            if (c->hasKey) c->keyed[i] = Keyed(s, raw) ? kKeyedTexel : c->plain[i];
        }
}

void DropTextureCache(TextureCache* c) { *c = TextureCache{}; }

enum : uint8_t { kAddrMask, kAddrClamp, kAddrModulo };
enum : uint8_t { kMapModulate, kMapModulateAlpha, kMapCopy };
enum : uint8_t { kBlendNone, kBlendAlpha, kBlendFactors };
enum : uint8_t { kDepthNone, kDepthGreater, kDepthOther };

// What the fast spans need of a draw's states, worked out once per draw.
struct FastSetup {
    const DrawSetup* s;
    const uint32_t* texels;  // null: untextured
    int32_t tw, th;
    float fw, fh;
    uint8_t addrU, addrV, map, blend, depth;
    bool texOpaque, texAlpha, key, zWrite, is565;
    bool blendNoopWhenOpaque;  // the blend gives the source itself where alpha is 255
    bool alphaOpaqueOnly;      // the alpha test passes only alpha 255
};

inline int32_t AddressAs(uint8_t mode, int32_t i, int32_t size) {
    if (mode == kAddrMask) return i & (size - 1);
    if (mode == kAddrClamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    int32_t m = i % size;
    return m < 0 ? m + size : m;
}

// Two texels' worth of bilinear sums in 16-bit lanes: blue, red, green, alpha from the bottom.
inline uint64_t Lanes(uint32_t t) { return uint64_t(t & 0xFF00FF00u) << 24 | (t & 0x00FF00FFu); }

// The reference's four weighted sums exactly (each row first, then the rows), four channels at once.
inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t wx, uint32_t wy) {
    constexpr uint64_t kLow = 0x0000FFFF0000FFFFull, kHalf = 0x0000800000008000ull,
                       kByte = 0x000000FF000000FFull;
    uint64_t top = Lanes(t00) * (256 - wx) + Lanes(t10) * wx;
    uint64_t bottom = Lanes(t01) * (256 - wx) + Lanes(t11) * wx;
    uint64_t even = ((top & kLow) * (256 - wy) + (bottom & kLow) * wy + kHalf) >> 16 & kByte;
    uint64_t odd = (((top >> 16) & kLow) * (256 - wy) + ((bottom >> 16) & kLow) * wy + kHalf) >> 16 & kByte;
    return uint32_t(odd >> 32) << 24 | uint32_t(odd & 255) << 16 | uint32_t(even >> 32) << 8 | uint32_t(even & 255);
}

// The filtered texel colour at (u, v) as 0xAARRGGBB; false when the colour key removes the pixel.
// kMask: both addresses wrap a power-of-two size (the usual texture), fixed at compile time.
template <bool kMask>
inline bool BilinearSample(const FastSetup& f, float u, float v, uint32_t* out) {
    auto addrU = [&](int32_t i) { return kMask ? i & (f.tw - 1) : AddressAs(f.addrU, i, f.tw); };
    auto addrV = [&](int32_t i) { return kMask ? i & (f.th - 1) : AddressAs(f.addrV, i, f.th); };
    const uint32_t* tx = f.texels;
    const int32_t tw = f.tw;
    float fu = u * f.fw, fv = v * f.fh;
    uint32_t nearest = 0;
    if (f.key) {
        int32_t nx = addrU(FloorToInt(fu)), ny = addrV(FloorToInt(fv));
        nearest = tx[size_t(ny) * size_t(tw) + size_t(nx)];
        if (nearest == kKeyedTexel) return false;
    }
    float bx = fu - 0.5f, by = fv - 0.5f;
    int32_t x0 = FloorToInt(bx), y0 = FloorToInt(by);
    uint32_t wx = Weight(bx - float(x0)), wy = Weight(by - float(y0));
    int32_t xa = addrU(x0), xb = addrU(x0 + 1);
    const uint32_t* rowA = tx + size_t(addrV(y0)) * size_t(tw);
    const uint32_t* rowB = tx + size_t(addrV(y0 + 1)) * size_t(tw);
    uint32_t t00 = rowA[xa], t10 = rowA[xb], t01 = rowB[xa], t11 = rowB[xb];
    if (f.key) {
        // Keyed neighbours take the nearest texel's colour, so no key colour bleeds in.
        t00 = t00 == kKeyedTexel ? nearest : t00, t10 = t10 == kKeyedTexel ? nearest : t10;
        t01 = t01 == kKeyedTexel ? nearest : t01, t11 = t11 == kKeyedTexel ? nearest : t11;
    }
    *out = Bilinear(t00, t10, t01, t11, wx, wy);
    return true;
}

template <bool k565>
inline void ExpandTarget(uint32_t p, uint32_t* r, uint32_t* g, uint32_t* b) {
    if (k565) {
        uint32_t r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
        *r = r5 << 3 | r5 >> 2, *g = g6 << 2 | g6 >> 4, *b = b5 << 3 | b5 >> 2;
    } else {
        uint32_t r5 = (p >> 10) & 31, g5 = (p >> 5) & 31, b5 = p & 31;
        *r = r5 << 3 | r5 >> 2, *g = g5 << 3 | g5 >> 2, *b = b5 << 3 | b5 >> 2;
    }
}

template <bool k565>
inline uint16_t PackTarget(uint32_t r, uint32_t g, uint32_t b) {
    return k565 ? uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3) : uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}

// One bilinear span with the states that cost most fixed at compile time; the rest are read once
// into locals, so their branches go the same way for the whole span.
template <bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask, bool k565>
void BilinearSpanOn(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
                const uint32_t* spanColour) {
    const DrawSetup& s = *f.s;
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
    const bool zWrite = f.zWrite, fogOn = s.fog, alphaTest = s.alphaTest, opaqueOnly = f.alphaOpaqueOnly;
    const bool texAlpha = f.texAlpha;
    const uint8_t map = f.map;
    const uint32_t zFunc = s.zFunc, alphaFunc = s.alphaFunc, alphaRef = s.alphaRef;
    const uint32_t fogR = s.fogR, fogG = s.fogG, fogB = s.fogB, srcBlend = s.srcBlend, destBlend = s.destBlend;
    const float dq = dx[kRhw], du = dx[kU], dv = dx[kV], dz = dx[kZ];
    const float dr = dx[kR], dg = dx[kG], db = dx[kB], da = dx[kA], df = dx[kFog];
    float q = at[kRhw], u = at[kU], v = at[kV], z = at[kZ];
    float fr = at[kR], fg = at[kG], fb = at[kB], fa = at[kA], ff = at[kFog];
    uint32_t drawn = 0;
    const bool depth = kDepth != kDepthNone || zWrite;
    // Only the attributes this span reads are stepped (adding 0 is no step: it turns -0 to +0).
    auto step = [&] {
        if constexpr (kPersp) q += dq;
        u += du, v += dv;
        if (depth) z += dz;
        if constexpr (kShade) fr += dr, fg += dg, fb += db, fa += da, ff += df;
    };
    for (int x = x0; x < x1; x++, step()) {
        uint32_t zq = 0;
        if (depth) {
            float zf = z * 65535.0f;
            zq = !(zf > 0.0f) ? 0u : (zf >= 65535.0f ? 65535u : uint32_t(zf));
            if (kDepth == kDepthGreater && !(zq > zrow[x])) continue;
            if (kDepth == kDepthOther && !Compare(zFunc, zq, zrow[x])) continue;
        }
        uint32_t ca, cr, cg, cb, fog;
        if (kShade) {
            // Alpha and fog are converted only where the span reads them.
            cr = ToByte(fr), cg = ToByte(fg), cb = ToByte(fb);
            ca = ToByte(fa);
            fog = fogOn ? ToByte(ff) : 255u;
        } else {
            ca = spanColour[0], cr = spanColour[1], cg = spanColour[2], cb = spanColour[3], fog = spanColour[4];
        }
        float tu = u, tv = v;
        if (kPersp) {
            float w = 1.0f / q;
            tu *= w, tv *= w;
        }
        uint32_t t;
        if (!BilinearSample<kMask>(f, tu, tv, &t)) continue;
        uint32_t ta = t >> 24, tr = (t >> 16) & 255, tg = (t >> 8) & 255, tb = t & 255;
        if (map == kMapCopy) {
            cr = tr, cg = tg, cb = tb, ca = ta;
        } else {
            cr = Div255(cr * tr), cg = Div255(cg * tg), cb = Div255(cb * tb);
            if (map == kMapModulateAlpha) ca = Div255(ca * ta);
            else if (texAlpha) ca = ta;
        }
        if (alphaTest && (opaqueOnly ? ca != 255 : !Compare(alphaFunc, ca * 257, alphaRef))) continue;
        if (fogOn) {
            cr = Div255(cr * fog + fogR * (255 - fog));
            cg = Div255(cg * fog + fogG * (255 - fog));
            cb = Div255(cb * fog + fogB * (255 - fog));
        }
        if (kBlend != kBlendNone) {
            uint32_t tr, tg, tb;
            ExpandTarget<k565>(row[x], &tr, &tg, &tb);
            if (kBlend == kBlendAlpha) {
                cr = Div255(cr * ca + tr * (255 - ca));
                cg = Div255(cg * ca + tg * (255 - ca));
                cb = Div255(cb * ca + tb * (255 - ca));
            } else {
                uint32_t fs = BlendFactor(srcBlend, ca), fd = BlendFactor(destBlend, ca);
                cr = std::min<uint32_t>(Div255(cr * fs + tr * fd), 255);
                cg = std::min<uint32_t>(Div255(cg * fs + tg * fd), 255);
                cb = std::min<uint32_t>(Div255(cb * fs + tb * fd), 255);
            }
        }
        row[x] = PackTarget<k565>(cr, cg, cb);
        if (zWrite) zrow[x] = uint16_t(zq);
        drawn++;
    }
    tBandPixels += drawn;
}

// ---- Point-sampled and untextured spans in chunks: the chains of attributes stepped one pixel at
// a time as the reference steps them, then each pass of the chunk done for all its pixels at once
// on small arrays the compiler keeps in vector registers. Pixels that fail a test are worked out
// too but written back unchanged, so one branch a chunk replaces several a pixel.
constexpr int kChunk = 8;

// The clamps below pick the float's bits by masks made of compares: compares as selects would
// keep the compiler from vectorising the loop (they may trap), compares as values do not.
inline int32_t FloatBits(float v) { return std::bit_cast<int32_t>(v); }
inline int32_t MaskOf(bool b) { return -int32_t(b); }

// v clamped to 0 .. hi (a positive float), NaN taken as 0: !(v > 0) ? 0 : v >= hi ? hi : v.
inline float ClampLane(float v, float hi) {
    int32_t pos = MaskOf(v > 0.0f), top = MaskOf(v >= hi);
    return std::bit_cast<float>((FloatBits(v) & pos & ~top) | (FloatBits(hi) & top));
}

// FloorToInt exactly, its clamps to +-2^30 (NaN to -2^30) as masks.
inline int32_t FloorToIntLane(float v) {
    constexpr float kLo = -1073741824.0f, kHi = 1073741824.0f;
    int32_t above = MaskOf(v > kLo), top = MaskOf(v >= kHi);
    float c = std::bit_cast<float>((FloatBits(v) & above & ~top) | (FloatBits(kLo) & ~above) | (FloatBits(kHi) & top));
    int32_t i = int32_t(c);
    return i - int32_t(float(i) > c);
}

// FloorToInt(v) & mask for a power-of-two mask below 2^30: where FloorToInt clamps (NaN, |v| >=
// 2^30) the masked result is 0, as it is for 0 itself.
inline int32_t FloorMaskLane(float v, int32_t mask) {
    int32_t inside = MaskOf(v > -1073741824.0f) & MaskOf(v < 1073741824.0f);
    float c = std::bit_cast<float>(FloatBits(v) & inside);
    int32_t i = int32_t(c);
    return (i - int32_t(float(i) > c)) & mask;
}

// ToByte exactly.
inline uint16_t ToByteLane(float v) { return uint16_t(int32_t(ClampLane(v, 255.0f) + 0.5f)); }

// Div255 in 16 bits: exact for every x up to 255 x 255.
inline uint16_t Div255Lane(uint16_t x) {
    uint16_t y = uint16_t(x + 128);
    return uint16_t(uint16_t(y + (y >> 8)) >> 8);
}

// One attribute over a chunk, each value the last plus the step as the reference adds it; written
// out in full so the compiler builds the chunk's values in vector registers (a vector load of
// values stored one by one would wait for the stores).
inline void Chain(float* value, float step, float* out) {
    static_assert(kChunk == 8);
    float a0 = *value, a1 = a0 + step, a2 = a1 + step, a3 = a2 + step;
    float a4 = a3 + step, a5 = a4 + step, a6 = a5 + step, a7 = a6 + step;
    out[0] = a0, out[1] = a1, out[2] = a2, out[3] = a3, out[4] = a4, out[5] = a5, out[6] = a6, out[7] = a7;
    *value = a7 + step;
}

// A chunk's texels, fetched one by one (there is no gather) into values the compiler packs in
// registers, so the 16-bit passes after it load whole vectors that were stored whole.
inline void Fetch(const uint32_t* texels, const int32_t* nx, const int32_t* ny, uint16_t* lo, uint16_t* hi) {
    static_assert(kChunk == 8);
    uint32_t t0 = texels[nx[0] + ny[0]], t1 = texels[nx[1] + ny[1]], t2 = texels[nx[2] + ny[2]], t3 = texels[nx[3] + ny[3]];
    uint32_t t4 = texels[nx[4] + ny[4]], t5 = texels[nx[5] + ny[5]], t6 = texels[nx[6] + ny[6]], t7 = texels[nx[7] + ny[7]];
    lo[0] = uint16_t(t0), lo[1] = uint16_t(t1), lo[2] = uint16_t(t2), lo[3] = uint16_t(t3);
    lo[4] = uint16_t(t4), lo[5] = uint16_t(t5), lo[6] = uint16_t(t6), lo[7] = uint16_t(t7);
    hi[0] = uint16_t(t0 >> 16), hi[1] = uint16_t(t1 >> 16), hi[2] = uint16_t(t2 >> 16), hi[3] = uint16_t(t3 >> 16);
    hi[4] = uint16_t(t4 >> 16), hi[5] = uint16_t(t5 >> 16), hi[6] = uint16_t(t6 >> 16), hi[7] = uint16_t(t7 >> 16);
}

// keep masks for a chunk of n pixels start at kLaneKeep + kChunk - n.
constexpr auto kLaneKeep = [] {
    std::array<uint16_t, 2 * kChunk> m{};
    for (int i = 0; i < kChunk; i++) m[size_t(i)] = 0xFFFF;
    return m;
}();

template <bool kTex, bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask, bool k565>
void ChunkSpanOn(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
                 const uint32_t* spanColour) {
    const DrawSetup& s = *f.s;
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
    const bool zWrite = f.zWrite, fogOn = s.fog, alphaTest = s.alphaTest, opaqueOnly = f.alphaOpaqueOnly;
    const bool texAlpha = f.texAlpha, key = f.key;
    const uint8_t map = f.map, addrU = f.addrU, addrV = f.addrV;
    const uint32_t zFunc = s.zFunc, alphaFunc = s.alphaFunc, alphaRef = s.alphaRef;
    const uint16_t fogR = uint16_t(s.fogR), fogG = uint16_t(s.fogG), fogB = uint16_t(s.fogB);
    const uint32_t srcBlend = s.srcBlend, destBlend = s.destBlend;
    const uint32_t* const texels = f.texels;
    const int32_t tw = f.tw, th = f.th, mu = f.tw - 1, mv = f.th - 1;
    const int rowShift = kMask ? std::countr_zero(uint32_t(tw)) : 0;
    const float fw = f.fw, fh = f.fh;
    const float dq = dx[kRhw], du = dx[kU], dv = dx[kV], dz = dx[kZ];
    const float dr = dx[kR], dg = dx[kG], db = dx[kB], da = dx[kA], df = dx[kFog];
    float q = at[kRhw], u = at[kU], v = at[kV], z = at[kZ];
    float fr = at[kR], fg = at[kG], fb = at[kB], fa = at[kA], ff = at[kFog];
    const bool depth = kDepth != kDepthNone || zWrite;
    const bool needAlpha = kTex || kBlend != kBlendNone || alphaTest;
    const uint16_t spanA = uint16_t(spanColour[0]), spanR = uint16_t(spanColour[1]), spanG = uint16_t(spanColour[2]),
                   spanB = uint16_t(spanColour[3]), spanF = uint16_t(spanColour[4]);
    uint32_t drawn = 0;
    for (int x = x0; x < x1; x += kChunk) {
        const int n = std::min(kChunk, x1 - x);
        float qs[kChunk], us[kChunk], vs[kChunk], zs[kChunk];
        float rs[kChunk], gs[kChunk], bs[kChunk], as[kChunk], fs[kChunk];
        // The chains, one step a pixel (only those this span reads: adding 0 turns -0 to +0). The
        // last chunk steps past the span's end too: those lanes are worked out, never written.
        if constexpr (kPersp) Chain(&q, dq, qs);
        if constexpr (kTex) Chain(&u, du, us), Chain(&v, dv, vs);
        if (depth) Chain(&z, dz, zs);
        if constexpr (kShade) Chain(&fr, dr, rs), Chain(&fg, dg, gs), Chain(&fb, db, bs), Chain(&fa, da, as), Chain(&ff, df, fs);
        // The target is read only where a blend or a partly drawn chunk needs it: its rows are
        // seldom in the cache, and a store does not wait for its line as a load does.
        uint16_t old[kChunk] = {}, zold[kChunk] = {}, zq[kChunk] = {}, keep[kChunk];
        auto readOld = [&] {
            if (n == kChunk) memcpy(old, row + x, sizeof old);
            else memcpy(old, row + x, size_t(n) * 2);
        };
        memcpy(keep, kLaneKeep.data() + kChunk - n, sizeof keep);
        if (depth) {
            if (n == kChunk) memcpy(zold, zrow + x, sizeof zold);
            else memcpy(zold, zrow + x, size_t(n) * 2);
            for (int i = 0; i < kChunk; i++) zq[i] = uint16_t(int32_t(ClampLane(zs[i] * 65535.0f, 65535.0f)));
            if constexpr (kDepth == kDepthGreater)
                for (int i = 0; i < kChunk; i++) keep[i] = zq[i] > zold[i] ? keep[i] : 0;
            if constexpr (kDepth == kDepthOther)
                for (int i = 0; i < n; i++) keep[i] = Compare(zFunc, zq[i], zold[i]) ? keep[i] : 0;
            uint16_t any = 0;
            for (int i = 0; i < kChunk; i++) any |= keep[i];
            if (!any) continue;
        }
        uint16_t ca[kChunk], cr[kChunk], cg[kChunk], cb[kChunk], fog[kChunk];
        if constexpr (kShade) {
            for (int i = 0; i < kChunk; i++) cr[i] = ToByteLane(rs[i]), cg[i] = ToByteLane(gs[i]), cb[i] = ToByteLane(bs[i]);
            if (needAlpha) for (int i = 0; i < kChunk; i++) ca[i] = ToByteLane(as[i]);
            else std::fill(ca, ca + kChunk, uint16_t(255));
            if (fogOn) for (int i = 0; i < kChunk; i++) fog[i] = ToByteLane(fs[i]);
        } else {
            std::fill(ca, ca + kChunk, spanA), std::fill(cr, cr + kChunk, spanR), std::fill(cg, cg + kChunk, spanG);
            std::fill(cb, cb + kChunk, spanB), std::fill(fog, fog + kChunk, spanF);
        }
        if constexpr (kTex) {
            int32_t nx[kChunk], ny[kChunk];
            for (int i = 0; i < kChunk; i++) {
                float tu = us[i], tv = vs[i];
                if constexpr (kPersp) {
                    float w = 1.0f / qs[i];
                    tu *= w, tv *= w;
                }
                if constexpr (kMask) nx[i] = FloorMaskLane(tu * fw, mu), ny[i] = FloorMaskLane(tv * fh, mv) << rowShift;
                else nx[i] = FloorToIntLane(tu * fw), ny[i] = FloorToIntLane(tv * fh);
            }
            if constexpr (!kMask)
                for (int i = 0; i < kChunk; i++) nx[i] = AddressAs(addrU, nx[i], tw), ny[i] = AddressAs(addrV, ny[i], th) * tw;
            // Fetched one by one (no gather), each texel split into its halves for 16-bit lanes.
            uint16_t lo[kChunk], hi[kChunk];
            Fetch(texels, nx, ny, lo, hi);
            if (key)
                for (int i = 0; i < kChunk; i++) keep[i] = (lo[i] == kKeyedTexel && hi[i] == 0) ? 0 : keep[i];
            uint16_t ta[kChunk], tr[kChunk], tg[kChunk], tb[kChunk];
            for (int i = 0; i < kChunk; i++)
                ta[i] = uint16_t(hi[i] >> 8), tr[i] = uint16_t(hi[i] & 255), tg[i] = uint16_t(lo[i] >> 8),
                tb[i] = uint16_t(lo[i] & 255);
            if (map == kMapCopy) {
                memcpy(ca, ta, sizeof ca), memcpy(cr, tr, sizeof cr), memcpy(cg, tg, sizeof cg), memcpy(cb, tb, sizeof cb);
            } else {
                for (int i = 0; i < kChunk; i++)
                    cr[i] = Div255Lane(uint16_t(cr[i] * tr[i])), cg[i] = Div255Lane(uint16_t(cg[i] * tg[i])),
                    cb[i] = Div255Lane(uint16_t(cb[i] * tb[i]));
                if (map == kMapModulateAlpha) for (int i = 0; i < kChunk; i++) ca[i] = Div255Lane(uint16_t(ca[i] * ta[i]));
                else if (texAlpha) memcpy(ca, ta, sizeof ca);
            }
        }
        if (alphaTest) {
            if (opaqueOnly)
                for (int i = 0; i < kChunk; i++) keep[i] = ca[i] == 255 ? keep[i] : 0;
            else
                for (int i = 0; i < n; i++) keep[i] = Compare(alphaFunc, uint32_t(ca[i]) * 257, alphaRef) ? keep[i] : 0;
        }
        if (fogOn)
            for (int i = 0; i < kChunk; i++) {
                uint16_t g = fog[i], h = uint16_t(255 - fog[i]);
                cr[i] = Div255Lane(uint16_t(cr[i] * g + fogR * h));
                cg[i] = Div255Lane(uint16_t(cg[i] * g + fogG * h));
                cb[i] = Div255Lane(uint16_t(cb[i] * g + fogB * h));
            }
        if constexpr (kBlend != kBlendNone) readOld();
        if constexpr (kBlend == kBlendAlpha) {
            for (int i = 0; i < kChunk; i++) {
                uint32_t er, eg, eb;
                ExpandTarget<k565>(old[i], &er, &eg, &eb);
                uint16_t a = ca[i], h = uint16_t(255 - ca[i]);
                cr[i] = Div255Lane(uint16_t(cr[i] * a + uint16_t(er) * h));
                cg[i] = Div255Lane(uint16_t(cg[i] * a + uint16_t(eg) * h));
                cb[i] = Div255Lane(uint16_t(cb[i] * a + uint16_t(eb) * h));
            }
        } else if constexpr (kBlend == kBlendFactors) {
            for (int i = 0; i < kChunk; i++) {
                uint32_t er, eg, eb;
                ExpandTarget<k565>(old[i], &er, &eg, &eb);
                uint32_t fsrc = BlendFactor(srcBlend, ca[i]), fdst = BlendFactor(destBlend, ca[i]);
                cr[i] = uint16_t(std::min<uint32_t>(Div255(cr[i] * fsrc + er * fdst), 255));
                cg[i] = uint16_t(std::min<uint32_t>(Div255(cg[i] * fsrc + eg * fdst), 255));
                cb[i] = uint16_t(std::min<uint32_t>(Div255(cb[i] * fsrc + eb * fdst), 255));
            }
        }
        uint16_t out[kChunk];
        int passed = 0;
        for (int i = 0; i < kChunk; i++) out[i] = PackTarget<k565>(cr[i], cg[i], cb[i]), passed += keep[i] & 1;
        if (passed == 0) continue;
        drawn += uint32_t(passed);
        if (passed < n) {  // the pixels that failed a test keep their old values
            if constexpr (kBlend == kBlendNone) readOld();
            for (int i = 0; i < kChunk; i++) out[i] = keep[i] ? out[i] : old[i], zq[i] = keep[i] ? zq[i] : zold[i];
        }
        if (n == kChunk) memcpy(row + x, out, sizeof out);
        else memcpy(row + x, out, size_t(n) * 2);
        if (zWrite) {
            if (n == kChunk) memcpy(zrow + x, zq, sizeof zq);
            else memcpy(zrow + x, zq, size_t(n) * 2);
        }
    }
    tBandPixels += drawn;
}

template <bool kTex, bool kPersp, bool kBilinearFilter, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
void FastSpan(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
              const uint32_t* spanColour) {
    if constexpr (!kBilinearFilter) {
        if (f.is565) ChunkSpanOn<kTex, kPersp, kDepth, kBlend, kShade, kMask, true>(f, y, x0, x1, at, dx, spanColour);
        else ChunkSpanOn<kTex, kPersp, kDepth, kBlend, kShade, kMask, false>(f, y, x0, x1, at, dx, spanColour);
    } else if (f.is565) {
        BilinearSpanOn<kPersp, kDepth, kBlend, kShade, kMask, true>(f, y, x0, x1, at, dx, spanColour);
    } else {
        BilinearSpanOn<kPersp, kDepth, kBlend, kShade, kMask, false>(f, y, x0, x1, at, dx, spanColour);
    }
}

// A span of one colour, untextured: each target value maps to one result, so three small tables
// (one a channel) hold the whole blend and fog. Built once a span, they pay on long spans.
constexpr int kToneSpanMin = 96;  // the tables cost about as much as this many pixels

// The tables of the last tone span this thread drew, kept while the colour and blend repeat (every
// row of a fade quad); forgotten at the start of each list, whose states may differ.
struct ToneTables {
    bool valid;
    uint32_t key[6];
    uint16_t red[32], green[64], blue[32];
    // The same blend as sums: result = Div255(sum + target x fd) a channel, sum the source's share
    // plus the rounding; usable (every step in 16 bits) where fs + fd <= 255.
    bool sums;
    uint16_t sumR, sumG, sumB, fd;
};
thread_local ToneTables tTone;

// Tables indexed by the target's raw channel bits, each holding its result bits in place.
template <bool k565>
void MakeToneTables(const DrawSetup& s, uint8_t blend, uint32_t ca, uint32_t cr, uint32_t cg, uint32_t cb,
                    uint32_t fog, ToneTables* t) {
    if (s.fog) {
        cr = Div255(cr * fog + s.fogR * (255 - fog));
        cg = Div255(cg * fog + s.fogG * (255 - fog));
        cb = Div255(cb * fog + s.fogB * (255 - fog));
    }
    uint32_t fs = 255, fd = 0;
    if (blend != kBlendNone) fs = BlendFactor(s.srcBlend, ca), fd = BlendFactor(s.destBlend, ca);
    auto mix = [&](uint32_t c, uint32_t t) { return blend == kBlendNone ? c : std::min<uint32_t>(Div255(c * fs + t * fd), 255); };
    t->sums = blend != kBlendNone && fs + fd <= 255;
    t->sumR = uint16_t(cr * fs + 128), t->sumG = uint16_t(cg * fs + 128), t->sumB = uint16_t(cb * fs + 128);
    t->fd = uint16_t(fd);
    for (uint32_t i = 0; i < 32; i++) {
        uint32_t e = i << 3 | i >> 2;
        t->red[i] = k565 ? uint16_t((mix(cr, e) >> 3) << 11) : uint16_t((mix(cr, e) >> 3) << 10);
        t->blue[i] = uint16_t(mix(cb, e) >> 3);
    }
    for (uint32_t i = 0; i < (k565 ? 64u : 32u); i++) {
        uint32_t e = k565 ? (i << 2 | i >> 4) : (i << 3 | i >> 2);
        t->green[i] = k565 ? uint16_t((mix(cg, e) >> 2) << 5) : uint16_t((mix(cg, e) >> 3) << 5);
    }
}

// A blend of one colour over a row, each pixel read, mixed and written in 16-bit arithmetic (the
// tables' results exactly), in blocks of fixed length so the compiler's cheapest vector model
// takes the loop.
template <bool k565>
void BlendRowBySums(const ToneTables& t, uint16_t* __restrict row, int n) {
    const uint16_t sr = t.sumR, sg = t.sumG, sb = t.sumB, fd = t.fd;
    auto pixel = [=](uint16_t p) -> uint16_t {
        uint16_t r5 = k565 ? uint16_t(p >> 11) : uint16_t((p >> 10) & 31), b5 = p & 31;
        uint16_t gi = k565 ? uint16_t((p >> 5) & 63) : uint16_t((p >> 5) & 31);
        uint16_t re = uint16_t(r5 << 3 | r5 >> 2), be = uint16_t(b5 << 3 | b5 >> 2);
        uint16_t ge = k565 ? uint16_t(gi << 2 | gi >> 4) : uint16_t(gi << 3 | gi >> 2);
        uint16_t xr = uint16_t(sr + re * fd), xg = uint16_t(sg + ge * fd), xb = uint16_t(sb + be * fd);
        // Held in 16 bits on purpose: no sum reaches 65536, and the vectors stay 16-bit wide.
        xr = uint16_t(xr + (xr >> 8)), xg = uint16_t(xg + (xg >> 8)), xb = uint16_t(xb + (xb >> 8));
        uint16_t r = uint16_t(xr >> 8), g = uint16_t(xg >> 8), b = uint16_t(xb >> 8);
        return k565 ? uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                    : uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    };
    constexpr int kBlock = 16;
    int x = 0;
    for (; x + kBlock <= n; x += kBlock)
        for (int i = 0; i < kBlock; i++) row[x + i] = pixel(row[x + i]);
    for (; x < n; x++) row[x] = pixel(row[x]);
}

// False (nothing drawn) where the tables are not this span's and build is off.
template <bool k565>
bool ToneSpan(const FastSetup& f, uint8_t blend, bool build, int y, int x0, int x1, const float* at,
              const float* dx, const uint32_t* spanColour) {
    const DrawSetup& s = *f.s;
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
    uint32_t ca = spanColour[0], cr = spanColour[1], cg = spanColour[2], cb = spanColour[3], fog = spanColour[4];
    if (s.alphaTest && !Compare(s.alphaFunc, ca * 257, s.alphaRef)) return true;
    ToneTables& t = tTone;
    const uint32_t key[6] = {ca, cr, cg, cb, fog, uint32_t(blend) | (k565 ? 0x100u : 0u)};
    if (!t.valid || memcmp(t.key, key, sizeof key) != 0) {
        if (!build) return false;
        memcpy(t.key, key, sizeof key);
        t.valid = true;
        MakeToneTables<k565>(s, blend, ca, cr, cg, cb, fog, &t);
    }
    const uint16_t *red = t.red, *green = t.green, *blue = t.blue;
    const bool zTest = f.depth != kDepthNone, zWrite = f.zWrite;
    const uint32_t zFunc = s.zFunc;
    auto tone = [&](uint32_t p) {
        return k565 ? uint16_t(red[p >> 11] | green[(p >> 5) & 63] | blue[p & 31])
                    : uint16_t(red[(p >> 10) & 31] | green[(p >> 5) & 31] | blue[p & 31]);
    };
    // Without a blend every entry of a table is the same: the span is one colour, the target unread.
    const bool solid = blend == kBlendNone;
    const uint16_t colour = tone(0);
    if (!zTest && !zWrite) {  // the fades: every pixel of the span
        if (solid) std::fill(row + x0, row + x1, colour);
        else if (t.sums) BlendRowBySums<k565>(t, row + x0, x1 - x0);
        else for (int x = x0; x < x1; x++) row[x] = tone(row[x]);
        tBandPixels += uint32_t(x1 - x0);
        return true;
    }
    float z = at[kZ];
    const float dz = dx[kZ];
    uint32_t drawn = 0;
    // The game's depth test (GREATER) without the switch of the others.
    auto run = [&](auto greater) {
        for (int x = x0; x < x1; x++, z += dz) {
            float zf = z * 65535.0f;
            uint32_t zq = !(zf > 0.0f) ? 0u : (zf >= 65535.0f ? 65535u : uint32_t(zf));
            if (greater ? !(zq > zrow[x]) : zTest && !Compare(zFunc, zq, zrow[x])) continue;
            row[x] = solid ? colour : tone(row[x]);
            if (zWrite) zrow[x] = uint16_t(zq);
            drawn++;
        }
    };
    if (f.depth == kDepthGreater) run(std::true_type{});
    else run(std::false_type{});
    tBandPixels += drawn;
    return true;
}

using FastSpanFn = void (*)(const FastSetup&, int, int, int, const float*, const float*, const uint32_t*);

// The table of specialised spans: [texture kind][depth][blend][shade][power-of-two wrapping].
// Texture kinds: 0 none, 1 affine nearest, 2 affine bilinear, 3 perspective nearest, 4 perspective bilinear.
template <int kKind, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
constexpr FastSpanFn kSpanOf = FastSpan<kKind != 0, kKind >= 3, kKind == 2 || kKind == 4, kDepth, kBlend, kShade, kMask && kKind != 0>;

template <int kKind, uint8_t kDepth, uint8_t kBlend>
struct SpanRow {
    static constexpr FastSpanFn fns[2][2] = {{kSpanOf<kKind, kDepth, kBlend, false, false>, kSpanOf<kKind, kDepth, kBlend, false, true>},
                                              {kSpanOf<kKind, kDepth, kBlend, true, false>, kSpanOf<kKind, kDepth, kBlend, true, true>}};
};

template <int kKind>
struct SpanKind {
    static constexpr const FastSpanFn (*rows[3][3])[2] = {
        {SpanRow<kKind, 0, 0>::fns, SpanRow<kKind, 0, 1>::fns, SpanRow<kKind, 0, 2>::fns},
        {SpanRow<kKind, 1, 0>::fns, SpanRow<kKind, 1, 1>::fns, SpanRow<kKind, 1, 2>::fns},
        {SpanRow<kKind, 2, 0>::fns, SpanRow<kKind, 2, 1>::fns, SpanRow<kKind, 2, 2>::fns}};
};

FastSpanFn FindSpan(int kind, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    const FastSpanFn (*const* table)[2] = nullptr;
    switch (kind) {
        case 0: table = SpanKind<0>::rows[depth]; break;
        case 1: table = SpanKind<1>::rows[depth]; break;
        case 2: table = SpanKind<2>::rows[depth]; break;
        case 3: table = SpanKind<3>::rows[depth]; break;
        default: table = SpanKind<4>::rows[depth]; break;
    }
    return table[blend][shade ? 1 : 0][mask ? 1 : 0];
}

// The per-triangle choices of a fast span.
struct SpanChoice {
    FastSpanFn span;
    bool shade;       // colours stepped per pixel (else one colour for the whole span)
    bool tone;        // untextured and of one colour a span: long spans take the tables
    uint8_t blend;
};

void MakeFastSetup(const DrawSetup& s, const TextureCache* cache, FastSetup* f) {
    *f = FastSetup{};
    f->s = &s;
    if (s.tex && cache) {
        f->key = s.colorKey && cache->hasKey;
        f->texels = f->key ? cache->keyed.data() : cache->plain.data();
        f->tw = cache->width, f->th = cache->height;
        f->fw = float(f->tw), f->fh = float(f->th);
        auto mode = [](bool clamp, int32_t size) {
            return clamp ? kAddrClamp : (size & (size - 1)) == 0 ? kAddrMask : kAddrModulo;
        };
        f->addrU = mode(s.clampU, f->tw), f->addrV = mode(s.clampV, f->th);
        f->texAlpha = cache->format == kFmt1555 || cache->format == kFmt4444;
        f->texOpaque = cache->opaque;
        f->map = (s.mapBlend == 1 || s.mapBlend == 3) ? kMapCopy
                 : s.mapBlend == D3DTBLEND_MODULATEALPHA ? kMapModulateAlpha
                                                         : kMapModulate;
    }
    f->is565 = s.target->format == kFmt565;
    f->depth = !(s.zTest && s.zbuf) ? kDepthNone : s.zFunc == D3DCMP_GREATER ? kDepthGreater : kDepthOther;
    f->zWrite = s.zWrite && s.zbuf;
    f->blend = !s.blend ? kBlendNone
               : (s.srcBlend == D3DBLEND_SRCALPHA && s.destBlend == D3DBLEND_INVSRCALPHA) ? kBlendAlpha
                                                                                         : kBlendFactors;
    f->blendNoopWhenOpaque = BlendFactor(s.srcBlend, 255) == 255 && BlendFactor(s.destBlend, 255) == 0;
    bool onlyOpaque = s.alphaTest && Compare(s.alphaFunc, 255 * 257, s.alphaRef);
    for (uint32_t a = 0; a < 255 && onlyOpaque; a++)
        if (Compare(s.alphaFunc, a * 257, s.alphaRef)) onlyOpaque = false;
    f->alphaOpaqueOnly = onlyOpaque;
    // A blend that gives the source itself wherever alpha is 255 is no blend after such a test.
    if (onlyOpaque && f->blendNoopWhenOpaque) f->blend = kBlendNone;
}

// The choices for one triangle of a fast draw.
SpanChoice ChooseSpan(const FastSetup& f, const float* dx, const float* A0, const float* A1, const float* A2) {
    const DrawSetup& s = *f.s;
    SpanChoice c{};
    // Colours that do not change along x are worked out once a span.
    c.shade = !s.flat && (dx[kR] != 0.0f || dx[kG] != 0.0f || dx[kB] != 0.0f || dx[kA] != 0.0f ||
                          dx[kFog] != 0.0f);
    bool tex = f.texels != nullptr;
    c.blend = f.blend;
    // A triangle whose every pixel has alpha 255 needs no blend that keeps the source there.
    bool vertexOpaque = s.flat ? A0[kA] >= 255.0f : (A0[kA] == 255.0f && A1[kA] == 255.0f && A2[kA] == 255.0f);
    bool opaque = !tex ? vertexOpaque
                  : f.map == kMapCopy ? f.texOpaque
                  : f.map == kMapModulateAlpha ? vertexOpaque && f.texOpaque
                  : f.texAlpha ? f.texOpaque
                               : vertexOpaque;
    if (opaque && f.blendNoopWhenOpaque) c.blend = kBlendNone;
    c.tone = !tex && !c.shade;
    int kind = !tex ? 0 : (s.perspective ? 3 : 1) + (s.bilinear ? 1 : 0);
    c.span = FindSpan(kind, f.depth, c.blend, c.shade, tex && f.addrU == kAddrMask && f.addrV == kAddrMask);
    return c;
}

void RunFastSpan(const FastSetup& f, const SpanChoice& c, int y, int x0, int x1, const float* at, const float* dx,
                 const uint32_t* flatColour) {
    uint32_t colour[5];
    if (f.s->flat) memcpy(colour, flatColour, sizeof colour);
    else if (!c.shade)
        colour[0] = ToByte(at[kA]), colour[1] = ToByte(at[kR]), colour[2] = ToByte(at[kG]),
        colour[3] = ToByte(at[kB]), colour[4] = ToByte(at[kFog]);
    // Short spans take the tables only where they are already this colour's (the rest of a quad's rows).
    const bool build = x1 - x0 >= kToneSpanMin;
    if (c.tone && (f.is565 ? ToneSpan<true>(f, c.blend, build, y, x0, x1, at, dx, colour)
                           : ToneSpan<false>(f, c.blend, build, y, x0, x1, at, dx, colour)))
        return;
    c.span(f, y, x0, x1, at, dx, colour);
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

// A draw's rows are dealt out in strips of kBandRows: strip k belongs to band k % bands, so
// every pixel has one owner and the picture is the same for any number of bands.
constexpr int kBandRows = 16;

// With fast null the reference spans draw the triangle. Only the rows of the band are drawn.
void DrawTriangle(const DrawSetup& s, const FastSetup* fast, uint32_t cull, const D3DTLVERTEX* v0,
                  const D3DTLVERTEX* v1, const D3DTLVERTEX* v2, int band, int bands) {
    float area = (v1->sx - v0->sx) * (v2->sy - v0->sy) - (v2->sx - v0->sx) * (v1->sy - v0->sy);
    if (area == 0.0f || !std::isfinite(area)) return;
    // Screen y points down, so a positive area is a clockwise triangle.
    if (cull == D3DCULL_CW && area > 0.0f) return;
    if (cull == D3DCULL_CCW && area < 0.0f) return;
    // Sort by y for the scan.
    const D3DTLVERTEX* t = v0;
    const D3DTLVERTEX* m = v1;
    const D3DTLVERTEX* b = v2;
    if (m->sy < t->sy) std::swap(t, m);
    if (b->sy < t->sy) std::swap(t, b);
    if (b->sy < m->sy) std::swap(m, b);
    int y0 = FirstCentre(t->sy, s.clipY0, s.clipY1);
    int y1 = FirstCentre(b->sy, s.clipY0, s.clipY1);
    if (y0 >= y1) return;
    // A triangle on no strip of this band needs no set-up here.
    if (bands > 1) {
        int first = y0 / kBandRows, last = (y1 - 1) / kBandRows;
        int ahead = ((band - first) % bands + bands) % bands;
        if (first + ahead > last) return;
    }
    float A0[kAttrLanes] = {}, A1[kAttrLanes] = {}, A2[kAttrLanes] = {}, dx[kAttrLanes] = {}, dy[kAttrLanes] = {};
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
    SpanChoice choice{};
    if (fast) choice = ChooseSpan(*fast, dx, A0, A1, A2);
    // Which side the long edge (top to bottom) lies on.
    float side = (m->sx - t->sx) * (b->sy - t->sy) - (b->sx - t->sx) * (m->sy - t->sy);
    bool longLeft = side > 0.0f;
    for (int y = y0; y < y1; y++) {
        if (bands > 1) {
            int strip = y / kBandRows, ahead = ((band - strip) % bands + bands) % bands;
            if (ahead) {
                y = (strip + ahead) * kBandRows - 1;
                continue;
            }
        }
        float yc = float(y) + 0.5f;
        float xl = EdgeX(t, b, yc);
        float xs = yc < m->sy ? EdgeX(t, m, yc) : EdgeX(m, b, yc);
        float xr = xs;
        if (!longLeft) std::swap(xl, xr);
        int x0 = FirstCentre(xl, s.clipX0, s.clipX1);
        int x1 = FirstCentre(xr, s.clipX0, s.clipX1);
        if (x0 >= x1) continue;
        float px = float(x0) + 0.5f - v0->sx, py = yc - v0->sy;
        float at[kAttrLanes];
        for (int i = 0; i < kAttrLanes; i++) at[i] = A0[i] + px * dx[i] + py * dy[i];
        if (fast) RunFastSpan(*fast, choice, y, x0, x1, at, dx, flat);
        else if (!s.tex) ReferenceSpan<false, false, false>(s, y, x0, x1, at, dx, flat);
        else if (s.perspective && s.bilinear) ReferenceSpan<true, true, true>(s, y, x0, x1, at, dx, flat);
        else if (s.perspective) ReferenceSpan<true, true, false>(s, y, x0, x1, at, dx, flat);
        else if (s.bilinear) ReferenceSpan<true, false, true>(s, y, x0, x1, at, dx, flat);
        else ReferenceSpan<true, false, false>(s, y, x0, x1, at, dx, flat);
    }
}

// One triangle list, as each band draws it.
struct BandJob {
    const DrawSetup* s;
    const FastSetup* fast;
    uint32_t cull;
    const D3DTLVERTEX* vertices;
    const uint16_t* indices;
    uint32_t indexCount;
    int bands;
    uint64_t pixels[kD3DMaxBandThreads];
    uint32_t refused;  // counted by band 0
};

void DrawBand(BandJob* job, int band) {
    tBandPixels = 0;
    tTone.valid = false;
    uint32_t refused = 0;
    for (uint32_t i = 0; i + 2 < job->indexCount; i += 3) {
        const D3DTLVERTEX* a = &job->vertices[job->indices[i]];
        const D3DTLVERTEX* b = &job->vertices[job->indices[i + 1]];
        const D3DTLVERTEX* c = &job->vertices[job->indices[i + 2]];
        if (!GoodVertex(*a) || !GoodVertex(*b) || !GoodVertex(*c)) {
            refused++;
            continue;
        }
        DrawTriangle(*job->s, job->fast, job->cull, a, b, c, band, job->bands);
    }
    job->pixels[band] = tBandPixels;
    if (band == 0) job->refused = refused;
}

// The band threads: worker i draws band i + 1 of each job while the drawing thread draws band
// 0. Used only under gD3DTexelMutex, so one draw at a time.
struct BandPool {
    std::mutex mutex;
    std::condition_variable start, done;
    std::vector<std::thread> workers;
    BandJob* job = nullptr;
    uint64_t generation = 0;
    int pending = 0;
    bool quit = false;

    // seen: the last job before this worker started.
    void Work(int band, uint64_t seen) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            start.wait(lock, [&] { return quit || generation != seen; });
            if (quit) return;
            seen = generation;
            BandJob* j = job;
            lock.unlock();
            DrawBand(j, band);
            lock.lock();
            if (--pending == 0) done.notify_one();
        }
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        start.notify_all();
        for (std::thread& t : workers) t.join();
        workers.clear();
        quit = false;
    }
    void Run(BandJob* j) {
        if ((int)workers.size() != j->bands - 1) {
            Stop();
            for (int band = 1; band < j->bands; band++)
                workers.emplace_back([this, band, seen = generation] { Work(band, seen); });
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            job = j;
            generation++;
            pending = (int)workers.size();
        }
        start.notify_all();
        DrawBand(j, 0);
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return pending == 0; });
        job = nullptr;
    }
    ~BandPool() { Stop(); }
};
BandPool gBandPool;

// Below about this many covered pixels (by bounding boxes) a list is quicker drawn alone than
// handed to the band threads.
constexpr float kBandWorkMin = 4096.0f;

float BoxedPixels(const D3DTLVERTEX* vertices, const uint16_t* indices, uint32_t indexCount) {
    float sum = 0.0f;
    for (uint32_t i = 0; i + 2 < indexCount && sum < kBandWorkMin; i += 3) {
        const D3DTLVERTEX &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        float w = std::max({a.sx, b.sx, c.sx}) - std::min({a.sx, b.sx, c.sx});
        float h = std::max({a.sy, b.sy, c.sy}) - std::min({a.sy, b.sy, c.sy});
        if (w > 0.0f && h > 0.0f) sum += w * h;  // false for NaN: refused later anyway
    }
    return sum;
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
    std::lock_guard<std::mutex> texels(gD3DTexelMutex);
    if (!s->textureHandle) {
        uint32_t slot = 0;
        while (slot < kMaxTextures && gTextureSlots[slot]) slot++;
        if (slot == kMaxTextures) return DDERR_OUTOFVIDEOMEMORY;
        gTextureSlots[slot] = s;
        s->textureHandle = slot + 1;
        RefreshTextureCache(&gTextureCaches[slot], s);  // the sampler's copy, made once here
    }
    *handle = s->textureHandle;
    return DD_OK;
}

void D3DForgetSurface(DDSurface* surface) {
    if (!surface || !surface->textureHandle || surface->textureHandle > kMaxTextures) return;
    std::lock_guard<std::mutex> texels(gD3DTexelMutex);
    if (gTextureSlots[surface->textureHandle - 1] == surface) {
        gTextureSlots[surface->textureHandle - 1] = nullptr;
        DropTextureCache(&gTextureCaches[surface->textureHandle - 1]);
    }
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
    TextureCache* cache = nullptr;
    if (s.tex) {
        cache = &gTextureCaches[h - 1];
        RefreshTextureCache(cache, s.tex);
    }
    FastSetup fast;
    MakeFastSetup(s, cache, &fast);
    BandJob job{&s, gD3DReferenceSpans ? nullptr : &fast, cull, vertices, indices, indexCount, 1, {}, 0};
    int bands = std::clamp(gD3DBandThreads, 1, kD3DMaxBandThreads);
    if (bands > 1 && BoxedPixels(vertices, indices, indexCount) >= kBandWorkMin) {
        job.bands = bands;
        gBandPool.Run(&job);
    } else {
        DrawBand(&job, 0);
    }
    for (int band = 0; band < job.bands; band++) gD3DPixelsDrawn += job.pixels[band];
    uint32_t refused = job.refused;
    if (refused) PlatLog("%u triangles with unusable vertices were not drawn", refused);
    return DD_OK;
}
