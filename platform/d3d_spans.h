// The device's fast spans, shared by its files: the states of a draw as the spans read them, the
// texel and pixel conversions, and where each kind of span is found. Inside platform/ only.
#pragma once

#include <array>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/d3d.h"

namespace spans {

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
    // The surface's change count, bytes and size it was made at: a write through the display's
    // calls raises the count, a new set of bytes moves the pointer.
    uint32_t changes;
    const uint8_t* bytes;
    size_t size;
    std::vector<uint32_t> plain;  // every texel's colour
    std::vector<uint32_t> keyed;  // the same with the key range's texels as kKeyedTexel
};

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
    // With an alpha test: whether the alpha values it passes make one run alphaLo .. alphaHi
    // (alphaLo > alphaHi: none pass), so a pixel's test is two compares.
    bool alphaRun;
    uint16_t alphaLo, alphaHi;
    // Whether the point-sampled spans test the key themselves: a keyed texel's word has alpha 0,
    // so where a pixel's alpha is the texel's (or a product of it) and the alpha test refuses 0,
    // the test drops what the key would.
    bool keyTest;
};

inline int32_t AddressAs(uint8_t mode, int32_t i, int32_t size) {
    if (mode == kAddrMask) return i & (size - 1);
    if (mode == kAddrClamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    int32_t m = i % size;
    return m < 0 ? m + size : m;
}

// The target's 16-bit format as values, so one span serves 5-6-5 and 5-5-5: red at redShift,
// green greenMask wide at bit 5, blue at 0. For packing in 16-bit lanes a channel's kept bits go
// to their place by a product (redPlace, greenPlace), which stays in those lanes as a shift by a
// variable does not.
struct TargetBits {
    int redShift, greenUp, greenDown;
    uint16_t greenMask, greenKeep, redPlace, greenPlace;
    explicit TargetBits(bool is565)
        : redShift(is565 ? 11 : 10), greenUp(is565 ? 2 : 3), greenDown(is565 ? 4 : 2), greenMask(is565 ? 63 : 31),
          greenKeep(is565 ? 0xFC : 0xF8), redPlace(is565 ? 256 : 128), greenPlace(is565 ? 8 : 4) {}
    // On one pixel (T uint16_t) or on a vector of 16-bit lanes.
    template <class T>
    void Expand(const T& p, T* r, T* g, T* b) const {
        const T r5 = T((p >> redShift) & 31), gi = T((p >> 5) & greenMask), b5 = T(p & 31);
        *r = T(r5 << 3 | r5 >> 2), *g = T(gi << greenUp | gi >> greenDown), *b = T(b5 << 3 | b5 >> 2);
    }
    template <class T>
    T Pack(const T& r, const T& g, const T& b) const {
        return T(T((r & 0xF8) * redPlace) | T((g & greenKeep) * greenPlace) | T(b >> 3));
    }
};

// ---- Lane forms of the conversions above, for loops the compiler vectorises: the clamps pick the
// float's bits by masks made of compares (compares as selects would keep the loop scalar), and
// give the same integers as the plain forms for every value (NaN, infinities, past 2^30).
inline int32_t FloatBitsOf(float v) { return std::bit_cast<int32_t>(v); }
inline int32_t LaneMask(bool b) { return -int32_t(b); }

// v clamped to 0 .. hi (a positive float), NaN taken as 0: !(v > 0) ? 0 : v >= hi ? hi : v.
inline float ClampToLane(float v, float hi) {
    int32_t pos = LaneMask(v > 0.0f), top = LaneMask(v >= hi);
    return std::bit_cast<float>((FloatBitsOf(v) & pos & ~top) | (FloatBitsOf(hi) & top));
}

// FloorToInt exactly, its clamps to +-2^30 (NaN to -2^30) as masks.
inline int32_t FloorToIntLanes(float v) {
    constexpr float kLo = -1073741824.0f, kHi = 1073741824.0f;
    int32_t above = LaneMask(v > kLo), top = LaneMask(v >= kHi);
    float c = std::bit_cast<float>((FloatBitsOf(v) & above & ~top) | (FloatBitsOf(kLo) & ~above) | (FloatBitsOf(kHi) & top));
    int32_t i = int32_t(c);
    return i - int32_t(float(i) > c);
}

// ToByte and Weight exactly.
inline uint16_t ToByteLanes(float v) { return uint16_t(int32_t(ClampToLane(v, 255.0f) + 0.5f)); }
inline uint16_t WeightLanes(float fraction) { return uint16_t(int32_t(ClampToLane(fraction, 1.0f) * 256.0f)); }

// Vectors of four or eight floats or words and of eight 16-bit lanes (the compiler's generic
// vectors, no target's own). The plain build works in vectors of four, the AVX2 build in vectors
// of eight: vectors wider than the target's registers are split badly (their compares and selects
// one lane at a time), so each build names the width it has (Lanes<kW>).
typedef float Lanes4 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));
typedef int32_t Ints8 __attribute__((vector_size(32)));
typedef uint16_t Shorts8 __attribute__((vector_size(16)));
typedef uint16_t Shorts16 __attribute__((vector_size(32)));

// kN 16-bit lanes as one vector: a chunk's lanes of either build, kept in one register.
template <int kN> struct ShortLanes;
template <> struct ShortLanes<8> {
    using Type = Shorts8;
};
template <> struct ShortLanes<16> {
    using Type = Shorts16;
};
template <int kN> using Shorts = typename ShortLanes<kN>::Type;

template <int kW> struct Lanes;
template <> struct Lanes<4> {
    using Floats = Lanes4;
    using Ints = Ints4;
};
template <> struct Lanes<8> {
    using Floats = Lanes8;
    using Ints = Ints8;
};

// kN floats or words as a build's vectors of kW, which the compiler keeps in registers.
template <int kN, int kW> struct FloatLanes {
    typename Lanes<kW>::Floats part[kN / kW];
};
template <int kN, int kW> struct WordLanes {
    typename Lanes<kW>::Ints part[kN / kW];
};

// The low halves of kN words (each below 2^16 and not negative, as the callers' are), as one
// vector: kN is two of the build's vectors.
template <int kN, int kW>
inline Shorts<kN> LowHalves(const WordLanes<kN, kW>& words) {
    static_assert(kN == 2 * kW);
    Shorts<kN> lo, hi;
    memcpy(&lo, &words.part[0], sizeof lo), memcpy(&hi, &words.part[1], sizeof hi);
    if constexpr (kW == 8)
        return __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    else
        return __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
}

// kN floats times scale, a vector at a time, clamped to 0 .. hi (NaN to 0: the low clamp a mask,
// the high one a select of two floats), rounded (kRound) or truncated to 16-bit lanes.
template <bool kRound, int kN, int kW>
inline Shorts<kN> ClampedHalves(const FloatLanes<kN, kW>& v, float scale, float hi) {
    using I = typename Lanes<kW>::Ints;
    WordLanes<kN, kW> words;
    for (int h = 0; h < kN / kW; h++) {
        auto c = v.part[h] * scale;
        I bits;
        memcpy(&bits, &c, sizeof bits);
        bits &= c > 0.0f;
        memcpy(&c, &bits, sizeof c);
        c = c < hi ? c : hi;
        if constexpr (kRound) c += 0.5f;
        words.part[h] = __builtin_convertvector(c, I);
    }
    return LowHalves(words);
}

// ToByte of kN values (the same integers).
template <int kN, int kW>
inline Shorts<kN> ToBytes(const FloatLanes<kN, kW>& v) { return ClampedHalves<true>(v, 1.0f, 255.0f); }
inline void ToBytes(const float* v, uint16_t* out) {
    FloatLanes<8, 4> lanes;
    memcpy(&lanes, v, sizeof lanes);
    const Shorts8 bytes = ToBytes(lanes);
    memcpy(out, &bytes, sizeof bytes);
}

// kN depths quantised as the plain spans quantise them (ClampToLane(z x 65535, 65535)).
template <int kN, int kW>
inline Shorts<kN> DepthLanes(const FloatLanes<kN, kW>& z) { return ClampedHalves<false>(z, 65535.0f, 65535.0f); }

// Div255 in 16 bits: exact for every x up to 255 x 255, on one value (T uint16_t) or on a vector
// of 16-bit lanes.
template <class T>
inline T Div255Lanes(const T& x) {
    const T y = T(x + 128);
    return T(T(y + (y >> 8)) >> 8);
}

// The largest 16-bit depth a span's stepped depths can reach, z0 + dz added one pixel after the
// other n - 1 times and quantised as the spans do: each addition rounds by at most 2^-24 of its
// result, so the straight-line end value plus more than all of those roundings is above every
// stepped value, and the quantising keeps that order. 65535 where the depths are not finite.
inline uint32_t SpanDepthCeiling(float z0, float dz, int n) {
    if (!(std::isfinite(z0) && std::isfinite(dz))) return 65535;
    const double a = z0, d = dz, count = double(n);
    const double slack = (count + 2.0) * (std::fabs(a) + count * std::fabs(d)) * 0x1p-22 + 0x1p-126;
    const double q = (std::max(a, a + (count - 1.0) * d) + slack) * 65535.0;
    return q <= 0.0 ? 0u : q >= 65535.0 ? 65535u : uint32_t(q);
}

// Lane masks for the last lanes of eight: from kLanesFrom + 8 - k, lanes k and on are set.
constexpr std::array<uint16_t, 16> kLanesFrom = {0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// Whether any of eight stored depths (the lanes of select) lies below top, in 16-bit lanes.
inline bool AnyBelow(const uint16_t* zrow, int x, uint16_t top, const uint16_t* select) {
    uint16_t z[8], below[8];
    memcpy(z, zrow + x, sizeof z);
    for (int i = 0; i < 8; i++) below[i] = uint16_t((z[i] < top ? 0xFFFF : 0) & select[i]);
    uint64_t lo, hi;
    memcpy(&lo, below, 8), memcpy(&hi, below + 4, 8);
    return (lo | hi) != 0;
}

// Whether no pixel of a span can pass a GREATER depth test: every stored depth from x0 to x1 is at
// least the span's ceiling. Asked before anything of the span is stepped; most hidden spans of a
// frame are wholly hidden. Eight depths a test, the last eight of the span again for its end.
[[gnu::always_inline]] inline bool SpanHiddenByGreater(const uint16_t* zrow, int x0, int x1, float z0, float dz) {
    const uint16_t top = uint16_t(SpanDepthCeiling(z0, dz, x1 - x0));
    const uint16_t* all = kLanesFrom.data() + 8;
    int x = x0;
    for (; x + 8 <= x1; x += 8)
        if (AnyBelow(zrow, x, top, all)) return false;
    if (x == x1) return true;
    if (x1 >= 8) return !AnyBelow(zrow, x1 - 8, top, kLanesFrom.data() + 8 - (x - (x1 - 8)));
    for (; x < x1; x++)
        if (zrow[x] < top) return false;
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
// Whether this processor runs the spans' AVX2 builds, asked of it once.
inline bool MachineHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

// A fast span: draws the pixels of row y from x0 to x1 and gives how many it wrote.
using FastSpanFn = uint32_t (*)(const FastSetup&, int y, int x0, int x1, const float* at, const float* dx,
                                const uint32_t* spanColour);

// The untextured spans of one colour that the tone tables leave, in d3d_chunk.cpp.
FastSpanFn FindChunkSpan(uint8_t depth, uint8_t blend);

}  // namespace spans
