// Cutting triangles against the view planes and the screen edges; runs on the render thread.
#include "render/clip.h"

#include <cmath>

#include "render/display.h"
#include "render/mesh.h"

namespace {

// Projects a view-space triangle onto the 640 x 480 screen, cuts it against six bounds in turn and
// appends what remains to the shared output arrays as a triangle fan. Each pass reads one polygon
// buffer and writes the other. Planes 0 and 1 compare sz, which holds view depth until the cutting
// is over, and the rest compare pixels. The comparisons are strict, so a vertex exactly on a bound
// counts as inside.
bool Outside(const D3DTLVERTEX& v, int plane) {
    switch (plane) {
        case 0: return v.sz < gNearZ;
        case 1: return v.sz > gFarZ;
        case 2: return v.sx < gClipLeft;
        case 3: return v.sx > gClipRight;
        case 4: return v.sy < gClipTop;
        default: return v.sy > gClipBottom;
    }
}

// Blends the four bytes separately and truncates: 0 and 255 at t 0.5 give 127. The clamp keeps a t
// outside 0..1 from making a float that does not fit the cast.
uint32_t LerpBytes(uint32_t p, uint32_t q, float t) {
    uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) {
        float a = float((p >> s) & 255), b = float((q >> s) & 255);
        float v = a + (b - a) * t;
        uint32_t byte = !(v > 0.0f) ? 0u : v >= 255.0f ? 255u : uint32_t(v);  // NaN gives 0
        r |= byte << s;
    }
    return r;
}

// The cut of edge P (inside) to Q (outside); false when it lands on P and is dropped.
bool Intersect(const D3DTLVERTEX& P, const D3DTLVERTEX& Q, int plane, bool colours, bool specular,
               D3DTLVERTEX* R) {
    float t;
    if (plane < 2) {
        float d = plane == 0 ? gNearZ : gFarZ;
        t = (d - P.sz) / (Q.sz - P.sz);
        R->sz = d;
        R->rhw = 1.0f / d;
        // Screen positions are linear in 1/z, attributes in z, hence two parameters. From z 4 to z
        // 1 cut at 2, t is 0.667 but s is 0.333. It also holds when Q is behind the eye with a
        // negative rhw.
        float s = (R->rhw - P.rhw) / (Q.rhw - P.rhw);
        R->sx = P.sx + (Q.sx - P.sx) * s;
        R->sy = P.sy + (Q.sy - P.sy) * s;
    } else {
        bool onX = plane < 4;
        float e = plane == 2 ? gClipLeft : plane == 3 ? gClipRight : plane == 4 ? gClipTop : gClipBottom;
        float pc = onX ? P.sx : P.sy, qc = onX ? Q.sx : Q.sy;
        // P is inside and Q outside, so the two coordinates differ and the divisor is not zero.
        t = (e - pc) / (qc - pc);
        if (onX) {
            R->sx = e;
            R->sy = P.sy + (Q.sy - P.sy) * t;
        } else {
            R->sy = e;
            R->sx = P.sx + (Q.sx - P.sx) * t;
        }
        R->rhw = P.rhw + (Q.rhw - P.rhw) * t;
        R->sz = 1.0f / R->rhw;
        // Attributes follow the view depth, not the screen edge.
        if (std::fabs(P.rhw - Q.rhw) > 0.000001f)
            t = (1.0f / R->rhw - 1.0f / P.rhw) / (1.0f / Q.rhw - 1.0f / P.rhw);
    }
    R->tu = P.tu + (Q.tu - P.tu) * t;
    R->tv = P.tv + (Q.tv - P.tv) * t;
    R->color = colours ? LerpBytes(P.color, Q.color, t) : P.color;
    R->specular = specular ? LerpBytes(P.specular, Q.specular, t) : P.specular;
    return !(R->sx == P.sx && R->sy == P.sy);
}

}  // namespace

// Walks the edges in order, keeping the winding. One step can write two vertices, so the loop
// stops at 15 to stay within the 16 of the buffer.
int ClipPolygonPass(const D3DTLVERTEX* in, int n, D3DTLVERTEX* out, int plane, bool colours, bool specular) {
    int m = 0;
    for (int i = 0; i < n && m < kClipPolyVerts - 1; i++) {
        const D3DTLVERTEX& a = in[i];
        const D3DTLVERTEX& b = in[(i + 1) % n];
        bool aOut = Outside(a, plane), bOut = Outside(b, plane);
        if (!aOut) {
            out[m++] = a;
            if (bOut && Intersect(a, b, plane, colours, specular, &out[m])) m++;
        } else if (!bOut) {
            // The ends are swapped because Intersect expects the inside vertex first.
            if (Intersect(b, a, plane, colours, specular, &out[m])) m++;
        }
    }
    return m;
}

int ClipTriangle(const ClipCorner in[3], ClipKind kind, uint32_t texture) {
    D3DTLVERTEX buf[2][kClipPolyVerts];
    for (int c = 0; c < 3; c++) {
        // A corner exactly at the eye would project to infinity; just behind it stays finite.
        float z = in[c].z != 0.0f ? in[c].z : -0.001f;
        D3DTLVERTEX& v = buf[0][c];
        v.sx = in[c].x * gFocalLength / z + 320.0f;
        v.sy = in[c].y * gFocalLength / z + 240.0f;
        v.sz = z;
        v.rhw = 1.0f / z;
        v.color = in[c].colour;
        v.specular = in[c].specular;
        v.tu = in[c].u;
        v.tv = in[c].v;
        // A damaged model's corner at NaN or infinity has no place on the screen.
        if (!std::isfinite(v.sx) || !std::isfinite(v.sy) || !std::isfinite(v.rhw) || !std::isfinite(v.tu) ||
            !std::isfinite(v.tv))
            return 0;
    }
    bool colours = kind != kClipSoftware, specular = kind == kClipSmooth;
    int n = 3, cur = 0;
    // The near plane comes first: projection mirrors a corner behind the eye, so its pixels mean
    // nothing to the edge tests until it is cut away.
    for (int plane = 0; plane < 6 && n >= 3; plane++) {
        n = ClipPolygonPass(buf[cur], n, buf[cur ^ 1], plane, colours, specular);
        cur ^= 1;
    }
    if (n < 3) return 0;
    D3DTLVERTEX* p = buf[cur];
    // The facing test waits until here for the same reason, as the first three vertices now have
    // true screen positions.
    if (kind == kClipSoftware && !SwFacesViewer(p[0].sx, p[0].sy, p[1].sx, p[1].sy, p[2].sx, p[2].sy)) return 0;
    for (int i = 0; i < n; i++) {
        // Needs the view depth, so it must run before the next statement replaces sz.
        if (kind == kClipFogged) p[i].specular = FogByte(p[i].sz) << 24;
        // Becomes near / z: 1 at the near plane, 0.5 at twice that distance. Larger is nearer, as
        // the D3DCMP_GREATER depth test expects.
        p[i].sz = p[i].rhw * gNearZ;
    }
    MakeOutputRoom(uint32_t(n));
    // Read after MakeOutputRoom, so the indices below match the count it leaves.
    uint32_t b = gOutVertCount;
    for (int i = 0; i < n; i++) gOutVerts[b + i] = p[i];
    // Five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4, each with its own texture entry.
    for (int i = 1; i + 1 < n; i++) {
        gOutIndices[gOutIndexCount++] = uint16_t(b);
        gOutIndices[gOutIndexCount++] = uint16_t(b + i);
        gOutIndices[gOutIndexCount++] = uint16_t(b + i + 1);
        gOutTextures[gOutTriCount++] = texture;
    }
    gOutVertCount += uint32_t(n);
    return n;
}
