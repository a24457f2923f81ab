// The device's bilinear spans: four texels filtered a pixel, the states that cost most fixed at
// compile time; the pixels are the plain rasteriser's (docs/device.md).
#include <algorithm>

#include "platform/d3d_spans.h"

namespace spans {
namespace {

// Two texels' worth of bilinear sums in 16-bit lanes: blue, red, green, alpha from the bottom.
inline uint64_t Lanes(uint32_t t) { return uint64_t(t & 0xFF00FF00u) << 24 | (t & 0x00FF00FFu); }

// The reference's four weighted sums exactly (each row first, then the rows), four channels at once.
[[gnu::always_inline]] inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t wx, uint32_t wy) {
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
// What the sampler reads of a draw's texture, held by the span in locals for all its pixels.
struct SpanTexture {
    const uint32_t* texels;
    int32_t tw, th;
    float fw, fh;
    uint8_t addrU, addrV;
    bool key;
};

template <bool kMask>
[[gnu::always_inline]] inline bool BilinearSample(const SpanTexture& f, float u, float v, uint32_t* out) {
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

// One bilinear span with the states that cost most fixed at compile time; the rest are read once
// into locals, so their branches go the same way for the whole span.
template <bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask, bool k565>
uint32_t BilinearSpanOn(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
                const uint32_t* spanColour) {
    const DrawSetup& s = *f.s;
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
    const bool zWrite = f.zWrite, fogOn = s.fog, alphaTest = s.alphaTest, opaqueOnly = f.alphaOpaqueOnly;
    const bool texAlpha = f.texAlpha;
    const uint8_t map = f.map;
    const SpanTexture tex{f.texels, f.tw, f.th, f.fw, f.fh, f.addrU, f.addrV, f.key};
    const uint32_t spanA = kShade ? 0 : spanColour[0], spanR = kShade ? 0 : spanColour[1],
                   spanG = kShade ? 0 : spanColour[2], spanB = kShade ? 0 : spanColour[3],
                   spanFog = kShade ? 0 : spanColour[4];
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
            ca = spanA, cr = spanR, cg = spanG, cb = spanB, fog = spanFog;
        }
        float tu = u, tv = v;
        if (kPersp) {
            float w = 1.0f / q;
            tu *= w, tv *= w;
        }
        uint32_t t;
        if (!BilinearSample<kMask>(tex, tu, tv, &t)) continue;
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
    return drawn;
}

template <bool kPersp>
struct BilinearSpans {
    template <uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
    static uint32_t Fn(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
                       const uint32_t* spanColour) {
        return f.is565 ? BilinearSpanOn<kPersp, kDepth, kBlend, kShade, kMask, true>(f, y, x0, x1, at, dx, spanColour)
                       : BilinearSpanOn<kPersp, kDepth, kBlend, kShade, kMask, false>(f, y, x0, x1, at, dx, spanColour);
    }
};

}  // namespace

FastSpanFn FindBilinearSpan(bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    const size_t i = SpanIndex(depth, blend, shade, mask);
    return persp ? kSpanTable<BilinearSpans<true>>[i] : kSpanTable<BilinearSpans<false>>[i];
}

}  // namespace spans
