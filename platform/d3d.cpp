// Our Direct3D device: the rasteriser of triangle lists and its texture copies (run on the render
// thread); the rules it keeps are in docs/device.md.
#include "platform/d3d.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/d3d_rows.h"
#include "platform/d3d_spans.h"
#include "platform/plat_log.h"

uint64_t gD3DPixelsDrawn = 0;
bool gD3DReferenceSpans = false;
bool gD3DWideSpans = true;
// One core is left to the game thread (at least one band); 14 bands drew slower than 8 on 15 threads.
int gD3DBandThreads = int(std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1u);

namespace {

using namespace spans;

// Pixels written by this thread's spans during its band of a draw.
thread_local uint64_t tBandPixels = 0;

constexpr uint32_t kMaxTextures = 16384;
DDSurface* gTextureSlots[kMaxTextures];  // handle h names slot h - 1
constexpr float kMaxCoord = 1048576.0f;   // screen positions beyond this are refused

// The texel colour at (u, v); false when the colour key removes the pixel.
template <bool kBilinear>
inline bool Sample(const DrawSetup& s, float u, float v, Texel* out) {
    const DDSurface* t = s.tex;
    float fu = u * float(t->width), fv = v * float(t->height);
    bool key = s.colorKey && t->hasSrcKey;
    int nx = Address(FloorToInt(fu), t->width, s.clampU);
    int ny = Address(FloorToInt(fv), t->height, s.clampV);
    uint16_t nearest = ReadTexel(t, nx, ny);
    if (key && Keyed(t, nearest)) return false;
    if (!kBilinear) {
        *out = Expand(t->format, nearest);
        return true;
    }
    float bx = fu - 0.5f, by = fv - 0.5f;
    int x0 = FloorToInt(bx), y0 = FloorToInt(by);
    uint32_t wx = Weight(bx - float(x0)), wy = Weight(by - float(y0));
    int xa = Address(x0, t->width, s.clampU), xb = Address(x0 + 1, t->width, s.clampU);
    int ya = Address(y0, t->height, s.clampV), yb = Address(y0 + 1, t->height, s.clampV);
    uint16_t raw[4] = {ReadTexel(t, xa, ya), ReadTexel(t, xb, ya), ReadTexel(t, xa, yb),
                       ReadTexel(t, xb, yb)};
    uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    uint32_t a = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; i++) {
        // Keyed neighbours take the nearest texel's colour, so no key colour bleeds in.
        Texel e = Expand(t->format, key && Keyed(t, raw[i]) ? nearest : raw[i]);
        a += e.a * w[i], r += e.r * w[i], g += e.g * w[i], b += e.b * w[i];
    }
    *out = {(a + 32768) >> 16, (r + 32768) >> 16, (g + 32768) >> 16, (b + 32768) >> 16};
    return true;
}

// The plain rasteriser: one pixel at a time, every state read as it goes. The fast spans below
// must give exactly its pixels; tests draw with both and compare.
template <bool kTex, bool kPersp, bool kBilinear>
void ReferenceSpan(const DrawSetup& s, int y, int x0, int x1, const float* at, const float* dx,
                   const uint32_t* flatColour) {
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
    float a[kAttrCount];
    memcpy(a, at, sizeof a);
    for (int x = x0; x < x1; x++) {
        if (x > x0) {
            if (kTex) {
                if (kPersp) a[kRhw] += dx[kRhw];
                a[kU] += dx[kU], a[kV] += dx[kV];
            }
            for (int i = kZ; i < kAttrCount; i++) a[i] += dx[i];
        }
        float zf = a[kZ] * 65535.0f;
        uint32_t zq = !(zf > 0.0f) ? 0u : (zf >= 65535.0f ? 65535u : uint32_t(zf));
        if (s.zTest && zrow && !Compare(s.zFunc, zq, zrow[x])) continue;
        uint32_t cr, cg, cb, ca, fog;
        if (s.flat) {
            ca = flatColour[0], cr = flatColour[1], cg = flatColour[2], cb = flatColour[3];
            fog = flatColour[4];
        } else {
            cr = ToByte(a[kR]), cg = ToByte(a[kG]), cb = ToByte(a[kB]), ca = ToByte(a[kA]);
            fog = ToByte(a[kFog]);
        }
        if (kTex) {
            float u = a[kU], v = a[kV];
            if (kPersp) {
                float w = 1.0f / a[kRhw];
                u *= w, v *= w;
            }
            Texel t;
            if (!Sample<kBilinear>(s, u, v, &t)) continue;
            if (s.mapBlend == 1 || s.mapBlend == 3) {  // decal, copy
                cr = t.r, cg = t.g, cb = t.b, ca = t.a;
            } else {
                cr = Div255(cr * t.r), cg = Div255(cg * t.g), cb = Div255(cb * t.b);
                if (s.mapBlend == D3DTBLEND_MODULATEALPHA) ca = Div255(ca * t.a);
                else if (s.tex->format == kFmt1555 || s.tex->format == kFmt4444) ca = t.a;
            }
        }
        if (s.alphaTest && !Compare(s.alphaFunc, ca * 257, s.alphaRef)) continue;
        if (s.fog) {
            cr = Div255(cr * fog + s.fogR * (255 - fog));
            cg = Div255(cg * fog + s.fogG * (255 - fog));
            cb = Div255(cb * fog + s.fogB * (255 - fog));
        }
        if (s.blend) {
            uint32_t d = DDPixelToRGB(s.target->format, row[x]);
            uint32_t fs = BlendFactor(s.srcBlend, ca), fd = BlendFactor(s.destBlend, ca);
            cr = Div255(cr * fs + ((d >> 16) & 255) * fd);
            cg = Div255(cg * fs + ((d >> 8) & 255) * fd);
            cb = Div255(cb * fs + (d & 255) * fd);
            if (cr > 255) cr = 255;
            if (cg > 255) cg = 255;
            if (cb > 255) cb = 255;
        }
        row[x] = Pack(s.target->format, cr, cg, cb);
        if (s.zWrite && zrow) zrow[x] = uint16_t(zq);
        tBandPixels++;
    }
}

TextureCache gTextureCaches[kMaxTextures];  // beside gTextureSlots

void RefreshTextureCache(TextureCache* c, const DDSurface* s) {
    if (!c->plain.empty() && c->changes == s->changes && c->bytes == s->pixels.data() &&
        c->size == s->pixels.size() && c->width == s->width && c->height == s->height &&
        c->format == s->format && c->hasKey == s->hasSrcKey && c->keyLow == s->srcKeyLow &&
        c->keyHigh == s->srcKeyHigh)
        return;
    c->width = s->width, c->height = s->height, c->format = s->format;
    c->hasKey = s->hasSrcKey, c->keyLow = s->srcKeyLow, c->keyHigh = s->srcKeyHigh;
    c->changes = s->changes, c->bytes = s->pixels.data(), c->size = s->pixels.size();
    size_t n = size_t(s->width) * size_t(s->height);
    c->plain.resize(n);
    c->keyed.resize(c->hasKey ? n : 0);
    c->opaque = true;
    for (int y = 0; y < s->height; y++)
        for (int x = 0; x < s->width; x++) {
            size_t i = size_t(y) * size_t(s->width) + size_t(x);
            uint16_t raw = ReadTexel(s, x, y);
            Texel t = Expand(s->format, raw);
            c->plain[i] = PackTexel(t);
            c->opaque = c->opaque && t.a == 255;
            if (c->hasKey) c->keyed[i] = Keyed(s, raw) ? kKeyedTexel : c->plain[i];
        }
}

void DropTextureCache(TextureCache* c) { *c = TextureCache{}; }


// A span of one colour, untextured: each target value maps to one result, so three small tables
// (one a channel) hold the whole blend and fog. Built once a span, they pay on long spans.
constexpr int kToneSpanMin = 96;  // the tables cost about as much as this many pixels

// The tables of the last tone span this thread drew, kept while the colour and blend repeat (every
// row of a fade quad); forgotten at the start of each list, whose states may differ.
struct ToneTables {
    bool valid;
    uint32_t key[6];
    uint16_t red[32], green[64], blue[32];
    // The same blend as sums: result = Div255(sum + target x fd) a channel, sum the source's share
    // plus the rounding; usable (every step in 16 bits) where fs + fd <= 255.
    bool sums;
    uint16_t sumR, sumG, sumB, fd;
};
thread_local ToneTables tTone;

// Tables indexed by the target's raw channel bits, each holding its result bits in place.
template <bool k565>
void MakeToneTables(const DrawSetup& s, uint8_t blend, uint32_t ca, uint32_t cr, uint32_t cg, uint32_t cb,
                    uint32_t fog, ToneTables* t) {
    if (s.fog) {
        cr = Div255(cr * fog + s.fogR * (255 - fog));
        cg = Div255(cg * fog + s.fogG * (255 - fog));
        cb = Div255(cb * fog + s.fogB * (255 - fog));
    }
    uint32_t fs = 255, fd = 0;
    if (blend != kBlendNone) fs = BlendFactor(s.srcBlend, ca), fd = BlendFactor(s.destBlend, ca);
    auto mix = [&](uint32_t c, uint32_t t) { return blend == kBlendNone ? c : std::min<uint32_t>(Div255(c * fs + t * fd), 255); };
    t->sums = blend != kBlendNone && fs + fd <= 255;
    t->sumR = uint16_t(cr * fs + 128), t->sumG = uint16_t(cg * fs + 128), t->sumB = uint16_t(cb * fs + 128);
    t->fd = uint16_t(fd);
    for (uint32_t i = 0; i < 32; i++) {
        uint32_t e = i << 3 | i >> 2;
        t->red[i] = k565 ? uint16_t((mix(cr, e) >> 3) << 11) : uint16_t((mix(cr, e) >> 3) << 10);
        t->blue[i] = uint16_t(mix(cb, e) >> 3);
    }
    for (uint32_t i = 0; i < (k565 ? 64u : 32u); i++) {
        uint32_t e = k565 ? (i << 2 | i >> 4) : (i << 3 | i >> 2);
        t->green[i] = k565 ? uint16_t((mix(cg, e) >> 2) << 5) : uint16_t((mix(cg, e) >> 3) << 5);
    }
}

// A blend of one colour over a row, each pixel read, mixed and written in 16-bit arithmetic (the
// tables' results exactly), in blocks of fixed length so the compiler's cheapest vector model
// takes the loop.
template <bool k565>
void BlendRowBySums(const ToneTables& t, uint16_t* __restrict row, int n) {
    const uint16_t sr = t.sumR, sg = t.sumG, sb = t.sumB, fd = t.fd;
    auto pixel = [=](uint16_t p) -> uint16_t {
        uint16_t r5 = k565 ? uint16_t(p >> 11) : uint16_t((p >> 10) & 31), b5 = p & 31;
        uint16_t gi = k565 ? uint16_t((p >> 5) & 63) : uint16_t((p >> 5) & 31);
        uint16_t re = uint16_t(r5 << 3 | r5 >> 2), be = uint16_t(b5 << 3 | b5 >> 2);
        uint16_t ge = k565 ? uint16_t(gi << 2 | gi >> 4) : uint16_t(gi << 3 | gi >> 2);
        uint16_t xr = uint16_t(sr + re * fd), xg = uint16_t(sg + ge * fd), xb = uint16_t(sb + be * fd);
        // Held in 16 bits on purpose: no sum reaches 65536, and the vectors stay 16-bit wide.
        xr = uint16_t(xr + (xr >> 8)), xg = uint16_t(xg + (xg >> 8)), xb = uint16_t(xb + (xb >> 8));
        uint16_t r = uint16_t(xr >> 8), g = uint16_t(xg >> 8), b = uint16_t(xb >> 8);
        return k565 ? uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                    : uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    };
    constexpr int kBlock = 16;
    int x = 0;
    for (; x + kBlock <= n; x += kBlock)
        for (int i = 0; i < kBlock; i++) row[x + i] = pixel(row[x + i]);
    for (; x < n; x++) row[x] = pixel(row[x]);
}

// False (nothing drawn) where the tables are not this span's and build is off.
template <bool k565>
bool ToneSpan(const FastSetup& f, uint8_t blend, bool build, int y, int x0, int x1, const float* at,
              const float* dx, const uint32_t* spanColour) {
    const DrawSetup& s = *f.s;
    uint16_t* row = Row16(s.target, y);
    uint16_t* zrow = Row16(s.zbuf, y);
    uint32_t ca = spanColour[0], cr = spanColour[1], cg = spanColour[2], cb = spanColour[3], fog = spanColour[4];
    if (s.alphaTest && !Compare(s.alphaFunc, ca * 257, s.alphaRef)) return true;
    ToneTables& t = tTone;
    const uint32_t key[6] = {ca, cr, cg, cb, fog, uint32_t(blend) | (k565 ? 0x100u : 0u)};
    if (!t.valid || memcmp(t.key, key, sizeof key) != 0) {
        if (!build) return false;
        memcpy(t.key, key, sizeof key);
        t.valid = true;
        MakeToneTables<k565>(s, blend, ca, cr, cg, cb, fog, &t);
    }
    const uint16_t *red = t.red, *green = t.green, *blue = t.blue;
    const bool zTest = f.depth != kDepthNone, zWrite = f.zWrite;
    const uint32_t zFunc = s.zFunc;
    auto tone = [&](uint32_t p) {
        return k565 ? uint16_t(red[p >> 11] | green[(p >> 5) & 63] | blue[p & 31])
                    : uint16_t(red[(p >> 10) & 31] | green[(p >> 5) & 31] | blue[p & 31]);
    };
    // Without a blend every entry of a table is the same: the span is one colour, the target unread.
    const bool solid = blend == kBlendNone;
    const uint16_t colour = tone(0);
    if (!zTest && !zWrite) {  // the fades: every pixel of the span
        if (solid) std::fill(row + x0, row + x1, colour);
        else if (t.sums) BlendRowBySums<k565>(t, row + x0, x1 - x0);
        else for (int x = x0; x < x1; x++) row[x] = tone(row[x]);
        tBandPixels += uint32_t(x1 - x0);
        return true;
    }
    float z = at[kZ];
    const float dz = dx[kZ];
    uint32_t drawn = 0;
    // The game's depth test (GREATER) without the switch of the others.
    auto run = [&](auto greater) {
        for (int x = x0; x < x1; x++, z += dz) {
            float zf = z * 65535.0f;
            uint32_t zq = !(zf > 0.0f) ? 0u : (zf >= 65535.0f ? 65535u : uint32_t(zf));
            if (greater ? !(zq > zrow[x]) : zTest && !Compare(zFunc, zq, zrow[x])) continue;
            row[x] = solid ? colour : tone(row[x]);
            if (zWrite) zrow[x] = uint16_t(zq);
            drawn++;
        }
    };
    if (f.depth == kDepthGreater) run(std::true_type{});
    else run(std::false_type{});
    tBandPixels += drawn;
    return true;
}

// The per-triangle choices of a fast span.
struct SpanChoice {
    FastTriangleFn rows;  // the whole triangle at once; null for a tone triangle, drawn a row at a time
    FastSpanFn span;      // a tone row's span where the tables are not its colour's
    uint8_t blend;
};

// The alpha values 0 .. 255 an alpha test passes, when they are one run lo .. hi (lo > hi: none),
// found by trying every value. The last answer is kept, since every draw asks (under
// gD3DTexelMutex, so one thread at a time).
struct AlphaRun {
    bool run;
    uint16_t lo, hi;
};

AlphaRun AlphaRunOf(uint32_t func, uint32_t ref) {
    static uint32_t lastFunc = 0, lastRef = 0;
    static AlphaRun last{};
    static bool known = false;
    if (known && func == lastFunc && ref == lastRef) return last;
    int lo = -1, hi = -1;
    bool run = true;
    for (uint32_t a = 0; a < 256; a++) {
        if (!Compare(func, a * 257, ref)) continue;
        if (lo < 0) lo = int(a);
        else if (hi != int(a) - 1) run = false;
        hi = int(a);
    }
    last = AlphaRun{run, uint16_t(lo < 0 ? 1 : lo), uint16_t(lo < 0 ? 0 : hi)};
    lastFunc = func, lastRef = ref, known = true;
    return last;
}

void MakeFastSetup(const DrawSetup& s, const TextureCache* cache, FastSetup* f) {
    *f = FastSetup{};
    f->s = &s;
    if (s.tex && cache) {
        f->key = s.colorKey && cache->hasKey;
        f->texels = f->key ? cache->keyed.data() : cache->plain.data();
        f->tw = cache->width, f->th = cache->height;
        f->fw = float(f->tw), f->fh = float(f->th);
        auto mode = [](bool clamp, int32_t size) {
            return clamp ? kAddrClamp : (size & (size - 1)) == 0 ? kAddrMask : kAddrModulo;
        };
        f->addrU = mode(s.clampU, f->tw), f->addrV = mode(s.clampV, f->th);
        f->texAlpha = cache->format == kFmt1555 || cache->format == kFmt4444;
        f->texOpaque = cache->opaque;
        f->map = (s.mapBlend == 1 || s.mapBlend == 3) ? kMapCopy
                 : s.mapBlend == D3DTBLEND_MODULATEALPHA ? kMapModulateAlpha
                                                         : kMapModulate;
    }
    f->is565 = s.target->format == kFmt565;
    f->depth = !(s.zTest && s.zbuf) ? kDepthNone : s.zFunc == D3DCMP_GREATER ? kDepthGreater : kDepthOther;
    f->zWrite = s.zWrite && s.zbuf;
    f->blend = !s.blend ? kBlendNone
               : (s.srcBlend == D3DBLEND_SRCALPHA && s.destBlend == D3DBLEND_INVSRCALPHA) ? kBlendAlpha
                                                                                         : kBlendFactors;
    f->blendNoopWhenOpaque = BlendFactor(s.srcBlend, 255) == 255 && BlendFactor(s.destBlend, 255) == 0;
    if (s.alphaTest) {
        const AlphaRun r = AlphaRunOf(s.alphaFunc, s.alphaRef);
        f->alphaRun = r.run, f->alphaLo = r.lo, f->alphaHi = r.hi;
    }
    const bool onlyOpaque = f->alphaRun && f->alphaLo == 255 && f->alphaHi == 255;
    f->alphaOpaqueOnly = onlyOpaque;
    f->keyTest = f->key && !(s.alphaTest && (f->map == kMapCopy || f->map == kMapModulateAlpha || f->texAlpha) &&
                             !Compare(s.alphaFunc, 0, s.alphaRef));
    // A blend that gives the source itself wherever alpha is 255 is no blend after such a test.
    if (onlyOpaque && f->blendNoopWhenOpaque) f->blend = kBlendNone;
}

// The choices for one triangle of a fast draw.
SpanChoice ChooseSpan(const FastSetup& f, const float* dx, const float* A0, const float* A1, const float* A2) {
    const DrawSetup& s = *f.s;
    SpanChoice c{};
    // Colours that do not change along x are worked out once a span (else stepped per pixel).
    const bool shade = !s.flat && (dx[kR] != 0.0f || dx[kG] != 0.0f || dx[kB] != 0.0f || dx[kA] != 0.0f ||
                          dx[kFog] != 0.0f);
    bool tex = f.texels != nullptr;
    c.blend = f.blend;
    // A triangle whose every pixel has alpha 255 needs no blend that keeps the source there.
    bool vertexOpaque = s.flat ? A0[kA] >= 255.0f : (A0[kA] == 255.0f && A1[kA] == 255.0f && A2[kA] == 255.0f);
    bool opaque = !tex ? vertexOpaque
                  : f.map == kMapCopy ? f.texOpaque
                  : f.map == kMapModulateAlpha ? vertexOpaque && f.texOpaque
                  : f.texAlpha ? f.texOpaque
                               : vertexOpaque;
    if (opaque && f.blendNoopWhenOpaque) c.blend = kBlendNone;
    // Untextured and of one colour a span: a tone triangle, whose long spans take the tables.
    const bool tone = !tex && !shade;
    const bool mask = tex && f.addrU == kAddrMask && f.addrV == kAddrMask;
    if (tex && s.bilinear) c.rows = FindBilinearTriangle(s.perspective, f.depth, c.blend, shade, mask);
    else if (tone) c.span = FindChunkSpan(f.depth, c.blend);
    else c.rows = FindChunkTriangle(tex, s.perspective, f.depth, c.blend, shade, mask);
    return c;
}

// One row of a tone triangle (untextured, one colour a span).
void RunToneSpan(const FastSetup& f, const SpanChoice& c, int y, int x0, int x1, const float* at, const float* dx,
                 const uint32_t* flatColour) {
    uint32_t colour[5];
    SpanColourOf(f.s->flat, at, flatColour, colour);
    // Short spans take the tables only where they are already this colour's (the rest of a quad's rows).
    const bool build = x1 - x0 >= kToneSpanMin;
    if (f.is565 ? ToneSpan<true>(f, c.blend, build, y, x0, x1, at, dx, colour)
                : ToneSpan<false>(f, c.blend, build, y, x0, x1, at, dx, colour))
        return;
    tBandPixels += c.span(f, y, x0, x1, at, dx, colour);
}

bool GoodVertex(const D3DTLVERTEX& v) {
    return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.sz) &&
           std::isfinite(v.rhw) && std::isfinite(v.tu) && std::isfinite(v.tv) && v.rhw > 0.0f &&
           std::fabs(v.sx) <= kMaxCoord && std::fabs(v.sy) <= kMaxCoord;
}

void Attributes(const D3DTLVERTEX& v, bool perspective, float* out) {
    float q = perspective ? v.rhw : 1.0f;
    out[kRhw] = v.rhw;
    out[kU] = v.tu * q, out[kV] = v.tv * q;
    out[kZ] = v.sz;
    out[kA] = float(v.color >> 24), out[kR] = float((v.color >> 16) & 255);
    out[kG] = float((v.color >> 8) & 255), out[kB] = float(v.color & 255);
    out[kFog] = float(v.specular >> 24);
}

// With fast null the reference spans draw the triangle. Only the rows of the band are drawn.
void DrawTriangle(const DrawSetup& s, const FastSetup* fast, uint32_t cull, const D3DTLVERTEX* v0,
                  const D3DTLVERTEX* v1, const D3DTLVERTEX* v2, int band, int bands) {
    float area = (v1->sx - v0->sx) * (v2->sy - v0->sy) - (v2->sx - v0->sx) * (v1->sy - v0->sy);
    if (area == 0.0f || !std::isfinite(area)) return;
    // Screen y points down, so a positive area is a clockwise triangle.
    if (cull == D3DCULL_CW && area > 0.0f) return;
    if (cull == D3DCULL_CCW && area < 0.0f) return;
    // Sort by y for the scan.
    const D3DTLVERTEX* t = v0;
    const D3DTLVERTEX* m = v1;
    const D3DTLVERTEX* b = v2;
    if (m->sy < t->sy) std::swap(t, m);
    if (b->sy < t->sy) std::swap(t, b);
    if (b->sy < m->sy) std::swap(m, b);
    int y0 = FirstCentre(t->sy, s.clipY0, s.clipY1);
    int y1 = FirstCentre(b->sy, s.clipY0, s.clipY1);
    if (y0 >= y1) return;
    // A triangle on no strip of this band needs no set-up here.
    if (bands > 1) {
        int first = y0 / kBandRows, last = (y1 - 1) / kBandRows;
        int ahead = ((band - first) % bands + bands) % bands;
        if (first + ahead > last) return;
    }
    float A0[kAttrLanes] = {}, A1[kAttrLanes] = {}, A2[kAttrLanes] = {}, dx[kAttrLanes] = {}, dy[kAttrLanes] = {};
    Attributes(*v0, s.perspective, A0);
    Attributes(*v1, s.perspective, A1);
    Attributes(*v2, s.perspective, A2);
    float e1x = v1->sx - v0->sx, e1y = v1->sy - v0->sy, e2x = v2->sx - v0->sx, e2y = v2->sy - v0->sy;
    for (int i = 0; i < kAttrCount; i++) {
        float d1 = A1[i] - A0[i], d2 = A2[i] - A0[i];
        dx[i] = (d1 * e2y - d2 * e1y) / area;
        dy[i] = (d2 * e1x - d1 * e2x) / area;
    }
    uint32_t flat[5] = {A0[kA] > 0 ? uint32_t(A0[kA]) : 0, uint32_t(A0[kR]), uint32_t(A0[kG]),
                        uint32_t(A0[kB]), uint32_t(A0[kFog])};
    SpanChoice choice{};
    if (fast) choice = ChooseSpan(*fast, dx, A0, A1, A2);
    // Which side the long edge (top to bottom) lies on.
    float side = (m->sx - t->sx) * (b->sy - t->sy) - (b->sx - t->sx) * (m->sy - t->sy);
    TriangleRows rows{MakeEdge(t, b), MakeEdge(t, m), MakeEdge(m, b), m->sy, v0->sx, v0->sy, side > 0.0f,
                      fast && fast->depth == kDepthGreater, y0, y1, s.clipX0, s.clipX1, band, bands, s.zbuf,
                      A0, dx, dy, flat};
    if (fast && choice.rows) {
        tBandPixels += choice.rows(*fast, rows);
        return;
    }
    ForEachSpanRow(rows, [&](int y, int x0, int x1, const float* at) {
        if (fast) RunToneSpan(*fast, choice, y, x0, x1, at, dx, flat);
        else if (!s.tex) ReferenceSpan<false, false, false>(s, y, x0, x1, at, dx, flat);
        else if (s.perspective && s.bilinear) ReferenceSpan<true, true, true>(s, y, x0, x1, at, dx, flat);
        else if (s.perspective) ReferenceSpan<true, true, false>(s, y, x0, x1, at, dx, flat);
        else if (s.bilinear) ReferenceSpan<true, false, true>(s, y, x0, x1, at, dx, flat);
        else ReferenceSpan<true, false, false>(s, y, x0, x1, at, dx, flat);
    });
}

// One triangle list, as each band draws it.
struct BandJob {
    const DrawSetup* s;
    const FastSetup* fast;
    uint32_t cull;
    const D3DTLVERTEX* vertices;
    const uint16_t* indices;
    uint32_t indexCount;
    int bands;
    bool verticesGood;  // every vertex was found usable beforehand
    uint64_t pixels[kD3DMaxBandThreads];
    uint32_t refused;  // counted by band 0
};

void DrawBand(BandJob* job, int band) {
    tBandPixels = 0;
    tTone.valid = false;
    uint32_t refused = 0;
    for (uint32_t i = 0; i + 2 < job->indexCount; i += 3) {
        const D3DTLVERTEX* a = &job->vertices[job->indices[i]];
        const D3DTLVERTEX* b = &job->vertices[job->indices[i + 1]];
        const D3DTLVERTEX* c = &job->vertices[job->indices[i + 2]];
        if (!job->verticesGood && (!GoodVertex(*a) || !GoodVertex(*b) || !GoodVertex(*c))) {
            refused++;
            continue;
        }
        DrawTriangle(*job->s, job->fast, job->cull, a, b, c, band, job->bands);
    }
    job->pixels[band] = tBandPixels;
    if (band == 0) job->refused = refused;
}

// A waiting core's hint that it spins on another's store (nothing where there is none).
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How long a band thread spins for the next list, or the drawing thread for the bands, before it
// sleeps: a frame's large lists come up to about a millisecond apart, and a wake from sleep can
// cost more than the list (a shorter spin made the demo frame slower on 4 bands than on one).
constexpr auto kBandSpin = std::chrono::microseconds(1000);

// Spins until done() or the spin time is up; true when done.
template <typename Done>
bool SpinUntil(Done done) {
    auto until = std::chrono::steady_clock::now() + kBandSpin;
    for (;;) {
        for (int i = 0; i < 64; i++) {
            if (done()) return true;
            SpinPause();
        }
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}

// The band threads: worker i draws band i + 1 of each job while the drawing thread draws band
// 0. Used only under gD3DTexelMutex, so one draw at a time. A job is handed over by raising
// the generation; workers spin on it for a while after each job and then sleep on start, the
// drawing thread spins on pending and then sleeps on done. Each side says it is asleep
// (sleepers, waiting) before it looks again under the mutex, so no wake is lost.
struct BandPool {
    std::mutex mutex;
    std::condition_variable start, done;
    std::vector<std::thread> workers;
    BandJob* job = nullptr;  // written before the generation is raised
    std::atomic<uint64_t> generation{0};
    std::atomic<int> pending{0};
    std::atomic<int> sleepers{0};
    std::atomic<bool> waiting{false};
    std::atomic<bool> quit{false};
    bool spin = false;  // only while every band and the game thread have a core of their own

    // seen: the last job before this worker started.
    void Work(int band, uint64_t seen) {
        for (;;) {
            auto fresh = [&] { return quit.load() || generation.load() != seen; };
            if (!(spin && SpinUntil(fresh))) {
                std::unique_lock<std::mutex> lock(mutex);
                sleepers.fetch_add(1);
                start.wait(lock, fresh);
                sleepers.fetch_sub(1);
            }
            if (quit.load()) return;
            seen = generation.load();
            DrawBand(job, band);
            if (pending.fetch_sub(1) == 1 && waiting.load()) {
                std::lock_guard<std::mutex> lock(mutex);
                done.notify_one();
            }
        }
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit.store(true);
        }
        start.notify_all();
        for (std::thread& t : workers) t.join();
        workers.clear();
        quit.store(false);
    }
    void Run(BandJob* j) {
        if ((int)workers.size() != j->bands - 1) {
            Stop();
            spin = unsigned(j->bands) < std::thread::hardware_concurrency();
            for (int band = 1; band < j->bands; band++)
                workers.emplace_back([this, band, seen = generation.load()] { Work(band, seen); });
        }
        job = j;
        pending.store((int)workers.size());
        generation.fetch_add(1);
        if (sleepers.load() > 0) {
            std::lock_guard<std::mutex> lock(mutex);
            start.notify_all();
        }
        DrawBand(j, 0);
        auto finished = [&] { return pending.load() == 0; };
        if (!(spin && SpinUntil(finished))) {
            std::unique_lock<std::mutex> lock(mutex);
            waiting.store(true);
            done.wait(lock, finished);
            waiting.store(false);
        }
    }
    ~BandPool() { Stop(); }
};
BandPool gBandPool;

// Below about this many covered pixels (by bounding boxes) a list is quicker drawn alone than
// handed to the band threads.
constexpr float kBandWorkMin = 4096.0f;

float BoxedPixels(const D3DTLVERTEX* vertices, const uint16_t* indices, uint32_t indexCount) {
    float sum = 0.0f;
    for (uint32_t i = 0; i + 2 < indexCount && sum < kBandWorkMin; i += 3) {
        const D3DTLVERTEX &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        float w = std::max({a.sx, b.sx, c.sx}) - std::min({a.sx, b.sx, c.sx});
        float h = std::max({a.sy, b.sy, c.sy}) - std::min({a.sy, b.sy, c.sy});
        if (w > 0.0f && h > 0.0f) sum += w * h;  // false for NaN: refused later anyway
    }
    return sum;
}

}  // namespace

HRESULT D3DCreate(DDraw* dd, D3DObject** out) {
    if (!dd || !out) return DDERR_INVALIDPARAMS;
    *out = new D3DObject{dd};
    return DD_OK;
}

void D3DRelease(D3DObject* d3d) { delete d3d; }

HRESULT D3DEnumDevices(D3DObject* d3d, D3DDeviceCallback callback, void* context) {
    if (!d3d || !callback) return DDERR_INVALIDPARAMS;
    callback(true, DDBD_16, context);
    return DD_OK;
}

HRESULT D3DCreateDevice(D3DObject* d3d, DDSurface* target, D3DDevice** out) {
    if (!d3d || !target || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (target->format != kFmt565 && target->format != kFmt555) return DDERR_INVALIDPIXELFORMAT;
    if (!(target->caps & 0x00002000)) return DDERR_INVALIDCAPS;  // DDSCAPS_3DDEVICE
    D3DDevice* d = new D3DDevice{};
    d->target = target;
    // The device's own starting states; the game sets its own at once.
    d->states[D3DRENDERSTATE_TEXTUREADDRESS] = D3DTADDRESS_WRAP;
    d->states[D3DRENDERSTATE_TEXTUREADDRESSU] = D3DTADDRESS_WRAP;
    d->states[D3DRENDERSTATE_TEXTUREADDRESSV] = D3DTADDRESS_WRAP;
    d->states[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    d->states[D3DRENDERSTATE_ZENABLE] = 1;
    d->states[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    d->states[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    d->states[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    d->states[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    d->states[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    d->states[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    d->states[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
    d->states[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
    d->states[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
    d->states[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    d->states[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    *out = d;
    return DD_OK;
}

void D3DReleaseDevice(D3DDevice* device) { delete device; }

HRESULT D3DCreateViewport(D3DObject* d3d, D3DViewport** out) {
    if (!d3d || !out) return DDERR_INVALIDPARAMS;
    *out = new D3DViewport{};
    return DD_OK;
}

HRESULT D3DAddViewport(D3DDevice* device, D3DViewport* viewport) {
    return device && viewport ? DD_OK : DDERR_INVALIDPARAMS;
}

HRESULT D3DSetViewport(D3DViewport* viewport, const D3DViewport* values) {
    if (!viewport || !values || values->width <= 0 || values->height <= 0 || values->x < 0 ||
        values->y < 0)
        return DDERR_INVALIDPARAMS;
    *viewport = *values;
    return DD_OK;
}

HRESULT D3DSetCurrentViewport(D3DDevice* device, D3DViewport* viewport) {
    if (!device || !viewport) return DDERR_INVALIDPARAMS;
    device->viewport = viewport;
    return DD_OK;
}

void D3DReleaseViewport(D3DViewport* viewport) { delete viewport; }

HRESULT D3DQueryTexture(DDSurface* surface, D3DTexture** out) {
    if (!surface || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!(surface->caps & DDSCAPS_TEXTURE) || surface->format == kFmtPal8 ||
        surface->format == kFmtZ16)
        return DDERR_INVALIDSURFACETYPE;
    *out = new D3DTexture{surface};
    return DD_OK;
}

void D3DReleaseTexture(D3DTexture* texture) { delete texture; }

HRESULT D3DGetTextureHandle(D3DTexture* texture, D3DDevice* device, uint32_t* handle) {
    if (!texture || !device || !handle) return DDERR_INVALIDPARAMS;
    DDSurface* s = texture->surface;
    std::lock_guard<std::mutex> texels(gD3DTexelMutex);
    if (!s->textureHandle) {
        uint32_t slot = 0;
        while (slot < kMaxTextures && gTextureSlots[slot]) slot++;
        if (slot == kMaxTextures) return DDERR_OUTOFVIDEOMEMORY;
        gTextureSlots[slot] = s;
        s->textureHandle = slot + 1;
        RefreshTextureCache(&gTextureCaches[slot], s);  // the sampler's copy, made once here
    }
    *handle = s->textureHandle;
    return DD_OK;
}

void D3DForgetSurface(DDSurface* surface) {
    if (!surface || !surface->textureHandle || surface->textureHandle > kMaxTextures) return;
    std::lock_guard<std::mutex> texels(gD3DTexelMutex);
    if (gTextureSlots[surface->textureHandle - 1] == surface) {
        gTextureSlots[surface->textureHandle - 1] = nullptr;
        DropTextureCache(&gTextureCaches[surface->textureHandle - 1]);
    }
    surface->textureHandle = 0;
}

HRESULT D3DBeginScene(D3DDevice* device) {
    if (!device) return DDERR_INVALIDPARAMS;
    if (device->inScene) return D3DERR_SCENE_IN_SCENE;
    device->inScene = true;
    return DD_OK;
}

HRESULT D3DEndScene(D3DDevice* device) {
    if (!device) return DDERR_INVALIDPARAMS;
    if (!device->inScene) return D3DERR_SCENE_NOT_IN_SCENE;
    device->inScene = false;
    return DD_OK;
}

HRESULT D3DSetRenderState(D3DDevice* device, uint32_t state, uint32_t value) {
    if (!device) return DDERR_INVALIDPARAMS;
    if (state == 0 || state >= kD3DRenderStateCount) {
        PlatLog("Render state %u is not one of this device's", state);
        return DDERR_INVALIDPARAMS;
    }
    if (state == D3DRENDERSTATE_TEXTUREHANDLE && value &&
        (value > kMaxTextures || !gTextureSlots[value - 1])) {
        PlatLog("Texture handle %u is not a texture of this device", value);
        return DDERR_INVALIDPARAMS;
    }
    device->states[state] = value;
    if (state == D3DRENDERSTATE_TEXTUREADDRESS) {
        device->states[D3DRENDERSTATE_TEXTUREADDRESSU] = value;
        device->states[D3DRENDERSTATE_TEXTUREADDRESSV] = value;
    }
    return DD_OK;
}

std::mutex gD3DTexelMutex;

HRESULT D3DDrawIndexedPrimitive(D3DDevice* device, uint32_t primitive, uint32_t vertexType,
                                const D3DTLVERTEX* vertices, uint32_t vertexCount,
                                const uint16_t* indices, uint32_t indexCount, uint32_t) {
    if (!device || !vertices || !indices) return DDERR_INVALIDPARAMS;
    if (primitive != D3DPT_TRIANGLELIST) return D3DERR_INVALIDPRIMITIVETYPE;
    if (vertexType != D3DVT_TLVERTEX) return D3DERR_INVALIDVERTEXTYPE;
    // The largest index first (a loop the compiler vectorises); the first bad one only for the log.
    uint32_t top = 0;
    for (uint32_t i = 0; i < indexCount; i++) top = std::max<uint32_t>(top, indices[i]);
    if (indexCount && top >= vertexCount)
        for (uint32_t i = 0; i < indexCount; i++)
            if (indices[i] >= vertexCount) {
                PlatLog("Triangle index %u beyond the %u vertices - nothing drawn", indices[i],
                            vertexCount);
                return D3DERR_BADINDEX;
            }
    std::lock_guard<std::mutex> texels(gD3DTexelMutex);
    const uint32_t* st = device->states;
    DrawSetup s{};
    s.target = device->target;
    s.zbuf = s.target->attached && s.target->attached->format == kFmtZ16 &&
                     s.target->attached->width == s.target->width &&
                     s.target->attached->height == s.target->height
                 ? s.target->attached
                 : nullptr;
    s.clipX0 = 0, s.clipY0 = 0, s.clipX1 = s.target->width, s.clipY1 = s.target->height;
    if (const D3DViewport* vp = device->viewport; vp && vp->width > 0) {
        s.clipX0 = std::max(s.clipX0, vp->x), s.clipY0 = std::max(s.clipY0, vp->y);
        s.clipX1 = std::min(s.clipX1, vp->x + vp->width);
        s.clipY1 = std::min(s.clipY1, vp->y + vp->height);
    }
    uint32_t h = st[D3DRENDERSTATE_TEXTUREHANDLE];
    s.tex = h && h <= kMaxTextures ? gTextureSlots[h - 1] : nullptr;
    s.clampU = st[D3DRENDERSTATE_TEXTUREADDRESSU] == D3DTADDRESS_CLAMP;
    s.clampV = st[D3DRENDERSTATE_TEXTUREADDRESSV] == D3DTADDRESS_CLAMP;
    s.bilinear = st[D3DRENDERSTATE_TEXTUREMAG] == D3DFILTER_LINEAR;
    s.perspective = st[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
    s.colorKey = st[D3DRENDERSTATE_COLORKEYENABLE] != 0;
    s.flat = st[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
    s.mapBlend = st[D3DRENDERSTATE_TEXTUREMAPBLEND];
    s.zTest = st[D3DRENDERSTATE_ZENABLE] != 0;
    s.zWrite = s.zTest && st[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    s.zFunc = st[D3DRENDERSTATE_ZFUNC];
    s.alphaTest = st[D3DRENDERSTATE_ALPHATESTENABLE] != 0;
    s.alphaFunc = st[D3DRENDERSTATE_ALPHAFUNC];
    s.alphaRef = std::min<uint32_t>(st[D3DRENDERSTATE_ALPHAREF], 0xFFFF);
    s.blend = st[D3DRENDERSTATE_BLENDENABLE] != 0;
    s.srcBlend = st[D3DRENDERSTATE_SRCBLEND];
    s.destBlend = st[D3DRENDERSTATE_DESTBLEND];
    s.fog = st[D3DRENDERSTATE_FOGENABLE] != 0;
    uint32_t fc = st[D3DRENDERSTATE_FOGCOLOR];
    s.fogR = (fc >> 16) & 255, s.fogG = (fc >> 8) & 255, s.fogB = fc & 255;
    uint32_t cull = st[D3DRENDERSTATE_CULLMODE];
    TextureCache* cache = nullptr;
    if (s.tex) {
        cache = &gTextureCaches[h - 1];
        RefreshTextureCache(cache, s.tex);
    }
    FastSetup fast;
    MakeFastSetup(s, cache, &fast);
    // The game's lists name each vertex about once or more, so the vertices are checked once here
    // rather than three times a triangle in every band; any bad one leaves the check to the bands.
    bool verticesGood = vertexCount <= indexCount;
    for (uint32_t i = 0; i < vertexCount && verticesGood; i++) verticesGood = GoodVertex(vertices[i]);
    BandJob job{&s, gD3DReferenceSpans ? nullptr : &fast, cull, vertices, indices, indexCount, 1, verticesGood, {}, 0};
    int bands = std::clamp(gD3DBandThreads, 1, kD3DMaxBandThreads);
    if (bands > 1 && BoxedPixels(vertices, indices, indexCount) >= kBandWorkMin) {
        job.bands = bands;
        gBandPool.Run(&job);
    } else {
        DrawBand(&job, 0);
    }
    for (int band = 0; band < job.bands; band++) gD3DPixelsDrawn += job.pixels[band];
    uint32_t refused = job.refused;
    if (refused) PlatLog("%u triangles with unusable vertices were not drawn", refused);
    return DD_OK;
}
