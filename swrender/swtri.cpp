// The five triangle fillers of the software modes, full and half size: one set-up and edge walk,
// perspective-correct span ends, each family's own run across the span. Runs on the render thread.
#include <cmath>

#include "swrender/swdraw.h"

namespace {

// What sets one filler apart from the others.
struct Family {
    double roundAdd;   // added to the placed position before rounding
    int fracBits;      // fraction bits of U and V below the six texel bits
    bool curved;       // U and V follow a parabola through the span's middle
    bool flatTopDrawn;  // the top row is drawn when the middle corner lies on it
    int extraFull, extraHalf;  // pixels beyond n + 1 in each span
    bool stipple, key;
};

constexpr Family kA{0.0, 13, false, false, 0, 0, false, false};
constexpr Family kB{0.5, 18, true, true, 1, 2, false, false};
constexpr Family kC{0.5, 18, true, false, 0, 0, false, true};
constexpr Family kD{0.0, 13, false, false, 0, 0, true, false};
constexpr Family kE{0.0, 13, false, false, 0, 0, true, true};

struct Corner {
    int32_t x, y;  // x in pixels x 2^19
    float u, v, w;  // u x rhw, v x rhw, rhw
};

struct Edge {
    int32_t x, dx;
    float u, v, w, du, dv, dw;
};

Edge StartEdge(const Corner& a, const Corner& b, int32_t rows) {
    Edge e{a.x, 0, a.u, a.v, a.w, 0, 0, 0};
    if (rows != 0) {
        e.dx = int32_t((int64_t(b.x) - a.x) / rows);
        e.du = float((double(b.u) - a.u) / rows);
        e.dv = float((double(b.v) - a.v) / rows);
        e.dw = float((double(b.w) - a.w) / rows);
    }
    return e;
}

void Step(Edge* e) {
    e->x = int32_t(uint32_t(e->x) + uint32_t(e->dx));
    e->u += e->du;
    e->v += e->dv;
    e->w += e->dw;
}

// One span between two edges, filled right to left.
template <bool kFull>
void Span(const Family& f, const uint8_t* texels, int32_t row, const Edge& a, const Edge& b) {
    int32_t ca = a.x >> 19, cb = b.x >> 19;
    if (ca == cb) return;
    const Edge& r = ca > cb ? a : b;
    const Edge& l = ca > cb ? b : a;
    const int32_t R = ca > cb ? ca : cb, n = R - (ca > cb ? cb : ca);
    const double scale = double(int64_t(1) << (f.fracBits + 6));
    const int32_t uR = SwRoundFixed(double(r.u) / double(r.w) * scale);
    const int32_t vR = SwRoundFixed(double(r.v) / double(r.w) * scale);
    const int32_t uL = SwRoundFixed(double(l.u) / double(l.w) * scale);
    const int32_t vL = SwRoundFixed(double(l.v) / double(l.w) * scale);
    uint32_t U = uint32_t(uR), V = uint32_t(vR), dU, dV, qU = 0, qV = 0;
    if (f.curved) {
        const double wM = (double(l.w) - r.w) * 0.5 + r.w;
        const double uM = ((double(l.u) - r.u) * 0.5 + r.u) / wM * scale;
        const double vM = ((double(l.v) - r.v) * 0.5 + r.v) / wM * scale;
        const double nn = double(n) * double(n);
        const double eU = double(uL) - uR, mU = uM - uR, eV = double(vL) - vR, mV = vM - vR;
        dU = uint32_t(SwRoundFixed((4.0 * (n - 1) * mU - double(n - 2) * eU) / nn));
        dV = uint32_t(SwRoundFixed((4.0 * (n - 1) * mV - double(n - 2) * eV) / nn));
        qU = uint32_t(SwRoundFixed(4.0 * (eU - 2.0 * mU) / nn));
        qV = uint32_t(SwRoundFixed(4.0 * (eV - 2.0 * mV) / nn));
    } else {
        dU = uint32_t(int32_t((int64_t(uL) - uR) / n));
        dV = uint32_t(int32_t((int64_t(vL) - vR) / n));
    }
    double depth = r.w;
    const double depthStep = (double(l.w) - r.w) / n;
    const int32_t extra = kFull ? f.extraFull : f.extraHalf;
    const int32_t count = n + 1 + extra;
    int32_t col = R + 1 + extra;
    uint8_t* frame = gSwDest + int64_t(row) * gSwDestPitch;
    float* depthRow = gSwDepthBuffer + int64_t(row) * (kFull ? kSwWidth : kSwWidth / 2);
    const int shift = f.fracBits;
    for (int32_t k = 0; k < count; k++, col--) {
        // A full-size curved span can reach one column past the row: that pixel is dropped.
        if ((!f.stipple || (col & 1)) && col < kSwWidth && double(depthRow[col]) < depth) {
            uint8_t t = texels[((int32_t(V) >> shift) & 63) * 64 + ((int32_t(U) >> shift) & 63)];
            if (!f.key || t != kSwKeyTexel) {
                frame[col] = t;
                depthRow[col] = float(depth);
            }
        }
        U += dU, V += dV;
        if (f.curved) dU += qU, dV += qV;
        depth += depthStep;
    }
}

template <bool kFull>
void Fill(const Family& f) {
    const D3DTLVERTEX* t = gSwTriVerts;
    Corner c[3];
    for (int i = 0; i < 3; i++) {
        int32_t x = int32_t(std::nearbyint(double(t[i].sx) + f.roundAdd));
        c[i].y = int32_t(std::nearbyint(double(t[i].sy) + f.roundAdd));
        c[i].x = x * 524288;
        c[i].u = t[i].tu, c[i].v = t[i].tv, c[i].w = t[i].rhw;
    }
    const int32_t y0 = c[0].y, y1 = c[1].y, y2 = c[2].y;
    int top, mid, bot;
    if (y0 < y1) {
        if (y2 >= y1) top = 0, mid = 1, bot = 2;
        else if (y2 > y0) top = 0, mid = 2, bot = 1;
        else top = 2, mid = 0, bot = 1;
    } else {
        if (y2 >= y0) top = 1, mid = 0, bot = 2;
        else if (y2 <= y1) top = 2, mid = 1, bot = 0;
        else top = 1, mid = 2, bot = 0;
    }
    const Corner &T = c[top], &M = c[mid], &B = c[bot];
    const int32_t dyM = M.y - T.y, dyB = B.y - T.y, dyMB = B.y - M.y;
    Edge longEdge = StartEdge(T, B, dyB);
    Edge shortEdge = StartEdge(T, M, dyM);
    // The lower short edge starts at the middle corner on the row after it, one row behind.
    int32_t switchRow = dyM + 1;
    if (f.flatTopDrawn && dyM == 0) switchRow = 0;
    const uint8_t* texels = gSwTexels;
    int32_t row = T.y;
    for (int32_t r = 0; r <= dyB; r++, row++) {
        if (r == switchRow) shortEdge = StartEdge(M, B, dyMB);
        Span<kFull>(f, texels, row, longEdge, shortEdge);
        Step(&longEdge);
        Step(&shortEdge);
    }
}

}  // namespace

void SwTriA() { Fill<true>(kA); }
void SwTriAHalf() { Fill<false>(kA); }
void SwTriB() { Fill<true>(kB); }
void SwTriBHalf() { Fill<false>(kB); }
void SwTriKey() { Fill<true>(kC); }
void SwTriKeyHalf() { Fill<false>(kC); }
void SwTriStipple() { Fill<true>(kD); }
void SwTriStippleHalf() { Fill<false>(kD); }
void SwTriStippleKey() { Fill<true>(kE); }
void SwTriStippleKeyHalf() { Fill<false>(kE); }
