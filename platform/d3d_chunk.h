// The point-sampled and untextured spans in chunks of pixels, shared by the plain build
// (d3d_chunk.cpp) and the AVX2 build of the same spans (d3d_chunk_wide.cpp), which compile side by
// side. Inside platform/ only.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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
template <class F, class I>
inline void FloorMask(const F& v, const I& mask, I* out) {
    I bits;
    memcpy(&bits, &v, sizeof bits);
    const I inside = (bits & 0x7FFFFFFF) < 0x4E800000;
    F c;
    bits &= inside;
    memcpy(&c, &bits, sizeof c);
    const I i = __builtin_convertvector(c, I);
    *out = (i + (__builtin_convertvector(i, F) > c)) & mask;  // a true compare is -1
}

// Four attributes over a chunk at once: lane k of each pixel's vector is the last pixel's plus
// attribute k's step, so every attribute keeps its own chain of additions as the reference adds
// them while one vector addition steps them all; the pixels' vectors are then turned by shuffles
// into one row an attribute (a, b, c, d: lanes 0 to 3), eight pixels at a time. In vectors of
// eight, pixels i and i + 4 share one, so each shuffle turns both halves at once.
template <int kN, int kW>
inline void Chains4(Lanes4* value, Lanes4 step, FloatLanes<kN, kW>* a, FloatLanes<kN, kW>* b, FloatLanes<kN, kW>* c,
                    FloatLanes<kN, kW>* d) {
#pragma GCC unroll 2
    for (int block = 0; block < kN / 8; block++) {
        if constexpr (kW == 8) {
            Lanes4 p[8];
            p[0] = *value;
#pragma GCC unroll 8
            for (int i = 1; i < 8; i++) p[i] = p[i - 1] + step;
            *value = p[7] + step;
            const Lanes8 q0 = __builtin_shufflevector(p[0], p[4], 0, 1, 2, 3, 4, 5, 6, 7);
            const Lanes8 q1 = __builtin_shufflevector(p[1], p[5], 0, 1, 2, 3, 4, 5, 6, 7);
            const Lanes8 q2 = __builtin_shufflevector(p[2], p[6], 0, 1, 2, 3, 4, 5, 6, 7);
            const Lanes8 q3 = __builtin_shufflevector(p[3], p[7], 0, 1, 2, 3, 4, 5, 6, 7);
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

// A chunk's texels (at: each one's place in the texture, x + y x width), fetched one by one (there
// is no gather) into values the compiler packs in registers, so the 16-bit passes after it load
// whole vectors that were stored whole.
template <int kN>
[[gnu::always_inline]] inline void Fetch(const uint32_t* texels, const uint32_t* at, uint16_t* lo, uint16_t* hi) {
#pragma GCC unroll 2
    for (int b = 0; b < kN; b += 8) {
        uint32_t t0 = texels[at[b]], t1 = texels[at[b + 1]], t2 = texels[at[b + 2]], t3 = texels[at[b + 3]];
        uint32_t t4 = texels[at[b + 4]], t5 = texels[at[b + 5]], t6 = texels[at[b + 6]], t7 = texels[at[b + 7]];
        lo[b] = uint16_t(t0), lo[b + 1] = uint16_t(t1), lo[b + 2] = uint16_t(t2), lo[b + 3] = uint16_t(t3);
        lo[b + 4] = uint16_t(t4), lo[b + 5] = uint16_t(t5), lo[b + 6] = uint16_t(t6), lo[b + 7] = uint16_t(t7);
        hi[b] = uint16_t(t0 >> 16), hi[b + 1] = uint16_t(t1 >> 16), hi[b + 2] = uint16_t(t2 >> 16), hi[b + 3] = uint16_t(t3 >> 16);
        hi[b + 4] = uint16_t(t4 >> 16), hi[b + 5] = uint16_t(t5 >> 16), hi[b + 6] = uint16_t(t6 >> 16), hi[b + 7] = uint16_t(t7 >> 16);
    }
}

// Whether any of a chunk's lanes (each 0 or 0xFFFF) is set, as 64-bit words.
template <int kN>
inline bool AnyLane(const uint16_t* keep) {
    uint64_t any = 0;
    for (int i = 0; i < kN; i += 4) {
        uint64_t w;
        memcpy(&w, keep + i, 8);
        any |= w;
    }
    return any != 0;
}
// How many of a chunk's lanes are set: one bit of each lane summed by a product into the top 16
// bits, rather than a fold of the lanes.
template <int kN>
inline int PassedLanes(const uint16_t* keep) {
    static_assert(kN <= 16);
    constexpr uint64_t kLow = 0x0001000100010001u;
    uint64_t sum = 0;
    for (int i = 0; i < kN; i += 4) {
        uint64_t w;
        memcpy(&w, keep + i, 8);
        sum += w & kLow;
    }
    return int((sum * kLow) >> 48);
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
template <int kW, bool kTex, bool kPersp, bool kDepth, bool kBlend, bool kShade, bool kMask>
[[gnu::always_inline]] inline uint32_t ChunkSpanOn(const ChunkDraw& d, int y, int x0, int x1, const float* at,
                                                   const float* dx, const uint32_t* spanColour) {
    constexpr int kN = kChunkOf<kW>;
    uint16_t* row = reinterpret_cast<uint16_t*>(d.targetBytes + size_t(y) * d.targetPitch);
    uint16_t* zrow = reinterpret_cast<uint16_t*>(d.depthBytes + size_t(y) * d.depthPitch);
    // The stepped attributes in three vectors: rhw, u, v, z; the colours; fog and padding (the
    // rows are padded to kAttrLanes). Lanes a span does not read are stepped too but never read.
    static_assert(kRhw == 0 && kU == 1 && kV == 2 && kZ == 3 && kR == 4 && kFog == 8 && kAttrLanes == 12);
    Lanes4 place, colour, fogLane, placeStep, colourStep, fogStep;
    memcpy(&place, at, sizeof place), memcpy(&placeStep, dx, sizeof placeStep);
    memcpy(&colour, at + kR, sizeof colour), memcpy(&colourStep, dx + kR, sizeof colourStep);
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
    Stepped ahead;
    stepChains(&ahead);
    for (int x = x0; x < x1; x += kN) {
        const int n = std::min(kN, x1 - x);
        const auto [qs, us, vs, zs, rs, gs, bs, as, fs] = ahead;
        if (x + kN < x1) stepChains(&ahead);
        // The target is read only where a blend or a partly drawn chunk needs it: its rows are
        // seldom in the cache, and a store does not wait for its line as a load does.
        // Where all of a chunk's lanes lie inside the row (nearly always), all are read and written
        // even past the span's end, those lanes keeping their old values: the span's last chunk
        // then takes no branches of its own length (no other thread draws on this row). Only a
        // chunk at the row's end has its lanes past the span cleared, never read from the row.
        const bool inRow = x + kN <= d.rowWidth;
        uint16_t old[kN], zold[kN], zq[kN], keep[kN];
        auto load = [n, inRow](uint16_t* lanes, const uint16_t* from) {
            if (inRow) memcpy(lanes, from, sizeof(uint16_t) * kN);
            else memset(lanes, 0, sizeof(uint16_t) * kN), memcpy(lanes, from, size_t(n) * 2);
        };
        auto readOld = [&] { load(old, row + x); };
        memcpy(keep, kLaneKeep<kN>.data() + kN - n, sizeof keep);
        if (!depth) memset(zold, 0, sizeof zold), memset(zq, 0, sizeof zq);
        if (depth) {
            load(zold, zrow + x);
            DepthLanes(zs, zq);
            if constexpr (kDepth) {
                if (d.zGreater)
                    for (int i = 0; i < kN; i++) keep[i] = zq[i] > zold[i] ? keep[i] : 0;
                else
                    for (int i = 0; i < kN; i++) {
                        uint16_t pass = uint16_t((zq[i] < zold[i] ? d.zPass.less : 0) | (zq[i] == zold[i] ? d.zPass.equal : 0) |
                                                 (zq[i] > zold[i] ? d.zPass.greater : 0));
                        keep[i] = keep[i] & pass;
                    }
            }
            // Whether any pixel passed, as 64-bit words rather than a fold of the lanes.
            if (!AnyLane<kN>(keep)) continue;
        }
        uint16_t ca[kN], cr[kN], cg[kN], cb[kN], fog[kN];
        if constexpr (kShade) {
            ToBytes(rs, cr), ToBytes(gs, cg), ToBytes(bs, cb);
            if (needAlpha) ToBytes(as, ca);
            else std::fill(ca, ca + kN, uint16_t(255));
            if (fogOn) ToBytes(fs, fog);
        } else if constexpr (!kTex) {
            std::fill(ca, ca + kN, spanA), std::fill(cr, cr + kN, spanR), std::fill(cg, cg + kN, spanG);
            std::fill(cb, cb + kN, spanB);
        }
        // A pixel's colour and fog before the texel: its own, or the span's one colour (textured
        // spans of one colour read it from here, and the fog of all of them).
        auto colourOf = [&](const uint16_t* c, uint16_t span, int i) {
            if constexpr (kShade) return c[i];
            else return span;
        };
        if constexpr (kTex) {
            // Each texel's place in the texture as one word (never negative).
            uint32_t texelAt[kN];
            if constexpr (kMask) {
                using F = typename Lanes<kW>::Floats;
                using I = typename Lanes<kW>::Ints;
                F fw, fh;
                I mu, mv;
                static_assert(sizeof fw <= sizeof d.fwLanes && sizeof mu <= sizeof d.muLanes);
                memcpy(&fw, d.fwLanes, sizeof fw), memcpy(&fh, d.fhLanes, sizeof fh);
                memcpy(&mu, d.muLanes, sizeof mu), memcpy(&mv, d.mvLanes, sizeof mv);
#pragma GCC unroll 2
                for (int h = 0; h < kN / kW; h++) {
                    F tu = us.part[h], tv = vs.part[h];
                    if constexpr (kPersp) {
                        const F w = 1.0f / qs.part[h];
                        tu *= w, tv *= w;
                    }
                    I column, line;
                    FloorMask(tu * fw, mu, &column), FloorMask(tv * fh, mv, &line);
                    const I place = column + (line << d.rowShift);
                    memcpy(texelAt + h * kW, &place, sizeof place);
                }
            } else {
                int32_t nx[kN], ny[kN];
                for (int i = 0; i < kN; i++) {
                    float tu = us.part[i / kW][i % kW], tv = vs.part[i / kW][i % kW];
                    if constexpr (kPersp) {
                        float w = 1.0f / qs.part[i / kW][i % kW];
                        tu *= w, tv *= w;
                    }
                    nx[i] = FloorToIntLanes(tu * d.fw), ny[i] = FloorToIntLanes(tv * d.fh);
                }
                for (int i = 0; i < kN; i++)
                    texelAt[i] = uint32_t(AddressAs(d.addrU, nx[i], d.tw) + AddressAs(d.addrV, ny[i], d.th) * d.tw);
            }
            // Fetched one by one (no gather), each texel split into its halves for 16-bit lanes.
            uint16_t lo[kN], hi[kN];
            Fetch<kN>(d.texels, texelAt, lo, hi);
            if (d.key)
                for (int i = 0; i < kN; i++) keep[i] = (lo[i] == kKeyedTexel && hi[i] == 0) ? 0 : keep[i];
            uint16_t ta[kN], tr[kN], tg[kN], tb[kN];
            for (int i = 0; i < kN; i++)
                ta[i] = uint16_t(hi[i] >> 8), tr[i] = uint16_t(hi[i] & 255), tg[i] = uint16_t(lo[i] >> 8),
                tb[i] = uint16_t(lo[i] & 255);
            if (d.map == kMapCopy) {
                memcpy(ca, ta, sizeof ca), memcpy(cr, tr, sizeof cr), memcpy(cg, tg, sizeof cg), memcpy(cb, tb, sizeof cb);
            } else {
                if (modulate)
                    for (int i = 0; i < kN; i++)
                        cr[i] = Div255Lanes(uint16_t(colourOf(cr, spanR, i) * tr[i])),
                        cg[i] = Div255Lanes(uint16_t(colourOf(cg, spanG, i) * tg[i])),
                        cb[i] = Div255Lanes(uint16_t(colourOf(cb, spanB, i) * tb[i]));
                else
                    memcpy(cr, tr, sizeof cr), memcpy(cg, tg, sizeof cg), memcpy(cb, tb, sizeof cb);
                if (modulateAlpha) for (int i = 0; i < kN; i++) ca[i] = Div255Lanes(uint16_t(colourOf(ca, spanA, i) * ta[i]));
                else if (d.map == kMapModulateAlpha || d.texAlpha) memcpy(ca, ta, sizeof ca);
                else if constexpr (!kShade) std::fill(ca, ca + kN, spanA);
            }
        }
        if (alphaTest) {
            if (d.opaqueOnly)
                for (int i = 0; i < kN; i++) keep[i] = ca[i] == 255 ? keep[i] : 0;
            else if (d.alphaRun)
                for (int i = 0; i < kN; i++) keep[i] = ca[i] >= d.alphaLo && ca[i] <= d.alphaHi ? keep[i] : 0;
            else
                for (int i = 0; i < n; i++) keep[i] = Compare(d.alphaFunc, uint32_t(ca[i]) * 257, d.alphaRef) ? keep[i] : 0;
        }
        if (fogOn)
            for (int i = 0; i < kN; i++) {
                uint16_t g = colourOf(fog, spanF, i), h = uint16_t(255 - g);
                cr[i] = Div255Lanes(uint16_t(cr[i] * g + d.fogR * h));
                cg[i] = Div255Lanes(uint16_t(cg[i] * g + d.fogG * h));
                cb[i] = Div255Lanes(uint16_t(cb[i] * g + d.fogB * h));
            }
        if constexpr (kBlend) {
            readOld();
            uint16_t er[kN], eg[kN], eb[kN];
            for (int i = 0; i < kN; i++) d.target.Expand(old[i], &er[i], &eg[i], &eb[i]);
            if (d.alphaBlend) {
                for (int i = 0; i < kN; i++) {
                    uint16_t a = ca[i], h = uint16_t(255 - ca[i]);
                    cr[i] = Div255Lanes(uint16_t(cr[i] * a + er[i] * h));
                    cg[i] = Div255Lanes(uint16_t(cg[i] * a + eg[i] * h));
                    cb[i] = Div255Lanes(uint16_t(cb[i] * a + eb[i] * h));
                }
            } else {
                for (int i = 0; i < kN; i++) {
                    uint32_t fsrc = BlendFactor(d.srcBlend, ca[i]), fdst = BlendFactor(d.destBlend, ca[i]);
                    cr[i] = uint16_t(std::min<uint32_t>(Div255(cr[i] * fsrc + er[i] * fdst), 255));
                    cg[i] = uint16_t(std::min<uint32_t>(Div255(cg[i] * fsrc + eg[i] * fdst), 255));
                    cb[i] = uint16_t(std::min<uint32_t>(Div255(cb[i] * fsrc + eb[i] * fdst), 255));
                }
            }
        }
        uint16_t out[kN];
        for (int i = 0; i < kN; i++) out[i] = d.target.Pack(cr[i], cg[i], cb[i]);
        const int passed = PassedLanes<kN>(keep);
        if (passed == 0) continue;
        drawn += uint32_t(passed);
        if (passed < kN) {  // the pixels that failed a test (or lie past the span) keep their old values
            if constexpr (!kBlend) readOld();
            for (int i = 0; i < kN; i++) out[i] = keep[i] ? out[i] : old[i], zq[i] = keep[i] ? zq[i] : zold[i];
        }
        if (inRow) {
            memcpy(row + x, out, sizeof out);
            if (d.zWrite) memcpy(zrow + x, zq, sizeof zq);
        } else {
            memcpy(row + x, out, size_t(n) * 2);
            if (d.zWrite) memcpy(zrow + x, zq, size_t(n) * 2);
        }
    }
    return drawn;
}

// A triangle's spans (TriangleRows) drawn by one build: the draw's values worked out once, then
// each row's span.
template <int kW, bool kTex, bool kPersp, bool kDepth, bool kBlend, bool kShade, bool kMask>
[[gnu::always_inline]] inline uint32_t ChunkTriangleOn(const FastSetup& f, const TriangleRows& t) {
    const ChunkDraw d(f);
    return DrawEachSpan<kShade>(f, t, [&](int y, int x0, int x1, const float* at, const uint32_t* colour)
                                          __attribute__((always_inline)) {
        return ChunkSpanOn<kW, kTex, kPersp, kDepth, kBlend, kShade, kMask>(d, y, x0, x1, at, t.dx, colour);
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
