// The bilinear spans and their batches, shared by the plain build (d3d_bilinear.cpp) and the AVX2
// build of the same spans (d3d_bilinear_wide.cpp), which compile side by side. Inside platform/
// only.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/d3d_rows.h"
#include "platform/d3d_spans.h"

namespace spans::bilinear {

// Pixels filtered together: a whole vector of 16-bit lanes.
constexpr int kBatch = 8;

// Two channels a 32-bit lane: a texel word 0xAARRGGBB seen as two 16-bit lanes (GGBB, AARR) is
// split into blue and red (low bytes) and green and alpha (high bytes), so every pass below works
// on 16-bit lanes, two a pixel, without narrowing.
constexpr int kPairs = 2 * kBatch;

inline void ToPairs(const uint32_t* words, uint16_t* out) { memcpy(out, words, sizeof(uint32_t) * kBatch); }
inline void FromPairs(const uint16_t* pairs, uint32_t* out) { memcpy(out, pairs, sizeof(uint32_t) * kBatch); }

// The four-texel sums of a pair of channels, exactly the reference's ((t00 (256 - wx) + t10 wx)
// (256 - wy) + (t01 (256 - wx) + t11 wx) wy + 32768) >> 16 in 16-bit lanes: each row's sum is at
// most 255 x 256, and the column's sum is taken as its rows' high and low bytes' products,
// (P + (Q >> 8) + 128) >> 8 being the same integer as (256 P + Q + 32768) >> 16.
[[gnu::always_inline]] inline void FilterPairs(const uint16_t* t00, const uint16_t* t10, const uint16_t* t01,
                                               const uint16_t* t11, const uint16_t* wx, const uint16_t* wy,
                                               bool high, uint16_t* out) {
    for (int i = 0; i < kPairs; i++) {
        uint16_t a = high ? uint16_t(t00[i] >> 8) : uint16_t(t00[i] & 255), b = high ? uint16_t(t10[i] >> 8) : uint16_t(t10[i] & 255);
        uint16_t c = high ? uint16_t(t01[i] >> 8) : uint16_t(t01[i] & 255), d = high ? uint16_t(t11[i] >> 8) : uint16_t(t11[i] & 255);
        uint16_t ix = uint16_t(256 - wx[i]), iy = uint16_t(256 - wy[i]);
        uint16_t top = uint16_t(a * ix + b * wx[i]), bottom = uint16_t(c * ix + d * wx[i]);
        uint16_t hi = uint16_t((top >> 8) * iy + (bottom >> 8) * wy[i]);
        uint16_t lo = uint16_t((top & 255) * iy + (bottom & 255) * wy[i]);
        out[i] = uint16_t(uint16_t(hi + (lo >> 8) + 128) >> 8);
    }
}

// The pixels of a triangle that passed their depth test, waiting to be filtered: each one's place
// in the target and the depth buffer, depth and attributes. A batch gathers pixels of several
// rows (a triangle visits each pixel once, so none is read before an earlier one is written).
// Lanes past the batch's count hold values of earlier pixels (or the starting ones): worked out,
// never written.
struct Batch {
    float q[kBatch], u[kBatch], v[kBatch], r[kBatch], g[kBatch], b[kBatch], a[kBatch], f[kBatch];
    uint16_t* to[kBatch];
    uint16_t* depthTo[kBatch];
    uint16_t z[kBatch];
};

// Filters the first n pixels of the batch, then modulates, tests alpha, fogs, blends and packs
// them lane by lane (texels fetched one by one, there is no gather) and writes those that pass.
// The states that vary only per draw are read here, once a batch.
template <bool kPersp, uint8_t kBlend, bool kShade, bool kMask>
[[gnu::always_inline]] inline uint32_t FilterBatch(const FastSetup& f, const Batch& b, int n,
                                                   const uint32_t* spanColour) {
    const DrawSetup& s = *f.s;
    const bool zWrite = f.zWrite, fogOn = s.fog, alphaTest = s.alphaTest, opaqueOnly = f.alphaOpaqueOnly;
    const bool texAlpha = f.texAlpha, key = f.key;
    const uint8_t map = f.map, addrU = f.addrU, addrV = f.addrV;
    const uint32_t* const texels = f.texels;
    const int32_t tw = f.tw, th = f.th, mu = f.tw - 1, mv = f.th - 1;
    const int rowShift = kMask ? std::countr_zero(uint32_t(tw)) : 0;
    const float fw = f.fw, fh = f.fh;
    const TargetBits target(f.is565);
    const uint32_t alphaFunc = s.alphaFunc, alphaRef = s.alphaRef;
    const uint16_t fogR = uint16_t(s.fogR), fogG = uint16_t(s.fogG), fogB = uint16_t(s.fogB);
    const uint32_t srcBlend = s.srcBlend, destBlend = s.destBlend;
    const uint16_t spanA = uint16_t(spanColour[0]), spanR = uint16_t(spanColour[1]), spanG = uint16_t(spanColour[2]),
                   spanB = uint16_t(spanColour[3]), spanF = uint16_t(spanColour[4]);
    float fu[kBatch], fv[kBatch];
    for (int i = 0; i < kBatch; i++) {
        float tu = b.u[i], tv = b.v[i];
        if constexpr (kPersp) {
            float w = 1.0f / b.q[i];
            tu *= w, tv *= w;
        }
        fu[i] = tu * fw, fv[i] = tv * fh;
    }
    int32_t xa[kBatch], xb[kBatch], ya[kBatch], yb[kBatch];
    uint32_t wx[kBatch], wy[kBatch];
    for (int i = 0; i < kBatch; i++) {
        float sx = fu[i] - 0.5f, sy = fv[i] - 0.5f;
        int32_t ix = FloorToIntLanes(sx), iy = FloorToIntLanes(sy);
        wx[i] = WeightLanes(sx - float(ix)), wy[i] = WeightLanes(sy - float(iy));
        xa[i] = ix, xb[i] = ix + 1, ya[i] = iy, yb[i] = iy + 1;
    }
    if constexpr (kMask) {
        for (int i = 0; i < kBatch; i++)
            xa[i] &= mu, xb[i] &= mu, ya[i] = (ya[i] & mv) << rowShift, yb[i] = (yb[i] & mv) << rowShift;
    } else {
        for (int i = 0; i < kBatch; i++)
            xa[i] = AddressAs(addrU, xa[i], tw), xb[i] = AddressAs(addrU, xb[i], tw),
            ya[i] = AddressAs(addrV, ya[i], th) * tw, yb[i] = AddressAs(addrV, yb[i], th) * tw;
    }
    int32_t i00[kBatch], i10[kBatch], i01[kBatch], i11[kBatch];
    for (int i = 0; i < kBatch; i++) i00[i] = ya[i] + xa[i], i10[i] = ya[i] + xb[i], i01[i] = yb[i] + xa[i], i11[i] = yb[i] + xb[i];
    // Fetched one by one: there is no gather.
    uint32_t t00[kBatch], t10[kBatch], t01[kBatch], t11[kBatch];
    for (int i = 0; i < kBatch; i++)
        t00[i] = texels[i00[i]], t10[i] = texels[i10[i]], t01[i] = texels[i01[i]], t11[i] = texels[i11[i]];
    uint32_t keep[kBatch];
    std::fill(keep, keep + kBatch, 1u);
    if (key) {
        // The nearest texel decides the key; keyed neighbours take its colour, so no key colour
        // bleeds in.
        int32_t ni[kBatch];
        for (int i = 0; i < kBatch; i++) {
            int32_t nx = FloorToIntLanes(fu[i]), ny = FloorToIntLanes(fv[i]);
            nx = kMask ? nx & mu : AddressAs(addrU, nx, tw);
            ny = kMask ? (ny & mv) << rowShift : AddressAs(addrV, ny, th) * tw;
            ni[i] = ny + nx;
        }
        uint32_t nt[kBatch];
        for (int i = 0; i < kBatch; i++) nt[i] = texels[ni[i]];
        for (int i = 0; i < kBatch; i++) {
            keep[i] = nt[i] != kKeyedTexel;
            t00[i] = t00[i] == kKeyedTexel ? nt[i] : t00[i], t10[i] = t10[i] == kKeyedTexel ? nt[i] : t10[i];
            t01[i] = t01[i] == kKeyedTexel ? nt[i] : t01[i], t11[i] = t11[i] == kKeyedTexel ? nt[i] : t11[i];
        }
    }
    // Each pixel's weights in both lanes of its pair.
    uint32_t wx2[kBatch], wy2[kBatch];
    for (int i = 0; i < kBatch; i++) wx2[i] = wx[i] | wx[i] << 16, wy2[i] = wy[i] | wy[i] << 16;
    uint16_t p00[kPairs], p10[kPairs], p01[kPairs], p11[kPairs], pwx[kPairs], pwy[kPairs];
    ToPairs(t00, p00), ToPairs(t10, p10), ToPairs(t01, p01), ToPairs(t11, p11), ToPairs(wx2, pwx), ToPairs(wy2, pwy);
    // br: blue and red of each pixel; ga: green and alpha.
    uint16_t br[kPairs], ga[kPairs];
    FilterPairs(p00, p10, p01, p11, pwx, pwy, false, br);
    FilterPairs(p00, p10, p01, p11, pwx, pwy, true, ga);
    // The vertex colour in the same pairs; where the result keeps the vertex's alpha (or the
    // texel's, under MODULATE), the other side of the product is 255, which changes nothing.
    uint16_t vbr[kPairs], vga[kPairs];
    if constexpr (kShade) {
        uint32_t w0[kBatch], w1[kBatch];
        for (int i = 0; i < kBatch; i++)
            w0[i] = uint32_t(ToByteLanes(b.b[i])) | uint32_t(ToByteLanes(b.r[i])) << 16,
            w1[i] = uint32_t(ToByteLanes(b.g[i])) | uint32_t(ToByteLanes(b.a[i])) << 16;
        ToPairs(w0, vbr), ToPairs(w1, vga);
    } else {
        for (int i = 0; i < kPairs; i += 2) vbr[i] = spanB, vbr[i + 1] = spanR, vga[i] = spanG, vga[i + 1] = spanA;
    }
    if (map == kMapCopy) {
        // The texel as it is.
    } else if (map == kMapModulateAlpha) {
        for (int i = 0; i < kPairs; i++) br[i] = Div255Lanes(uint16_t(br[i] * vbr[i])), ga[i] = Div255Lanes(uint16_t(ga[i] * vga[i]));
    } else {
        // MODULATE: the texel's alpha where it has one, else the vertex's (every such texel's
        // alpha is 255, so its product is the vertex's alpha).
        if (texAlpha) for (int i = 1; i < kPairs; i += 2) vga[i] = 255;
        for (int i = 0; i < kPairs; i++) br[i] = Div255Lanes(uint16_t(br[i] * vbr[i])), ga[i] = Div255Lanes(uint16_t(ga[i] * vga[i]));
    }
    uint32_t alpha[kBatch];
    {
        uint32_t ga32[kBatch];
        FromPairs(ga, ga32);
        for (int i = 0; i < kBatch; i++) alpha[i] = ga32[i] >> 16;
    }
    if (alphaTest) {
        if (opaqueOnly)
            for (int i = 0; i < kBatch; i++) keep[i] = alpha[i] == 255 ? keep[i] : 0;
        else
            for (int i = 0; i < n; i++) keep[i] = Compare(alphaFunc, alpha[i] * 257, alphaRef) ? keep[i] : 0;
    }
    if (fogOn) {
        // Alpha is not fogged: its side takes a factor of 255 and no fog colour.
        uint16_t fbr[kPairs], fga[kPairs], cbr[kPairs], cga[kPairs];
        if constexpr (kShade) {
            uint32_t w[kBatch];
            for (int i = 0; i < kBatch; i++) {
                uint32_t g = ToByteLanes(b.f[i]);
                w[i] = g | g << 16;
            }
            ToPairs(w, fbr);
            for (int i = 0; i < kBatch; i++) w[i] = (w[i] & 0xFFFF) | 255u << 16;
            ToPairs(w, fga);
        } else {
            for (int i = 0; i < kPairs; i += 2) fbr[i] = fbr[i + 1] = fga[i] = spanF, fga[i + 1] = 255;
        }
        for (int i = 0; i < kPairs; i += 2) cbr[i] = fogB, cbr[i + 1] = fogR, cga[i] = fogG, cga[i + 1] = 0;
        for (int i = 0; i < kPairs; i++)
            br[i] = Div255Lanes(uint16_t(br[i] * fbr[i] + cbr[i] * uint16_t(255 - fbr[i]))),
            ga[i] = Div255Lanes(uint16_t(ga[i] * fga[i] + cga[i] * uint16_t(255 - fga[i])));
    }
    uint32_t br32[kBatch], ga32[kBatch];
    if constexpr (kBlend != kBlendNone) {
        uint32_t e0[kBatch], e1[kBatch];
        for (int i = 0; i < kBatch; i++) {
            uint16_t er, eg, eb;
            target.Expand(*b.to[i], &er, &eg, &eb);
            e0[i] = uint32_t(eb) | uint32_t(er) << 16, e1[i] = eg;
        }
        if constexpr (kBlend == kBlendAlpha) {
            uint32_t a2[kBatch];
            for (int i = 0; i < kBatch; i++) a2[i] = alpha[i] | alpha[i] << 16;
            uint16_t pa[kPairs], pe0[kPairs], pe1[kPairs];
            ToPairs(a2, pa), ToPairs(e0, pe0), ToPairs(e1, pe1);
            for (int i = 0; i < kPairs; i++) {
                uint16_t h = uint16_t(255 - pa[i]);
                br[i] = Div255Lanes(uint16_t(br[i] * pa[i] + pe0[i] * h));
                ga[i] = Div255Lanes(uint16_t(ga[i] * pa[i] + pe1[i] * h));
            }
            FromPairs(br, br32), FromPairs(ga, ga32);
        } else {
            FromPairs(br, br32), FromPairs(ga, ga32);
            for (int i = 0; i < kBatch; i++) {
                uint32_t fs = BlendFactor(srcBlend, alpha[i]), fd = BlendFactor(destBlend, alpha[i]);
                uint32_t cb = std::min<uint32_t>(Div255((br32[i] & 0xFFFF) * fs + (e0[i] & 0xFFFF) * fd), 255);
                uint32_t cr = std::min<uint32_t>(Div255((br32[i] >> 16) * fs + (e0[i] >> 16) * fd), 255);
                uint32_t cg = std::min<uint32_t>(Div255((ga32[i] & 0xFFFF) * fs + e1[i] * fd), 255);
                br32[i] = cb | cr << 16, ga32[i] = cg;
            }
        }
    } else {
        FromPairs(br, br32), FromPairs(ga, ga32);
    }
    uint32_t out[kBatch];
    for (int i = 0; i < kBatch; i++)
        out[i] = ((br32[i] >> 16) >> 3) << target.redShift | ((ga32[i] & 0xFFFF) >> target.greenUp) << 5 |
                 (br32[i] & 0xFFFF) >> 3;
    if (!key && !alphaTest) {  // every kept pixel is drawn
        for (int i = 0; i < n; i++) *b.to[i] = uint16_t(out[i]);
        if (zWrite)
            for (int i = 0; i < n; i++) *b.depthTo[i] = b.z[i];
        return uint32_t(n);
    }
    uint32_t written = 0;
    for (int i = 0; i < n; i++) {
        if (!keep[i]) continue;
        *b.to[i] = uint16_t(out[i]);
        if (zWrite) *b.depthTo[i] = b.z[i];
        written++;
    }
    return written;
}

// A triangle's batch and how many pixels it holds, with the span colour its pixels were given.
struct TriangleBatch {
    Batch b;
    int n = 0;
    uint32_t colour[5] = {};
};

// One bilinear span with the states that cost most fixed at compile time; the rest (the target's
// format, the colour key, fog, the alpha test, the rarer depth functions and blend factors) are
// read once into locals, so their branches go the same way for the whole span.
// The attribute chains and the depth test go one pixel at a time as the reference's do; the
// pixels that pass are kept in the triangle's batch, and a full batch is filtered by Filter::Run,
// as each build has it (a batch of pixels of one span colour: one of another is filtered first).
template <class Filter, bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
[[gnu::always_inline]] inline uint32_t BilinearSpanOn(const FastSetup& f, TriangleBatch& tb, int y, int x0, int x1,
                                                      const float* at, const float* dx, const uint32_t* spanColour) {
    const DrawSetup& s = *f.s;
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
    const bool zWrite = f.zWrite;
    const uint32_t zFunc = s.zFunc;
    const float dq = dx[kRhw], du = dx[kU], dv = dx[kV], dz = dx[kZ];
    const float dr = dx[kR], dg = dx[kG], db = dx[kB], da = dx[kA], df = dx[kFog];
    float q = at[kRhw], u = at[kU], v = at[kV], z = at[kZ];
    float fr = at[kR], fg = at[kG], fb = at[kB], fa = at[kA], ff = at[kFog];
    const bool depth = kDepth != kDepthNone || zWrite;
    Batch& b = tb.b;
    int n = tb.n;
    uint32_t drawn = 0;
    if constexpr (!kShade) {
        if (n > 0 && !std::equal(spanColour, spanColour + 5, tb.colour))
            drawn += Filter::template Run<kPersp, kBlend, kShade, kMask>(f, b, n, tb.colour), n = 0;
        std::copy(spanColour, spanColour + 5, tb.colour);
    }
    // The triangle's next span is most likely on the next row, over about these columns: its depth
    // and target lines are asked for now, so they have come from memory when it starts.
    for (int ahead = y + 1; ahead <= y + 2 && ahead < s.clipY1; ahead++) {
        if (depth) __builtin_prefetch(Row16(s.zbuf, ahead) + x0), __builtin_prefetch(Row16(s.zbuf, ahead) + x1 - 1);
        __builtin_prefetch(Row16(s.target, ahead) + x0, 1), __builtin_prefetch(Row16(s.target, ahead) + x1 - 1, 1);
    }
    int x = x0;
    for (;;) {
        for (; x < x1 && n < kBatch; x++) {
            uint32_t zq = 0;
            bool pass = true;
            if (depth) {
                float zf = z * 65535.0f;
                zq = !(zf > 0.0f) ? 0u : (zf >= 65535.0f ? 65535u : uint32_t(zf));
                if (kDepth == kDepthGreater) pass = zq > zrow[x];
                if (kDepth == kDepthOther) pass = Compare(zFunc, zq, zrow[x]);
                b.depthTo[n] = zrow + x;
            }
            // Stored for every pixel, kept (counted) for those that pass.
            b.to[n] = row + x, b.z[n] = uint16_t(zq), b.u[n] = u, b.v[n] = v;
            if constexpr (kPersp) b.q[n] = q;
            if constexpr (kShade) b.r[n] = fr, b.g[n] = fg, b.b[n] = fb, b.a[n] = fa, b.f[n] = ff;
            n += pass;
            // Only the attributes this span reads are stepped (adding 0 is no step: it turns -0 to +0).
            if constexpr (kPersp) q += dq;
            u += du, v += dv;
            if (depth) z += dz;
            if constexpr (kShade) fr += dr, fg += dg, fb += db, fa += da, ff += df;
        }
        if (x >= x1) break;
        drawn += Filter::template Run<kPersp, kBlend, kShade, kMask>(f, b, n, spanColour);
        n = 0;
    }
    tb.n = n;
    return drawn;
}

// A triangle's bilinear spans (TriangleRows), each row's pixels gathered as they come into batches
// that run on over the rows; the last one filtered at the end.
template <class Filter, bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
[[gnu::always_inline]] inline uint32_t BilinearTriangleOn(const FastSetup& f, const TriangleRows& t) {
    TriangleBatch tb;
    Batch& b = tb.b;
    // Only the lanes the filter reads are given starting values (a cleared batch costs more than
    // a small triangle's pixels); the places start at the target's first pixel.
    std::fill(b.q, b.q + kBatch, 1.0f), std::fill(b.u, b.u + kBatch, 0.0f), std::fill(b.v, b.v + kBatch, 0.0f);
    std::fill(b.to, b.to + kBatch, Row16(f.s->target, 0)), std::fill(b.z, b.z + kBatch, uint16_t(0));
    if constexpr (kShade)
        for (float* a : {b.r, b.g, b.b, b.a, b.f}) std::fill(a, a + kBatch, 0.0f);
    uint32_t drawn = DrawEachSpan<kShade>(f, t, [&](int y, int x0, int x1, const float* at, const uint32_t* colour)
                                                    __attribute__((always_inline)) {
        return BilinearSpanOn<Filter, kPersp, kDepth, kBlend, kShade, kMask>(f, tb, y, x0, x1, at, t.dx, colour);
    });
    if (tb.n > 0) drawn += Filter::template Run<kPersp, kBlend, kShade, kMask>(f, b, tb.n, tb.colour);
    return drawn;
}

// One build's triangles, from Of<...>::Rows, indexed by perspective x 36 + depth x 12 + blend x 4 +
// shade x 2 + mask: the states a span fixes at compile time.
template <template <bool, uint8_t, uint8_t, bool, bool> class Of, size_t... I>
constexpr std::array<FastTriangleFn, sizeof...(I)> BilinearTriangles(std::index_sequence<I...>) {
    return {&Of<(I / 36) != 0, uint8_t(I / 12 % 3), uint8_t(I / 4 % 3), (I / 2 % 2) != 0, (I % 2) != 0>::Rows...};
}
template <template <bool, uint8_t, uint8_t, bool, bool> class Of>
constexpr auto kBilinearTriangles = BilinearTriangles<Of>(std::make_index_sequence<72>{});

inline size_t BilinearIndex(bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    return (persp ? 36 : 0) + size_t(depth) * 12 + size_t(blend) * 4 + (shade ? 2 : 0) + (mask ? 1 : 0);
}

// The AVX2 build's triangle function, or null where the machine (or the compiler's target) has none.
FastTriangleFn FindWideBilinearTriangle(bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask);

}  // namespace spans::bilinear
