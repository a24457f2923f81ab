// A triangle's rows as the device walks them: its edges, the strips of rows each band owns, each
// row's first and last pixel and its attributes at the first one. Shared by the device's draw and
// the chunked and bilinear spans, which walk a whole triangle's rows themselves. Inside platform/
// only.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/d3d_spans.h"

namespace spans {

// A triangle edge from a to b: a's position and the differences to b.
struct Edge {
    float ax, ay, dx, dy;
};
inline Edge MakeEdge(const D3DTLVERTEX* a, const D3DTLVERTEX* b) { return {a->sx, a->sy, b->sx - a->sx, b->sy - a->sy}; }

// Edge x at the row centre yc.
inline float EdgeX(const Edge& e, float yc) { return e.ax + (yc - e.ay) * e.dx / e.dy; }

inline int FirstCentre(float edge, int lo, int hi) {
    // The first whole pixel whose centre lies at or after the edge: ceil(edge - 0.5) held to
    // lo..hi. For whole lo and hi, ceil(v) > lo exactly when v > lo and ceil(v) < hi when
    // v <= hi - 1, so the ceiling is only taken of values inside, by truncation (lo >= 0).
    float v = edge - 0.5f;
    if (!(v > float(lo))) return lo;
    if (!(v <= float(hi - 1))) return hi;
    int i = int(v);
    return float(i) < v ? i + 1 : i;
}

// A draw's rows are dealt out in strips of kBandRows: strip k belongs to band k % bands, so
// every pixel has one owner and the picture is the same for any number of bands.
constexpr int kBandRows = 16;

// What walking one triangle's rows in one band needs, worked out once a triangle. The edges are
// held here, not read through the vertices: a span may write anywhere as far as the compiler
// knows, so reading them through the vertices would load them again every row.
struct TriangleRows {
    Edge longEdge, upper, lower;
    float midY, originX, originY;
    bool longLeft;    // the long edge (top to bottom) is the left one
    bool hiddenTest;  // spans wholly behind the stored depths under GREATER are left out
    int y0, y1, clipX0, clipX1, band, bands;
    DDSurface* zbuf;
    const float* A0;  // the first vertex's attributes, and their steps along x and y (kAttrLanes)
    const float* dx;
    const float* dy;
    const uint32_t* flat;  // the colour of a FLAT triangle: alpha, red, green, blue, fog
};

// span(y, x0, x1, at) for each row of this band that has pixels, at its attributes at x0.
template <class Span>
[[gnu::always_inline]] inline void ForEachSpanRow(const TriangleRows& t, Span&& span) {
    const float* A0 = t.A0;
    const float* dx = t.dx;
    const float* dy = t.dy;
    // Only this band's strips: the first one at or after the top row, then every bands-th.
    int strip = t.y0 / kBandRows, y = t.y0;
    if (t.bands > 1) {
        strip += ((t.band - strip) % t.bands + t.bands) % t.bands;
        y = std::max(t.y0, strip * kBandRows);
    }
    while (y < t.y1) {
        const int end = t.bands > 1 ? std::min(t.y1, (strip + 1) * kBandRows) : t.y1;
        for (; y < end; y++) {
            float yc = float(y) + 0.5f;
            float xl = EdgeX(t.longEdge, yc);
            float xs = yc < t.midY ? EdgeX(t.upper, yc) : EdgeX(t.lower, yc);
            float xr = xs;
            if (!t.longLeft) std::swap(xl, xr);
            int x0 = FirstCentre(xl, t.clipX0, t.clipX1);
            int x1 = FirstCentre(xr, t.clipX0, t.clipX1);
            if (x0 >= x1) continue;
            float px = float(x0) + 0.5f - t.originX, py = yc - t.originY;
            // Over half the frame's spans lie wholly behind what is drawn: they end here, before
            // anything else of them is worked out (the depth as the row below works it out).
            if (t.hiddenTest && SpanHiddenByGreater(Row16(t.zbuf, y), x0, x1, A0[kZ] + px * dx[kZ] + py * dy[kZ], dx[kZ]))
                continue;
            float at[kAttrLanes];
            for (int i = 0; i < kAttrLanes; i++) at[i] = A0[i] + px * dx[i] + py * dy[i];
            span(y, x0, x1, at);
        }
        if (t.bands == 1) break;
        strip += t.bands;
        y = strip * kBandRows;
    }
}

// A span's one colour (alpha, red, green, blue, fog): the FLAT triangle's, or the row's own at its
// first pixel where the colours do not change along x.
inline void SpanColourOf(bool flat, const float* at, const uint32_t* flatColour, uint32_t* colour) {
    static_assert(kR + 1 == kG && kG + 1 == kB && kB + 1 == kA && kA + 1 == kFog && kR + 8 <= kAttrLanes);
    if (flat) {
        std::copy(flatColour, flatColour + 5, colour);
        return;
    }
    uint16_t bytes[8];
    ToBytes(at + kR, bytes);
    colour[0] = bytes[3], colour[1] = bytes[0], colour[2] = bytes[1], colour[3] = bytes[2], colour[4] = bytes[4];
}

// Each of this band's spans of a triangle drawn by span(y, x0, x1, at, colour), colour the span's
// one colour unless the colours are stepped per pixel (kShade); gives the pixels they wrote.
template <bool kShade, class Span>
[[gnu::always_inline]] inline uint32_t DrawEachSpan(const FastSetup& f, const TriangleRows& t, Span&& span) {
    const bool flat = f.s->flat;
    uint32_t drawn = 0;
    ForEachSpanRow(t, [&](int y, int x0, int x1, const float* at) __attribute__((always_inline)) {
        uint32_t colour[5] = {};
        if constexpr (!kShade) SpanColourOf(flat, at, t.flat, colour);
        drawn += span(y, x0, x1, at, colour);
    });
    return drawn;
}

// A triangle drawn by one fast build that walks its rows itself (TriangleRows) and gives the
// pixels it wrote.
using FastTriangleFn = uint32_t (*)(const FastSetup&, const TriangleRows&);

// The point-sampled spans and the untextured ones of per-pixel colour, a triangle at a time
// (d3d_chunk.cpp); null for untextured spans of one colour, which go a span at a time.
FastTriangleFn FindChunkTriangle(bool tex, bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask);
// The bilinear spans a triangle at a time (d3d_bilinear.cpp).
FastTriangleFn FindBilinearTriangle(bool persp, uint8_t depth, uint8_t blend, bool shade, bool mask);

}  // namespace spans
