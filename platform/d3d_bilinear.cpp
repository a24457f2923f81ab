// The device's bilinear spans: the depth test first, pixel by pixel, then the pixels that pass it
// filtered in batches whose sums run in vector lanes (d3d_bilinear.h); the pixels are the plain
// rasteriser's (docs/device.md).
#include "platform/d3d_bilinear.h"
#include "platform/d3d_rows.h"


namespace spans {
namespace {

using namespace bilinear;

template <bool kPersp, uint8_t kBlend, bool kShade, bool kMask>
[[gnu::noinline]] uint32_t FilterBatchPlain(const FastSetup& f, const Batch& b, int n, uint16_t* row, uint16_t* zrow,
                                            const uint32_t* spanColour) {
    return FilterBatch<kPersp, kBlend, kShade, kMask>(f, b, n, row, zrow, spanColour);
}

// One bilinear span with the states that cost most fixed at compile time; the rest (the target's
// format, the colour key, fog, the alpha test, the rarer depth functions and blend factors) are
// read once into locals, so their branches go the same way for the whole span.
// The attribute chains and the depth test go one pixel at a time as the reference's do; the
// pixels that pass are kept in the batch, and a full batch (or the span's last pixels) is filtered.
template <bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
[[gnu::always_inline]] inline uint32_t BilinearSpanOn(const FastSetup& f, int y, int x0, int x1, const float* at,
                                                      const float* dx, const uint32_t* spanColour) {
    const DrawSetup& s = *f.s;
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
    const bool zWrite = f.zWrite;
    const uint32_t zFunc = s.zFunc;
    static const BatchFilterFn kWide = FindWideFilter(kPersp, kBlend, kShade, kMask);
    const BatchFilterFn wide = gD3DWideSpans ? kWide : nullptr;
    const float dq = dx[kRhw], du = dx[kU], dv = dx[kV], dz = dx[kZ];
    const float dr = dx[kR], dg = dx[kG], db = dx[kB], da = dx[kA], df = dx[kFog];
    float q = at[kRhw], u = at[kU], v = at[kV], z = at[kZ];
    float fr = at[kR], fg = at[kG], fb = at[kB], fa = at[kA], ff = at[kFog];
    const bool depth = kDepth != kDepthNone || zWrite;
    // Only the lanes the filter reads are given starting values (a cleared batch costs more than
    // a short span's pixels).
    Batch b;
    std::fill(b.q, b.q + kBatch, 1.0f), std::fill(b.u, b.u + kBatch, 0.0f), std::fill(b.v, b.v + kBatch, 0.0f);
    std::fill(b.x, b.x + kBatch, x0), std::fill(b.z, b.z + kBatch, uint16_t(0));
    if constexpr (kShade)
        for (float* a : {b.r, b.g, b.b, b.a, b.f}) std::fill(a, a + kBatch, 0.0f);
    uint32_t drawn = 0;
    // The triangle's next span is most likely on the next row, over about these columns: its depth
    // and target lines are asked for now, so they have come from memory when it starts.
    for (int ahead = y + 1; ahead <= y + 2 && ahead < s.clipY1; ahead++) {
        if (depth) __builtin_prefetch(Row16(s.zbuf, ahead) + x0), __builtin_prefetch(Row16(s.zbuf, ahead) + x1 - 1);
        __builtin_prefetch(Row16(s.target, ahead) + x0, 1), __builtin_prefetch(Row16(s.target, ahead) + x1 - 1, 1);
    }
    int n = 0;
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
            }
            // Stored for every pixel, kept (counted) for those that pass.
            b.x[n] = x, b.z[n] = uint16_t(zq), b.u[n] = u, b.v[n] = v;
            if constexpr (kPersp) b.q[n] = q;
            if constexpr (kShade) b.r[n] = fr, b.g[n] = fg, b.b[n] = fb, b.a[n] = fa, b.f[n] = ff;
            n += pass;
            // Only the attributes this span reads are stepped (adding 0 is no step: it turns -0 to +0).
            if constexpr (kPersp) q += dq;
            u += du, v += dv;
            if (depth) z += dz;
            if constexpr (kShade) fr += dr, fg += dg, fb += db, fa += da, ff += df;
        }
        if (n == 0) break;
        drawn += wide ? wide(f, b, n, row, zrow, spanColour)
                       : FilterBatchPlain<kPersp, kBlend, kShade, kMask>(f, b, n, row, zrow, spanColour);
        n = 0;
        if (x >= x1) break;
    }
    return drawn;
}

// A triangle's bilinear spans (TriangleRows), each row's drawn as it comes.
template <bool kPersp, uint8_t kDepth, uint8_t kBlend, bool kShade, bool kMask>
uint32_t BilinearTriangle(const FastSetup& f, const TriangleRows& t) {
    return DrawEachSpan<kShade>(f, t, [&](int y, int x0, int x1, const float* at, const uint32_t* colour)
                                          __attribute__((always_inline)) {
        return BilinearSpanOn<kPersp, kDepth, kBlend, kShade, kMask>(f, y, x0, x1, at, t.dx, colour);
    });
}

// A table of triangles indexed by depth x 12 + blend x 4 + shade x 2 + mask: the states a span
// fixes at compile time.
template <bool kPersp, size_t... I>
constexpr std::array<FastTriangleFn, sizeof...(I)> MakeTriangleTable(std::index_sequence<I...>) {
    return {&BilinearTriangle<kPersp, uint8_t(I / 12), uint8_t(I / 4 % 3), (I / 2 % 2) != 0, (I % 2) != 0>...};
}
template <bool kPersp>
constexpr auto kTriangleTable = MakeTriangleTable<kPersp>(std::make_index_sequence<36>{});

inline size_t TriangleIndex(uint8_t depth, uint8_t blend, bool shade, bool mask) {
    return size_t(depth) * 12 + size_t(blend) * 4 + (shade ? 2 : 0) + (mask ? 1 : 0);
}

}  // namespace

FastTriangleFn FindBilinearTriangle(bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask) {
    const size_t i = TriangleIndex(depth, blend, shade, mask);
    return persp ? kTriangleTable<true>[i] : kTriangleTable<false>[i];
}

}  // namespace spans
