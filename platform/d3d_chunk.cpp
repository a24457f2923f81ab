// The device's point-sampled and untextured spans, drawn in chunks of pixels; the pixels are the
// plain rasteriser's (docs/device.md).
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/d3d_spans.h"

namespace spans {
namespace {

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
uint32_t ChunkSpanOn(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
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
    return drawn;
}

template <bool kTex, bool kPersp>
struct ChunkSpans {
    template <uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
    static uint32_t Fn(const FastSetup& f, int y, int x0, int x1, const float* at, const float* dx,
                       const uint32_t* spanColour) {
        constexpr bool kM = kMask && kTex;
        return f.is565 ? ChunkSpanOn<kTex, kPersp, kDepth, kBlend, kShade, kM, true>(f, y, x0, x1, at, dx, spanColour)
                       : ChunkSpanOn<kTex, kPersp, kDepth, kBlend, kShade, kM, false>(f, y, x0, x1, at, dx, spanColour);
    }
};

}  // namespace

FastSpanFn FindChunkSpan(bool tex, bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    const size_t i = SpanIndex(depth, blend, shade, mask);
    if (!tex) return kSpanTable<ChunkSpans<false, false>>[SpanIndex(depth, blend, shade, false)];
    return persp ? kSpanTable<ChunkSpans<true, true>>[i] : kSpanTable<ChunkSpans<true, false>>[i];
}

}  // namespace spans
