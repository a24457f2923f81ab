// The point-sampled and untextured spans in chunks of pixels, shared by the plain build
// (d3d_chunk.cpp) and the AVX2 build of the same spans (d3d_chunk_wide.cpp), which compile side by
// side. Inside platform/ only.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/d3d_rows.h"
#include "platform/d3d_spans.h"

namespace spans::chunk {

// ---- Point-sampled and untextured spans in chunks: the chains of attributes stepped one pixel at
// a time as the reference steps them, then each pass of the chunk done for all its pixels at once
// on small arrays the compiler keeps in vector registers. Pixels that fail a test are worked out
// too but written back unchanged, so one branch a chunk replaces several a pixel. A chunk is two
// of the build's float vectors: 8 pixels in the plain build's vectors of four, 16 in the AVX2
// build's vectors of eight, whose 16-bit passes then fill its registers too.
template <int kW> constexpr int kChunkOf = 2 * kW;

// FloorToInt(v) & mask in lanes, for a power-of-two mask below 2^30: where FloorToInt clamps (NaN,
// |v| >= 2^30, told by the magnitude's bits) the masked result is 0, as it is for 0 itself.
// kInside: every lane is known to lie inside +-2^30 (PlacesInside), so no lane is clamped.
template <bool kInside, class F, class I>
inline void FloorMask(const F& v, const I& mask, I* out) {
    F c = v;
    if constexpr (!kInside) {
        I bits;
        memcpy(&bits, &v, sizeof bits);
        const I inside = (bits & 0x7FFFFFFF) < 0x4E800000;
        bits &= inside;
        memcpy(&c, &bits, sizeof c);
    }
    const I i = __builtin_convertvector(c, I);
    *out = (i + (__builtin_convertvector(i, F) > c)) & mask;  // a true compare is -1
}

// Whether every texel coordinate a triangle's chunks work out (u and v, over rhw where
// perspective, times the texture's size) lies inside +-2^29, so FloorMask clamps none. Each
// attribute is a plane over the box that holds every pixel the chunks step through (the
// triangle's extent a pixel wider each side, and a chunk past its right end), so its extremes
// lie at the box's corners; the rounded row starts and the stepped values stray from that plane
// by at most one 2^-24 of a value no larger than g for each of the N + 5 roundings on the way to
// a pixel (bounded by e, with room to spare). The three roundings after the chains (the
// reciprocal and the two products) add at most 2^-24 each, well inside the margin to 2^30.
template <bool kPersp, int kN>
inline bool PlacesInside(const TriangleRows& t, float fw, float fh) {
    const float vx[3] = {t.longEdge.ax, t.longEdge.ax + t.longEdge.dx, t.upper.ax + t.upper.dx};
    const double xa = std::max(double(std::min({vx[0], vx[1], vx[2]})) - 1.0, double(t.clipX0)) - t.originX;
    const double xb = std::min(double(std::max({vx[0], vx[1], vx[2]})) + 1.0, double(t.clipX1)) + kN - t.originX;
    const double ya = t.y0 + 0.5 - t.originY, yb = t.y1 - 0.5 - t.originY;
    const double xm = std::max(std::fabs(xa), std::fabs(xb)), ym = std::max(std::fabs(ya), std::fabs(yb));
    const double steps = std::max(xb - xa, 0.0) + 2.0;
    struct Reach {
        double lo, hi;
    };
    auto reach = [&](int i) {  // a NaN or infinity anywhere gives a NaN bound, which fails below
        const double a = t.A0[i], dx = t.dx[i], dy = t.dy[i];
        const double g = std::fabs(a) + xm * std::fabs(dx) + ym * std::fabs(dy);
        const double e = g * (steps + 8.0) * 0x1p-21 + 0x1p-126;
        const double c[4] = {a + xa * dx + ya * dy, a + xb * dx + ya * dy, a + xa * dx + yb * dy,
                             a + xb * dx + yb * dy};
        return Reach{std::min({c[0], c[1], c[2], c[3]}) - e, std::max({c[0], c[1], c[2], c[3]}) + e};
    };
    const Reach u = reach(kU), v = reach(kV);
    const double um = std::max(-u.lo, u.hi) * double(fw), vm = std::max(-v.lo, v.hi) * double(fh);
    if constexpr (kPersp) {
        const Reach q = reach(kRhw);
        return q.lo > 0x1p-64 && um < 0x1p29 * q.lo && vm < 0x1p29 * q.lo;
    } else {
        return um < 0x1p29 && vm < 0x1p29;
    }
}

// Four attributes' chains over a chunk at once: every attribute keeps its own chain of additions
// as the reference adds them while one vector addition steps them all; the pixels' vectors are
// then turned by shuffles into one row an attribute (a, b, c, d: lanes 0 to 3), eight pixels at a
// time. In the plain build a chain is lane k of a vector of four (pixel i's is the last pixel's
// plus attribute k's step). In vectors of eight the two halves are pixels i and i + 4, each
// stepped from its own last value, so one addition gives the pair each shuffle turns at once
// (the pairs i + 4 .. i + 7 of each eight are stepped through, not used).
template <int kW> using ChainLanes = std::conditional_t<kW == 8, Lanes8, Lanes4>;

// A chain's start for a build: the first pixel's values (and in vectors of eight the fifth's,
// four additions on) and its step.
template <int kW>
inline void StartChain(const float* at, const float* dx, ChainLanes<kW>* value, ChainLanes<kW>* step) {
    Lanes4 p, s;
    memcpy(&p, at, sizeof p), memcpy(&s, dx, sizeof s);
    if constexpr (kW == 8) {
        const Lanes4 p4 = p + s + s + s + s;
        *value = __builtin_shufflevector(p, p4, 0, 1, 2, 3, 4, 5, 6, 7);
        *step = __builtin_shufflevector(s, s, 0, 1, 2, 3, 4, 5, 6, 7);
    } else {
        *value = p, *step = s;
    }
}

template <int kN, int kW>
inline void Chains4(ChainLanes<kW>* value, ChainLanes<kW> step, FloatLanes<kN, kW>* a, FloatLanes<kN, kW>* b,
                    FloatLanes<kN, kW>* c, FloatLanes<kN, kW>* d) {
#pragma GCC unroll 2
    for (int block = 0; block < kN / 8; block++) {
        if constexpr (kW == 8) {
            const Lanes8 q0 = *value, q1 = q0 + step, q2 = q1 + step, q3 = q2 + step;
            Lanes8 next = q3 + step;  // pixels 4 and 8 of the block
#pragma GCC unroll 4
            for (int k = 0; k < 4; k++) next += step;
            *value = next;
            const Lanes8 t0 = __builtin_shufflevector(q0, q1, 0, 8, 1, 9, 4, 12, 5, 13);
            const Lanes8 t1 = __builtin_shufflevector(q2, q3, 0, 8, 1, 9, 4, 12, 5, 13);
            const Lanes8 t2 = __builtin_shufflevector(q0, q1, 2, 10, 3, 11, 6, 14, 7, 15);
            const Lanes8 t3 = __builtin_shufflevector(q2, q3, 2, 10, 3, 11, 6, 14, 7, 15);
            a->part[block] = __builtin_shufflevector(t0, t1, 0, 1, 8, 9, 4, 5, 12, 13);
            b->part[block] = __builtin_shufflevector(t0, t1, 2, 3, 10, 11, 6, 7, 14, 15);
            c->part[block] = __builtin_shufflevector(t2, t3, 0, 1, 8, 9, 4, 5, 12, 13);
            d->part[block] = __builtin_shufflevector(t2, t3, 2, 3, 10, 11, 6, 7, 14, 15);
        } else {
#pragma GCC unroll 2
            for (int h = 2 * block; h < 2 * block + 2; h++) {
                Lanes4 p0 = *value, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
                *value = p3 + step;
                Lanes4 t0 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5), t1 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5);
                Lanes4 t2 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7), t3 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
                a->part[h] = __builtin_shufflevector(t0, t1, 0, 1, 4, 5), b->part[h] = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
                c->part[h] = __builtin_shufflevector(t2, t3, 0, 1, 4, 5), d->part[h] = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
            }
        }
    }
}

// One attribute's chain in lane 0 of a vector (the others padding): its values in a row.
template <int kN, int kW>
inline void Chain1(Lanes4* value, Lanes4 step, FloatLanes<kN, kW>* a) {
    float row[kN];
#pragma GCC unroll 4
    for (int h = 0; h < kN; h += 4) {
        Lanes4 p0 = *value, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
        *value = p3 + step;
        Lanes4 t0 = __builtin_shufflevector(p0, p1, 0, 4, 0, 4), t1 = __builtin_shufflevector(p2, p3, 0, 4, 0, 4);
        Lanes4 r = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
        memcpy(row + h, &r, sizeof r);
    }
    memcpy(a, row, sizeof row);
}

// A chunk's texels (at: each one's place in the texture, x + y x width, as two of the build's
// vectors of words), fetched one by one (there is no gather) and split into their halves for the
// 16-bit passes. The halves go through arrays, from which the compiler packs whole vectors (from
// shuffles of the fetched words it would insert each half by itself).
template <int kN, int kW>
[[gnu::always_inline]] inline void Fetch(const uint32_t* texels, const typename Lanes<kW>::Ints* places,
                                         Shorts<kN>* loLanes, Shorts<kN>* hiLanes) {
    uint32_t at[kN];
    memcpy(at, places, sizeof at);
    uint16_t lo[kN], hi[kN];
#pragma GCC unroll 2
    for (int b = 0; b < kN; b += 8) {
        uint32_t t0 = texels[at[b]], t1 = texels[at[b + 1]], t2 = texels[at[b + 2]], t3 = texels[at[b + 3]];
        uint32_t t4 = texels[at[b + 4]], t5 = texels[at[b + 5]], t6 = texels[at[b + 6]], t7 = texels[at[b + 7]];
        lo[b] = uint16_t(t0), lo[b + 1] = uint16_t(t1), lo[b + 2] = uint16_t(t2), lo[b + 3] = uint16_t(t3);
        lo[b + 4] = uint16_t(t4), lo[b + 5] = uint16_t(t5), lo[b + 6] = uint16_t(t6), lo[b + 7] = uint16_t(t7);
        hi[b] = uint16_t(t0 >> 16), hi[b + 1] = uint16_t(t1 >> 16), hi[b + 2] = uint16_t(t2 >> 16), hi[b + 3] = uint16_t(t3 >> 16);
        hi[b + 4] = uint16_t(t4 >> 16), hi[b + 5] = uint16_t(t5 >> 16), hi[b + 6] = uint16_t(t6 >> 16), hi[b + 7] = uint16_t(t7 >> 16);
    }
    memcpy(loLanes, lo, sizeof lo), memcpy(hiLanes, hi, sizeof hi);
}

// A chunk's lanes folded into two 64-bit words by op (for sixteen lanes, the vector's halves
// first), kept in vector registers.
typedef uint64_t Words2 __attribute__((vector_size(16)));
typedef uint64_t Words4 __attribute__((vector_size(32)));
template <int kN, class Op>
inline Words2 FoldToTwoWords(const Shorts<kN>& lanes, Op op) {
    if constexpr (kN == 16) {
        Words4 q;
        memcpy(&q, &lanes, sizeof q);
        return op(__builtin_shufflevector(q, q, 0, 1), __builtin_shufflevector(q, q, 2, 3));
    } else {
        Words2 q;
        memcpy(&q, &lanes, sizeof q);
        return q;
    }
}
// Whether any of a chunk's lanes (each 0 or 0xFFFF) is set, as 64-bit words rather than a fold
// of the lanes.
template <int kN>
inline bool AnyLane(const Shorts<kN>& keep) {
    const Words2 w = FoldToTwoWords<kN>(keep, [](Words2 a, Words2 b) { return a | b; });
    return (w[0] | w[1]) != 0;
}
// How many of a chunk's lanes are set: one bit of each lane summed by a product into the top 16
// bits, rather than a fold of the lanes.
template <int kN>
inline int PassedLanes(const Shorts<kN>& keep) {
    static_assert(kN <= 16);
    constexpr uint64_t kLow = 0x0001000100010001u;
    const Words2 w = FoldToTwoWords<kN>(Shorts<kN>(keep & 1), [](Words2 a, Words2 b) { return a + b; });
    return int(((w[0] + w[1]) * kLow) >> 48);
}

// keep masks for a chunk of n pixels start at kLaneKeep<kN> + kN - n.
template <int kN>
inline constexpr auto kLaneKeep = [] {
    std::array<uint16_t, 2 * kN> m{};
    for (int i = 0; i < kN; i++) m[size_t(i)] = 0xFFFF;
    return m;
}();

// A depth or alpha function as the outcomes it passes, each 0 or 0xFFFF: one test of every kind
// in lanes, whatever the function.
struct CompareMasks {
    uint16_t less, equal, greater;
};

inline CompareMasks MasksOf(uint32_t func) {
    return {uint16_t(Compare(func, 0, 1) ? 0xFFFF : 0), uint16_t(Compare(func, 1, 1) ? 0xFFFF : 0),
            uint16_t(Compare(func, 1, 0) ? 0xFFFF : 0)};
}

// What the chunked spans read of a draw, worked out once a triangle into the caller's locals (a
// span may write anywhere as far as the compiler knows, so the setup's fields would be read again
// every span). The state a draw seldom changes (a depth function other than GREATER, blend
// factors other than the source alpha and its inverse, the target's 5-5-5 format) is held as
// values and choices taken once a chunk, so only the states that shape the work are compiled
// apart.
struct ChunkDraw {
    uint8_t* targetBytes;
    uint8_t* depthBytes;
    size_t targetPitch, depthPitch;
    int rowWidth;  // pixels a row of the target (and of the depth buffer) holds
    bool zWrite, alphaTest, opaqueOnly, texAlpha, zGreater, alphaBlend, fog, key, alphaRun;
    uint8_t map, addrU, addrV;
    uint32_t alphaFunc, alphaRef, srcBlend, destBlend;
    CompareMasks zPass;
    uint16_t fogR, fogG, fogB, alphaLo, alphaHi;
    TargetBits target;
    const uint32_t* texels;
    int32_t tw, th;
    int rowShift;
    float fw, fh;
    // The same in lanes, for the wrapped address (as wide as the widest build's vectors).
    float fwLanes[8], fhLanes[8];
    int32_t muLanes[8], mvLanes[8];
    explicit ChunkDraw(const FastSetup& f)
        : targetBytes(f.s->target->pixels.data()), depthBytes(f.s->zbuf ? f.s->zbuf->pixels.data() : nullptr),
          targetPitch(size_t(f.s->target->pitch)), depthPitch(f.s->zbuf ? size_t(f.s->zbuf->pitch) : 0),
          rowWidth(f.s->zbuf ? std::min(f.s->target->width, f.s->zbuf->width) : f.s->target->width),
          zWrite(f.zWrite), alphaTest(f.s->alphaTest), opaqueOnly(f.alphaOpaqueOnly), texAlpha(f.texAlpha),
          zGreater(f.depth == kDepthGreater), alphaBlend(f.blend == kBlendAlpha), fog(f.s->fog), key(f.keyTest),
          alphaRun(f.alphaRun), map(f.map), addrU(f.addrU), addrV(f.addrV), alphaFunc(f.s->alphaFunc),
          alphaRef(f.s->alphaRef), srcBlend(f.s->srcBlend), destBlend(f.s->destBlend),
          zPass(f.depth == kDepthOther ? MasksOf(f.s->zFunc) : CompareMasks{}), fogR(uint16_t(f.s->fogR)),
          fogG(uint16_t(f.s->fogG)), fogB(uint16_t(f.s->fogB)), alphaLo(f.alphaLo), alphaHi(f.alphaHi),
          target(f.is565), texels(f.texels), tw(f.tw), th(f.th),
          rowShift(f.tw > 0 ? std::countr_zero(uint32_t(f.tw)) : 0), fw(f.fw), fh(f.fh) {
        std::fill(fwLanes, fwLanes + 8, f.fw), std::fill(fhLanes, fhLanes + 8, f.fh);
        std::fill(muLanes, muLanes + 8, f.tw - 1), std::fill(mvLanes, mvLanes + 8, f.th - 1);
    }
};

// One span of a triangle's row y, x0 to x1, with the attributes at x0 and their steps along x;
// spanColour (alpha, red, green, blue, fog) where the colours do not change along it.
// placesInside: no texel coordinate of the span reaches FloorToInt's clamps (PlacesInside).
template <int kW, bool kTex, bool kPersp, bool kDepth, bool kBlend, bool kShade, bool kMask>
[[gnu::always_inline]] inline uint32_t ChunkSpanOn(const ChunkDraw& d, int y, int x0, int x1, const float* at,
                                                   const float* dx, const uint32_t* spanColour, bool placesInside) {
    constexpr int kN = kChunkOf<kW>;
    uint16_t* row = reinterpret_cast<uint16_t*>(d.targetBytes + size_t(y) * d.targetPitch);
    uint16_t* zrow = reinterpret_cast<uint16_t*>(d.depthBytes + size_t(y) * d.depthPitch);
    // The stepped attributes in three vectors: rhw, u, v, z; the colours; fog and padding (the
    // rows are padded to kAttrLanes). Lanes a span does not read are stepped too but never read.
    static_assert(kRhw == 0 && kU == 1 && kV == 2 && kZ == 3 && kR == 4 && kFog == 8 && kAttrLanes == 12);
    ChainLanes<kW> place, colour, placeStep, colourStep;
    StartChain<kW>(at, dx, &place, &placeStep);
    if constexpr (kShade) StartChain<kW>(at + kR, dx + kR, &colour, &colourStep);
    Lanes4 fogLane, fogStep;
    memcpy(&fogLane, at + kFog, sizeof fogLane), memcpy(&fogStep, dx + kFog, sizeof fogStep);
    const bool depth = kDepth || d.zWrite;
    const bool needAlpha = kTex || kBlend || d.alphaTest;
    uint16_t spanA = 255, spanR = 255, spanG = 255, spanB = 255, spanF = 255;
    if constexpr (!kShade)
        spanA = uint16_t(spanColour[0]), spanR = uint16_t(spanColour[1]), spanG = uint16_t(spanColour[2]),
        spanB = uint16_t(spanColour[3]), spanF = uint16_t(spanColour[4]);
    // A span of one colour that is white (or of no fog) leaves the texel (or the colour) as it is:
    // Div255(255 x t) is t, so those passes are skipped.
    const bool modulate = kShade || spanR != 255 || spanG != 255 || spanB != 255;
    const bool modulateAlpha = d.map == kMapModulateAlpha && (kShade || spanA != 255);
    const bool fogOn = d.fog && (kShade || spanF != 255);
    // Where every pixel's alpha is the span's one alpha, the alpha test passes all of them or none.
    bool alphaTest = d.alphaTest;
    if (!kShade && alphaTest && (!kTex || (d.map == kMapModulate && !d.texAlpha))) {
        if (!Compare(d.alphaFunc, uint32_t(spanA) * 257, d.alphaRef)) return 0;
        alphaTest = false;
    }
    uint32_t drawn = 0;
    // The chains, one step a pixel, stepped a chunk ahead of the chunk being drawn: each addition
    // waits for the last, so the next chunk's chains run while this chunk's texels and colours are
    // worked out. The last chunk steps past the span's end too: those pixels are worked out, never
    // written.
    struct Stepped {  // a chunk's attributes, a row each
        FloatLanes<kN, kW> qs{}, us{}, vs{}, zs{}, rs{}, gs{}, bs{}, as{}, fs{};
    };
    auto stepChains = [&](Stepped* c) __attribute__((always_inline)) {
        if (kTex || depth) Chains4(&place, placeStep, &c->qs, &c->us, &c->vs, &c->zs);
        if constexpr (kShade) {
            Chains4(&colour, colourStep, &c->rs, &c->gs, &c->bs, &c->as);
            Chain1(&fogLane, fogStep, &c->fs);
        }
    };
    // Each pass works on whole vectors of the chunk's 16-bit lanes, which stay in registers.
    using U = Shorts<kN>;
    auto splat = [](uint16_t v) __attribute__((always_inline)) {  // through an array: a broadcast, not inserts
        uint16_t lanes[kN];
        std::fill(lanes, lanes + kN, v);
        U all;
        memcpy(&all, lanes, sizeof all);
        return all;
    };
    auto merge = [](const U& keep, const U& on, const U& off) __attribute__((always_inline)) {
        return U((on & keep) | (off & ~keep));
    };
    Stepped ahead;
    stepChains(&ahead);
    for (int x = x0; x < x1; x += kN) {
        const int n = std::min(kN, x1 - x);
        // This chunk's rows, named (as plain references, which the lambdas below can capture).
        const Stepped now = ahead;
        [[maybe_unused]] const auto &qs = now.qs, &us = now.us, &vs = now.vs, &zs = now.zs, &rs = now.rs, &gs = now.gs,
                                    &bs = now.bs, &as = now.as, &fs = now.fs;
        if (x + kN < x1) stepChains(&ahead);
        // The target is read only where a blend or a partly drawn chunk needs it: its rows are
        // seldom in the cache, and a store does not wait for its line as a load does.
        // Where all of a chunk's lanes lie inside the row (nearly always), all are read and written
        // even past the span's end, those lanes keeping their old values: the span's last chunk
        // then takes no branches of its own length (no other thread draws on this row). Only a
        // chunk at the row's end has its lanes past the span cleared, never read from the row.
        const bool inRow = x + kN <= d.rowWidth;
        auto load = [n, inRow](const uint16_t* from) __attribute__((always_inline)) {
            U lanes;
            if (inRow) {
                memcpy(&lanes, from, sizeof lanes);
            } else {
                uint16_t part[sizeof(U) / 2] = {};
                memcpy(part, from, size_t(n) * 2);
                memcpy(&lanes, part, sizeof lanes);
            }
            return lanes;
        };
        auto store = [n, inRow](uint16_t* to, const U& lanes) __attribute__((always_inline)) {
            if (inRow) {
                memcpy(to, &lanes, sizeof lanes);
            } else {
                uint16_t part[sizeof(U) / 2];
                memcpy(part, &lanes, sizeof lanes);
                memcpy(to, part, size_t(n) * 2);
            }
        };
        U keep, zold{}, zq{};
        memcpy(&keep, kLaneKeep<kN>.data() + kN - n, sizeof keep);
        if (depth) {
            zold = load(zrow + x);
            zq = DepthLanes(zs);
            if constexpr (kDepth) {
                if (d.zGreater)
                    keep &= U(zq > zold);
                else
                    keep &= U(U(U(zq < zold) & d.zPass.less) | U(U(zq == zold) & d.zPass.equal) |
                              U(U(zq > zold) & d.zPass.greater));
            }
            // Whether any pixel passed, as 64-bit words rather than a fold of the lanes.
            if (!AnyLane<kN>(keep)) continue;
        }
        // A pixel's colour and fog before the texel: its own, or the span's one colour.
        U ca, cr, cg, cb, fog;
        if constexpr (kShade) {
            cr = ToBytes(rs), cg = ToBytes(gs), cb = ToBytes(bs);
            ca = needAlpha ? ToBytes(as) : splat(255);
            fog = fogOn ? ToBytes(fs) : U{};
        } else {
            ca = splat(spanA), cr = splat(spanR), cg = splat(spanG), cb = splat(spanB), fog = splat(spanF);
        }
        if constexpr (kTex) {
            // Each texel's place in the texture as one word (never negative).
            using I = typename Lanes<kW>::Ints;
            I texelAt[2];
            if constexpr (kMask) {
                using F = typename Lanes<kW>::Floats;
                F fw, fh;
                I mu, mv;
                static_assert(sizeof fw <= sizeof d.fwLanes && sizeof mu <= sizeof d.muLanes);
                memcpy(&fw, d.fwLanes, sizeof fw), memcpy(&fh, d.fhLanes, sizeof fh);
                memcpy(&mu, d.muLanes, sizeof mu), memcpy(&mv, d.mvLanes, sizeof mv);
                auto placesOf = [&](auto inside) __attribute__((always_inline)) {
#pragma GCC unroll 2
                    for (int h = 0; h < 2; h++) {
                        F tu = us.part[h], tv = vs.part[h];
                        if constexpr (kPersp) {
                            const F w = 1.0f / qs.part[h];
                            tu *= w, tv *= w;
                        }
                        I column, line;
                        FloorMask<inside.value>(tu * fw, mu, &column), FloorMask<inside.value>(tv * fh, mv, &line);
                        texelAt[h] = column + (line << d.rowShift);
                    }
                };
                if (placesInside) placesOf(std::true_type{});
                else placesOf(std::false_type{});
            } else {
                int32_t nx[kN], ny[kN], places[kN];
                for (int i = 0; i < kN; i++) {
                    float tu = us.part[i / kW][i % kW], tv = vs.part[i / kW][i % kW];
                    if constexpr (kPersp) {
                        float w = 1.0f / qs.part[i / kW][i % kW];
                        tu *= w, tv *= w;
                    }
                    nx[i] = FloorToIntLanes(tu * d.fw), ny[i] = FloorToIntLanes(tv * d.fh);
                }
                for (int i = 0; i < kN; i++)
                    places[i] = AddressAs(d.addrU, nx[i], d.tw) + AddressAs(d.addrV, ny[i], d.th) * d.tw;
                memcpy(texelAt, places, sizeof places);
            }
            // Fetched one by one (no gather), each texel split into its halves for 16-bit lanes.
            U lo, hi;
            Fetch<kN, kW>(d.texels, texelAt, &lo, &hi);
            if (d.key) keep &= ~U(U(lo == uint16_t(kKeyedTexel)) & U(hi == 0));
            const U ta = hi >> 8, tr = hi & 255, tg = lo >> 8, tb = lo & 255;
            if (d.map == kMapCopy) {
                ca = ta, cr = tr, cg = tg, cb = tb;
            } else {
                if (modulate) cr = Div255Lanes(U(cr * tr)), cg = Div255Lanes(U(cg * tg)), cb = Div255Lanes(U(cb * tb));
                else cr = tr, cg = tg, cb = tb;
                if (modulateAlpha) ca = Div255Lanes(U(ca * ta));
                else if (d.map == kMapModulateAlpha || d.texAlpha) ca = ta;
            }
        }
        if (alphaTest) {
            if (d.opaqueOnly) {
                keep &= U(ca == 255);
            } else if (d.alphaRun) {
                keep &= U(U(ca >= d.alphaLo) & U(ca <= d.alphaHi));
            } else {
                uint16_t a[kN], k[kN];
                memcpy(a, &ca, sizeof a), memcpy(k, &keep, sizeof k);
                for (int i = 0; i < n; i++) k[i] = Compare(d.alphaFunc, uint32_t(a[i]) * 257, d.alphaRef) ? k[i] : 0;
                memcpy(&keep, k, sizeof k);
            }
        }
        if (fogOn) {
            const U h = U(255 - fog);
            cr = Div255Lanes(U(cr * fog + d.fogR * h));
            cg = Div255Lanes(U(cg * fog + d.fogG * h));
            cb = Div255Lanes(U(cb * fog + d.fogB * h));
        }
        U old{};
        if constexpr (kBlend) {
            old = load(row + x);
            U er, eg, eb;
            d.target.Expand(old, &er, &eg, &eb);
            if (d.alphaBlend) {
                const U h = U(255 - ca);
                cr = Div255Lanes(U(cr * ca + er * h));
                cg = Div255Lanes(U(cg * ca + eg * h));
                cb = Div255Lanes(U(cb * ca + eb * h));
            } else {
                uint16_t a[kN], r[kN], g[kN], b[kN], oldR[kN], oldG[kN], oldB[kN];
                memcpy(a, &ca, sizeof a), memcpy(r, &cr, sizeof r), memcpy(g, &cg, sizeof g), memcpy(b, &cb, sizeof b);
                memcpy(oldR, &er, sizeof oldR), memcpy(oldG, &eg, sizeof oldG), memcpy(oldB, &eb, sizeof oldB);
                for (int i = 0; i < kN; i++) {
                    uint32_t fsrc = BlendFactor(d.srcBlend, a[i]), fdst = BlendFactor(d.destBlend, a[i]);
                    r[i] = uint16_t(std::min<uint32_t>(Div255(r[i] * fsrc + oldR[i] * fdst), 255));
                    g[i] = uint16_t(std::min<uint32_t>(Div255(g[i] * fsrc + oldG[i] * fdst), 255));
                    b[i] = uint16_t(std::min<uint32_t>(Div255(b[i] * fsrc + oldB[i] * fdst), 255));
                }
                memcpy(&cr, r, sizeof r), memcpy(&cg, g, sizeof g), memcpy(&cb, b, sizeof b);
            }
        }
        U out = d.target.Pack(cr, cg, cb);
        const int passed = PassedLanes<kN>(keep);
        if (passed == 0) continue;
        drawn += uint32_t(passed);
        if (passed < kN) {  // the pixels that failed a test (or lie past the span) keep their old values
            if constexpr (!kBlend) old = load(row + x);
            out = merge(keep, out, old), zq = merge(keep, zq, zold);
        }
        store(row + x, out);
        if (d.zWrite) store(zrow + x, zq);
    }
    return drawn;
}

// A triangle's spans (TriangleRows) drawn by one build: the draw's values worked out once, then
// each row's span.
template <int kW, bool kTex, bool kPersp, bool kDepth, bool kBlend, bool kShade, bool kMask>
[[gnu::always_inline]] inline uint32_t ChunkTriangleOn(const FastSetup& f, const TriangleRows& t) {
    const ChunkDraw d(f);
    bool placesInside = false;
    if constexpr (kTex && kMask) placesInside = PlacesInside<kPersp, kChunkOf<kW>>(t, d.fw, d.fh);
    return DrawEachSpan<kShade>(f, t, [&](int y, int x0, int x1, const float* at, const uint32_t* colour)
                                          __attribute__((always_inline)) {
        return ChunkSpanOn<kW, kTex, kPersp, kDepth, kBlend, kShade, kMask>(d, y, x0, x1, at, t.dx, colour, placesInside);
    });
}

// One build's triangles, from Of<...>::Rows: textured ones by perspective x 16 + depth test x 8 +
// blend x 4 + mask x 2 + shade (16 .. 31 perspective), then the untextured of per-pixel colour
// by depth test x 2 + blend.
template <template <bool, bool, bool, bool, bool, bool> class Of, size_t... I>
constexpr std::array<FastTriangleFn, sizeof...(I)> TexturedTriangles(std::index_sequence<I...>) {
    return {&Of<true, (I & 16) != 0, (I & 8) != 0, (I & 4) != 0, (I & 1) != 0, (I & 2) != 0>::Rows...};
}
template <template <bool, bool, bool, bool, bool, bool> class Of, size_t... I>
constexpr std::array<FastTriangleFn, sizeof...(I)> ShadedTriangles(std::index_sequence<I...>) {
    return {&Of<false, false, (I & 2) != 0, (I & 1) != 0, true, false>::Rows...};
}
template <template <bool, bool, bool, bool, bool, bool> class Of>
constexpr auto kTexturedTriangles = TexturedTriangles<Of>(std::make_index_sequence<32>{});
template <template <bool, bool, bool, bool, bool, bool> class Of>
constexpr auto kShadedTriangles = ShadedTriangles<Of>(std::make_index_sequence<4>{});

// One build's triangle function for a draw's states; null for untextured spans of one colour.
template <template <bool, bool, bool, bool, bool, bool> class Of>
FastTriangleFn PickChunkTriangle(bool tex, bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    const size_t zb = (depth != kDepthNone ? 2 : 0) + (blend != kBlendNone ? 1 : 0);
    if (!tex) return shade ? kShadedTriangles<Of>[zb] : nullptr;
    return kTexturedTriangles<Of>[(persp ? 16 : 0) + zb * 4 + (mask ? 2 : 0) + (shade ? 1 : 0)];
}

// The AVX2 build's triangle function, or null where the machine (or the compiler's target) has none.
FastTriangleFn FindWideChunkTriangle(bool tex, bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask);

}  // namespace spans::chunk
