// The device's fast spans against its plain one-pixel-at-a-time spans: the same pictures, depth
// and pixel counts over many random render states, triangles and targets.
#include <gtest/gtest.h>

#include <cstring>

#include "render/raster_fixture.h"

namespace {

struct Random {
    uint32_t seed;
    uint32_t Next() { return seed = seed * 1664525u + 1013904223u, seed >> 8; }
    uint32_t Below(uint32_t n) { return Next() % n; }
    float Range(float lo, float hi) { return lo + (hi - lo) * float(Next() & 0xFFFF) / 65535.0f; }
    template <size_t N>
    uint32_t Pick(const uint32_t (&v)[N]) { return v[Below(N)]; }
};

// Both devices get the same starting pixels, depths, textures and states.
struct TwinDevices {
    // The reference spans, the fast spans as this machine runs them (its wider vector build where
    // it has one) and the fast spans' plain build.
    RasterFixture plain, fast, narrow;
    TwinDevices(int w, int h, DDFormat format) : plain(w, h, format), fast(w, h, format), narrow(w, h, format) {}
    void Fill(Random* rnd) {
        for (size_t i = 0; i < plain.target->pixels.size(); i++) plain.target->pixels[i] = uint8_t(rnd->Next());
        for (size_t i = 0; i < plain.zbuf->pixels.size(); i++) plain.zbuf->pixels[i] = uint8_t(rnd->Next());
        Copy();
    }
    // The reference's target and depths given to the other two.
    void Copy() {
        fast.target->pixels = narrow.target->pixels = plain.target->pixels;
        fast.zbuf->pixels = narrow.zbuf->pixels = plain.zbuf->pixels;
    }
    void State(uint32_t s, uint32_t v) { plain.State(s, v), fast.State(s, v), narrow.State(s, v); }
    // Texture handles name surfaces for every device, so one texture serves all.
    uint32_t Texture(int w, int h, DDFormat format, const std::vector<uint16_t>& texels, int key) {
        return plain.Texture(w, h, format, texels, key);
    }
    // Draws on each, returning the pixels each wrote.
    void Draw(const std::vector<D3DTLVERTEX>& v, const std::vector<uint16_t>& idx, uint64_t* plainDrawn,
              uint64_t* fastDrawn, uint64_t* narrowDrawn) {
        gD3DPixelsDrawn = 0;
        gD3DReferenceSpans = true;
        plain.Draw(v, idx);
        gD3DReferenceSpans = false;
        *plainDrawn = gD3DPixelsDrawn;
        gD3DPixelsDrawn = 0;
        fast.Draw(v, idx);
        *fastDrawn = gD3DPixelsDrawn;
        gD3DPixelsDrawn = 0;
        gD3DWideSpans = false;
        narrow.Draw(v, idx);
        gD3DWideSpans = true;
        *narrowDrawn = gD3DPixelsDrawn;
    }
    // Draws on each and expects the same pixel count, picture and depths; the fast count is given.
    uint64_t DrawAlike(const std::vector<D3DTLVERTEX>& v, const std::vector<uint16_t>& idx) {
        uint64_t plainDrawn = 0, fastDrawn = 0, narrowDrawn = 0;
        Draw(v, idx, &plainDrawn, &fastDrawn, &narrowDrawn);
        EXPECT_EQ(plainDrawn, fastDrawn);
        EXPECT_EQ(plainDrawn, narrowDrawn);
        EXPECT_TRUE(plain.target->pixels == fast.target->pixels);
        EXPECT_TRUE(plain.zbuf->pixels == fast.zbuf->pixels);
        EXPECT_TRUE(plain.target->pixels == narrow.target->pixels) << "the plain build";
        EXPECT_TRUE(plain.zbuf->pixels == narrow.zbuf->pixels) << "the plain build";
        return fastDrawn;
    }
};

std::vector<uint16_t> RandomTexels(Random* rnd, int n, uint16_t key) {
    std::vector<uint16_t> t = std::vector<uint16_t>(size_t(n));
    for (auto& x : t) x = rnd->Below(5) == 0 ? key : uint16_t(rnd->Next());
    return t;
}

D3DTLVERTEX RandomVertex(Random* rnd, int w, int h, bool sameColour, uint32_t colour, uint32_t specular) {
    D3DTLVERTEX v{};
    v.sx = rnd->Range(-20.0f, float(w) + 20.0f), v.sy = rnd->Range(-20.0f, float(h) + 20.0f);
    v.rhw = rnd->Range(0.002f, 1.0f);
    v.sz = rnd->Below(8) == 0 ? rnd->Range(-0.2f, 1.2f) : 30.0f * v.rhw / 30.0f;
    v.color = sameColour ? colour : (rnd->Next() | (rnd->Next() << 24));
    v.specular = sameColour ? specular : (rnd->Next() << 8);
    v.tu = rnd->Range(-2.0f, 3.0f), v.tv = rnd->Range(-2.0f, 3.0f);
    return v;
}

TEST(RasterSpans, FastSpansDrawTheReferencePixelsOverRandomStates) {
    Random rnd{20240613u};
    const uint32_t zFuncs[] = {D3DCMP_NEVER, D3DCMP_LESS, D3DCMP_EQUAL, D3DCMP_LESSEQUAL, D3DCMP_GREATER,
                               D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS, D3DCMP_GREATER, D3DCMP_GREATER};
    const uint32_t blends[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 9};
    const uint32_t alphaRefs[] = {0, 0x7F7F, 0xFFD0, 0xFEFF, 0xFFFF, 0x12345};
    const uint32_t maps[] = {1, 2, 3, 4, 4, 4};
    const DDFormat formats[] = {kFmt565, kFmt555, kFmt1555, kFmt4444};
    const int sizes[] = {1, 4, 8, 6, 64, 13};
    for (int round = 0; round < 90; round++) {
        SCOPED_TRACE(round);
        const int w = 160, h = 72;
        TwinDevices d(w, h, round % 3 == 2 ? kFmt555 : kFmt565);
        d.Fill(&rnd);
        // A few textures of every format, square or not, some with a colour key.
        std::vector<uint32_t> handles = {0};
        for (int t = 0; t < 4; t++) {
            int tw = sizes[rnd.Below(6)], th = sizes[rnd.Below(6)];
            uint16_t key = uint16_t(rnd.Next());
            DDFormat f = formats[rnd.Below(4)];
            handles.push_back(d.Texture(tw, th, f, RandomTexels(&rnd, tw * th, key), rnd.Below(3) ? key : -1));
        }
        for (int draw = 0; draw < 12; draw++) {
            SCOPED_TRACE(draw);
            d.State(D3DRENDERSTATE_TEXTUREHANDLE, handles[rnd.Below(uint32_t(handles.size()))]);
            d.State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, rnd.Below(4) != 0);
            d.State(D3DRENDERSTATE_TEXTUREMAG, rnd.Below(2) ? D3DFILTER_LINEAR : D3DFILTER_NEAREST);
            d.State(D3DRENDERSTATE_TEXTUREADDRESSU, rnd.Below(3) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            d.State(D3DRENDERSTATE_TEXTUREADDRESSV, rnd.Below(3) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            d.State(D3DRENDERSTATE_COLORKEYENABLE, rnd.Below(4) != 0);
            d.State(D3DRENDERSTATE_SHADEMODE, rnd.Below(5) ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
            d.State(D3DRENDERSTATE_TEXTUREMAPBLEND, maps[rnd.Below(6)]);
            d.State(D3DRENDERSTATE_ZENABLE, rnd.Below(4) != 0);
            d.State(D3DRENDERSTATE_ZWRITEENABLE, rnd.Below(3) != 0);
            d.State(D3DRENDERSTATE_ZFUNC, zFuncs[rnd.Below(10)]);
            d.State(D3DRENDERSTATE_ALPHATESTENABLE, rnd.Below(3) == 0);
            d.State(D3DRENDERSTATE_ALPHAFUNC, zFuncs[rnd.Below(10)]);
            d.State(D3DRENDERSTATE_ALPHAREF, alphaRefs[rnd.Below(6)]);
            d.State(D3DRENDERSTATE_BLENDENABLE, rnd.Below(3) != 0);
            bool usual = rnd.Below(2);
            d.State(D3DRENDERSTATE_SRCBLEND, usual ? D3DBLEND_SRCALPHA : blends[rnd.Below(5)]);
            d.State(D3DRENDERSTATE_DESTBLEND, usual ? D3DBLEND_INVSRCALPHA : blends[rnd.Below(5)]);
            d.State(D3DRENDERSTATE_FOGENABLE, rnd.Below(2));
            d.State(D3DRENDERSTATE_FOGCOLOR, rnd.Next());
            d.State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
            // Triangles of one colour (the fades' and flat quads' case) and of many, some screen-wide.
            std::vector<D3DTLVERTEX> v;
            std::vector<uint16_t> idx;
            for (int t = 0; t < 8; t++) {
                bool same = rnd.Below(2);
                uint32_t colour = rnd.Below(3) ? (0xFF000000u | rnd.Next()) : (rnd.Next() | rnd.Next() << 24);
                uint32_t specular = rnd.Below(2) ? 0xFF000000u : rnd.Next() << 8;
                for (int k = 0; k < 3; k++) {
                    idx.push_back(uint16_t(v.size()));
                    v.push_back(RandomVertex(&rnd, w, h, same, colour, specular));
                }
                if (rnd.Below(4) == 0) {  // a full-width quad, flat in depth
                    float z = rnd.Range(0.0f, 1.0f);
                    for (D3DTLVERTEX q : Quad(-1, rnd.Range(0, 30), float(w) + 1, rnd.Range(40, 80), z, 1, colour))
                        q.specular = specular, v.push_back(q);
                    uint16_t b = uint16_t(v.size() - 4);
                    for (uint16_t k : kQuadIndices) idx.push_back(uint16_t(b + k));
                }
            }
            d.DrawAlike(v, idx);
            if (HasFailure()) return;
        }
    }
}

TEST(RasterSpans, PointSampledSpansAgreeAtTheirEdges) {
    // Spans of every length from 1 to past two chunks, starting at every offset, and texture
    // coordinates far beyond the texture (where the floor clamps), on both sides of where it
    // starts to clamp, or made huge and NaN by sliver triangles' gradients; point-sampled and
    // untextured, each depth test, blend and shading, on both display formats.
    struct Case {
        float uvScale;  // texture coordinates run over +-uvScale
        float zScale;   // and depths over +-zScale (0: the usual depths)
        float sliver;   // the third corner's distance from the first two's line (0: none)
        bool persp, wrap, gouraud, blend, fog;
        uint32_t zFunc;
        // 0 none, 1 64 x 64 keyed, 2 13 x 6 (no power of two), 3 256 x 2 (wide enough that
        // coordinates past 2^30, all multiples of 128, wrap to other texels than the clamp's)
        int tex;
        uint32_t colour, specular;  // every corner's colour and fog (colour 0: random corners)
        bool factors;  // blended by the inverse source alpha and the source alpha
        float rhwTop = 1.0f;  // the corners' rhw run from 0.002 to this
    };
    const Case cases[] = {
        {1.0f, 0, 0, true, true, false, false, false, D3DCMP_GREATER, 1, 0, 0, false},
        {1.0f, 0, 0, true, true, true, false, true, D3DCMP_GREATER, 1, 0, 0, false},
        {1.0f, 0, 0, true, true, true, true, false, D3DCMP_GREATER, 1, 0, 0, false},
        {3.0e9f, 0, 0, true, true, false, false, false, D3DCMP_GREATER, 1, 0, 0, false},
        {6.0e6f, 0, 0, true, true, false, false, false, D3DCMP_GREATER, 3, 0, 0, false},
        {6.0e6f, 0, 0, false, true, true, false, false, D3DCMP_GREATER, 3, 0, 0, false},
        {6.0e6f, 0, 0, true, true, false, false, false, D3DCMP_GREATER, 3, 0, 0, false, 0.01f},
        {3.0e9f, 0, 0, false, false, true, false, false, D3DCMP_LESSEQUAL, 2, 0, 0, false},
        {1.0e7f, 0, 0, false, true, true, true, true, D3DCMP_ALWAYS, 2, 0, 0, false},
        {1.0f, 0, 1.0e-4f, true, true, true, true, true, D3DCMP_GREATER, 1, 0, 0, false},
        {1.0f, 0, 1.0e-6f, false, false, true, false, false, D3DCMP_GREATER, 2, 0, 0, false},
        {1.0f, 0, 0, false, true, true, false, true, D3DCMP_GREATER, 0, 0, 0, false},
        {1.0f, 0, 0, false, true, false, true, false, D3DCMP_NOTEQUAL, 0, 0, 0, false},
        {1.0f, 0, 1.0e-5f, false, true, true, true, false, D3DCMP_GREATER, 0, 0, 0, false},
        {1.0e33f, 3.0e38f, 1.0e-6f, true, true, true, false, false, D3DCMP_GREATER, 1, 0, 0, false},
        {1.0e33f, 1.0e33f, 1.0e-6f, false, false, true, true, true, D3DCMP_LESS, 2, 0, 0, false},
        // Corners of one colour: white (the texel as it is), fogged or of fog 255 (no fog pass), and
        // white at half alpha; blended by factors other than the source alpha and its inverse.
        {1.0f, 0, 0, true, true, false, false, true, D3DCMP_GREATER, 1, 0xFFFFFFFFu, 0xFF000000u, false},
        {1.0f, 0, 0, true, true, false, false, true, D3DCMP_GREATER, 1, 0xFFFFFFFFu, 0x60000000u, false},
        {1.0f, 0, 0, true, true, true, true, true, D3DCMP_GREATER, 1, 0xFFFFFFFFu, 0xFF000000u, false},
        {1.0f, 0, 0, false, true, false, true, false, D3DCMP_GREATER, 2, 0x80FFFFFFu, 0xFF000000u, false},
        {1.0f, 0, 0, true, true, false, true, true, D3DCMP_GREATER, 0, 0xFFFFFFFFu, 0xFF000000u, false},
        {1.0f, 0, 0, true, true, false, true, true, D3DCMP_LESSEQUAL, 0, 0x80FFFFFFu, 0x40000000u, true},
        {1.0f, 0, 0, true, true, true, true, true, D3DCMP_GREATER, 1, 0, 0, true},
        {1.0f, 0, 0, false, true, false, true, false, D3DCMP_NOTEQUAL, 2, 0x80FFFFFFu, 0xFF000000u, true},
    };
    Random rnd{99};
    for (const Case& c : cases)
        for (DDFormat format : {kFmt565, kFmt555}) {
                SCOPED_TRACE(testing::Message() << c.uvScale << " " << c.sliver << " " << c.tex << " " << c.zFunc << " "
                                                << std::hex << c.colour << " " << int(format));
                const int w = 64, h = 48;
                TwinDevices d(w, h, format);
                d.Fill(&rnd);
                uint32_t handle = 0;
                if (c.tex == 1) handle = d.Texture(64, 64, kFmt1555, RandomTexels(&rnd, 64 * 64, 0x8000), 0x8000);
                if (c.tex == 2) handle = d.Texture(13, 6, kFmt4444, RandomTexels(&rnd, 13 * 6, 0x0F0F), 0x0F0F);
                if (c.tex == 3) handle = d.Texture(256, 2, kFmt565, RandomTexels(&rnd, 256 * 2, 0x1234), 0x1234);
                d.State(D3DRENDERSTATE_TEXTUREHANDLE, handle);
                d.State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, c.persp);
                d.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST);
                d.State(D3DRENDERSTATE_TEXTUREADDRESS, c.wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
                d.State(D3DRENDERSTATE_SHADEMODE, c.gouraud ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
                d.State(D3DRENDERSTATE_ZFUNC, c.zFunc);
                d.State(D3DRENDERSTATE_BLENDENABLE, c.blend);
                d.State(D3DRENDERSTATE_SRCBLEND, c.factors ? D3DBLEND_INVSRCALPHA : D3DBLEND_SRCALPHA);
                d.State(D3DRENDERSTATE_DESTBLEND, c.factors ? D3DBLEND_SRCALPHA : D3DBLEND_INVSRCALPHA);
                d.State(D3DRENDERSTATE_FOGENABLE, c.fog);
                d.State(D3DRENDERSTATE_FOGCOLOR, 0x00306090u);
                std::vector<D3DTLVERTEX> v;
                std::vector<uint16_t> idx;
                auto corner = [&](float x, float y) {
                    D3DTLVERTEX p = RandomVertex(&rnd, w, h, c.colour != 0, c.colour, c.specular);
                    p.sx = x, p.sy = y;
                    p.tu = rnd.Range(-c.uvScale, c.uvScale), p.tv = rnd.Range(-c.uvScale, c.uvScale);
                    if (c.zScale) p.sz = rnd.Range(-c.zScale, c.zScale);
                    if (c.rhwTop != 1.0f) p.rhw = rnd.Range(0.002f, c.rhwTop);
                    idx.push_back(uint16_t(v.size()));
                    v.push_back(p);
                };
                // One row a span: a thin triangle over the row's centre from x0 to x0 + n.
                for (int n = 1; n <= 40; n++) {
                    float x0 = float(rnd.Below(20)) + (c.sliver ? 0.0f : 0.25f);
                    float y = float(n % h);
                    if (c.sliver) {
                        corner(x0, y + 0.5f - c.sliver), corner(x0 + float(n), y + 0.5f - c.sliver);
                        corner(x0 + float(n) * 0.5f, y + 0.5f + c.sliver);
                    } else {
                        corner(x0, y), corner(x0 + float(n), y + 0.2f), corner(x0 + float(n) * 0.5f, y + 1.0f);
                    }
                }
                d.DrawAlike(v, idx);
            }
}

TEST(RasterSpans, SpansBehindTheStoredDepthsAreLeftAlike) {
    // Spans wholly behind the stored depths are left before they are stepped: the stored depths
    // are each pixel's own (drawn first with ALWAYS), so GREATER fails everywhere but where a few
    // were lowered by one, at a span's first, last or any pixel. Spans of every length from the
    // target's left edge on, steep and shallow depths, untextured, point-sampled or filtered,
    // shaded or of one colour.
    struct Case {
        float zFrom, zTo;  // the depth across a span's length
        bool tex, gouraud;
        int lowered;  // 0 none, 1 first pixel of each row, 2 last, 3 random pixels
        bool bilinear;
    };
    const Case cases[] = {
        {0.3f, 0.3f, true, false, 0, false},    {0.3f, 0.3f, true, false, 3, false},
        {0.1f, 0.9f, true, true, 1, false},     {0.9f, 0.1f, true, true, 2, false},
        {0.5f, 0.50001f, false, true, 3, false}, {0.2f, 0.7f, false, false, 2, false},
        {1.2f, 0.9f, true, false, 3, false},    {-0.1f, 0.2f, false, true, 1, false},
        {0.999f, 1.0f, true, true, 2, false},   {0.1f, 0.9f, true, true, 3, true},
        {0.6f, 0.6f, true, false, 2, true},
    };
    Random rnd{1234};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zFrom << " " << c.zTo << " " << c.tex << " " << c.lowered);
        const int w = 64, h = 48;
        TwinDevices d(w, h, kFmt565);
        d.Fill(&rnd);
        d.State(D3DRENDERSTATE_TEXTUREHANDLE,
                c.tex ? d.Texture(8, 8, kFmt1555, RandomTexels(&rnd, 64, 0x8000), -1) : 0);
        d.State(D3DRENDERSTATE_SHADEMODE, c.gouraud ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
        d.State(D3DRENDERSTATE_TEXTUREMAG, c.bilinear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST);
        std::vector<D3DTLVERTEX> v;
        std::vector<uint16_t> idx;
        for (int n = 1; n <= 40; n++) {  // one row a span, x0 .. x0 + n
            const float x0 = float(n % 5), y = float(n);
            const float xs[3] = {x0, x0 + float(n), x0 + float(n) * 0.5f}, ys[3] = {y, y + 0.2f, y + 1.0f};
            const float zs[3] = {c.zFrom, c.zTo, (c.zFrom + c.zTo) * 0.5f};
            for (int k = 0; k < 3; k++) {
                D3DTLVERTEX p = RandomVertex(&rnd, w, h, false, 0, 0);
                p.sx = xs[k], p.sy = ys[k], p.sz = zs[k];
                idx.push_back(uint16_t(v.size()));
                v.push_back(p);
            }
        }
        d.State(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
        d.DrawAlike(v, idx);
        auto lower = [&](int x, int y) {
            uint16_t* p = reinterpret_cast<uint16_t*>(d.plain.zbuf->pixels.data()) + y * w + x;
            if (*p > 0) --*p;
        };
        for (int n = 1; n <= 40; n++) {
            const int x0 = n % 5;
            if (c.lowered == 1) lower(x0, n);
            if (c.lowered == 2) lower(x0 + n - 1, n);
            if (c.lowered == 3 && rnd.Below(2)) lower(x0 + int(rnd.Below(uint32_t(n))), n);
        }
        d.Copy();
        for (D3DTLVERTEX& p : v) p.color = rnd.Next();
        d.State(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER);
        d.DrawAlike(v, idx);
    }
}

TEST(RasterSpans, BilinearSpansMatchTheReferenceFarOutAndAtEdges) {
    // Filtered quads wider than the spans' chunks, over coordinates just below 0, far out (past
    // the range of a plain floor) and across clamped and wrapped edges of square, wide and
    // non-power-of-two textures of every format, keyed and not, affine and perspective.
    struct Case {
        int tw, th;
        uint32_t addrU, addrV;
        float u0, v0, span;
        bool perspective;
    };
    constexpr uint32_t W = D3DTADDRESS_WRAP, C = D3DTADDRESS_CLAMP;
    const Case cases[] = {
        {64, 64, W, W, -0.01f, -0.01f, 1.0f, true},    {64, 64, C, W, -0.5f, 0.25f, 2.0f, false},
        {13, 6, W, C, -1.3f, -0.7f, 3.0f, true},       {8, 32, C, C, -0.2f, 0.9f, 0.5f, false},
        {64, 64, W, W, 4.0e7f, -4.0e7f, 1.0f, false},  {13, 6, W, W, -3.0e8f, 2.0e8f, 5.0e8f, true},
        {1, 4, C, W, 1.0e9f, 0.5f, 1.0f, false},       {16, 16, W, W, 2.0e6f, 0.0f, 3.0e7f, true},
    };
    const DDFormat formats[] = {kFmt565, kFmt555, kFmt1555, kFmt4444};
    Random rnd{99};
    for (const Case& c : cases)
        for (DDFormat format : formats)
            for (bool key : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.tw << "x" << c.th << " " << c.u0 << " " << int(format) << " " << key);
                TwinDevices d(96, 40, format == kFmt555 ? kFmt555 : kFmt565);
                d.Fill(&rnd);
                const uint16_t keyValue = uint16_t(rnd.Next());
                d.State(D3DRENDERSTATE_TEXTUREHANDLE,
                        d.Texture(c.tw, c.th, format, RandomTexels(&rnd, c.tw * c.th, keyValue), key ? keyValue : -1));
                d.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
                d.State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, c.perspective);
                d.State(D3DRENDERSTATE_TEXTUREADDRESSU, c.addrU);
                d.State(D3DRENDERSTATE_TEXTUREADDRESSV, c.addrV);
                d.State(D3DRENDERSTATE_COLORKEYENABLE, 1);
                d.State(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
                d.State(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER);
                d.State(D3DRENDERSTATE_BLENDENABLE, format == kFmt4444);
                d.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
                d.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
                d.State(D3DRENDERSTATE_FOGENABLE, format == kFmt1555);
                d.State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
                // Two overlapping quads, the second shaded corner by corner and nearer at one end.
                std::vector<D3DTLVERTEX> v;
                std::vector<uint16_t> idx;
                for (int q = 0; q < 2; q++) {
                    const float x0 = -3.0f + 20.0f * float(q), x1 = 80.0f + 18.0f * float(q);
                    const float corners[4][2] = {{x0, 1.0f}, {x1, 2.5f}, {x1, 38.0f}, {x0, 36.5f}};
                    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int k = 0; k < 4; k++) {
                        D3DTLVERTEX p{};
                        p.sx = corners[k][0], p.sy = corners[k][1];
                        p.rhw = q == 0 ? 0.5f : 0.1f + 0.3f * float(k);
                        p.sz = q == 0 ? 0.4f : 0.3f + 0.2f * float(k);
                        p.color = q == 0 ? 0xFFFFFFFFu : (0x80000000u | rnd.Next()) | (k == 0 ? 0x7F000000u : 0u);
                        p.specular = q == 0 ? 0xFF000000u : rnd.Next() << 8;
                        p.tu = c.u0 + c.span * uv[k][0], p.tv = c.v0 + c.span * uv[k][1];
                        v.push_back(p);
                    }
                    for (uint16_t k : kQuadIndices) idx.push_back(uint16_t(4 * q + k));
                }
                EXPECT_GT(d.DrawAlike(v, idx), 0u);
            }
}

TEST(RasterSpans, BilinearBatchesKeepEachRowsColour) {
    // A filtered triangle whose colour and fog change only down its rows (its top edge level), so
    // each span has one colour of its own while a batch of pixels runs on over several rows.
    for (bool fog : {false, true}) {
        SCOPED_TRACE(fog);
        Random rnd{7};
        TwinDevices d(64, 40, kFmt565);
        d.Fill(&rnd);
        d.State(D3DRENDERSTATE_TEXTUREHANDLE, d.Texture(16, 16, kFmt565, RandomTexels(&rnd, 16 * 16, 0), -1));
        d.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
        d.State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
        d.State(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
        d.State(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
        d.State(D3DRENDERSTATE_FOGENABLE, fog);
        d.State(D3DRENDERSTATE_FOGCOLOR, 0x00306090u);
        d.State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        std::vector<D3DTLVERTEX> v;
        const float corners[3][3] = {{2.0f, 1.0f, 0.0f}, {60.0f, 1.0f, 1.0f}, {20.0f, 39.0f, 0.5f}};
        for (const auto& c : corners) {
            D3DTLVERTEX p{};
            p.sx = c[0], p.sy = c[1], p.rhw = 0.5f, p.sz = 0.5f, p.tu = c[2] * 3.0f, p.tv = p.sy / 10.0f;
            p.color = p.sy < 2.0f ? 0xFF20A0E0u : 0xFFE04010u;
            p.specular = p.sy < 2.0f ? 0xFF000000u : 0x10000000u;
            v.push_back(p);
        }
        d.DrawAlike(v, {0, 1, 2});
    }
}

TEST(RasterSpans, BilinearBatchesMatchTheReferenceInEveryState) {
    // The bilinear spans keep the pixels that pass the depth test and filter them eight at a time,
    // with the target format, colour key, fog, alpha test, rarer depth functions and blend
    // factors read per draw: each of those, over random depths (so passing pixels fill batches
    // across gaps) and spans of every length, with the AVX2 filter and the plain one.
    struct Case {
        DDFormat target, tex;
        int tw, th;
        uint32_t addr;
        bool key;
        uint32_t zFunc;  // 0: no depth test
        bool zWrite;
        uint32_t src, dest;  // 0: no blend
        uint32_t alphaFunc, alphaRef;  // alphaFunc 0: no alpha test
        bool fog, gouraud, persp;
        uint32_t map;
    };
    constexpr uint32_t W = D3DTADDRESS_WRAP, C = D3DTADDRESS_CLAMP, SA = D3DBLEND_SRCALPHA, IA = D3DBLEND_INVSRCALPHA;
    const Case cases[] = {
        {kFmt565, kFmt1555, 64, 64, W, true, D3DCMP_GREATER, true, 0, 0, 0, 0, false, false, true, D3DTBLEND_MODULATEALPHA},
        {kFmt555, kFmt1555, 64, 64, W, true, D3DCMP_GREATER, true, 0, 0, 0, 0, false, false, true, D3DTBLEND_MODULATEALPHA},
        {kFmt565, kFmt4444, 13, 6, C, true, D3DCMP_LESSEQUAL, true, 0, 0, D3DCMP_LESS, 0x8000, true, true, false, D3DTBLEND_MODULATE},
        {kFmt555, kFmt4444, 16, 8, W, false, 0, false, SA, IA, 0, 0, true, true, true, D3DTBLEND_MODULATEALPHA},
        {kFmt565, kFmt565, 8, 32, W, true, D3DCMP_NOTEQUAL, true, D3DBLEND_ONE, D3DBLEND_ONE, 0, 0, false, true, true, 3},
        {kFmt555, kFmt1555, 6, 6, W, true, D3DCMP_GREATER, false, IA, SA, D3DCMP_GREATER, 0xFFD0, true, false, false, D3DTBLEND_MODULATE},
        {kFmt565, kFmt555, 64, 64, W, false, D3DCMP_ALWAYS, true, 0, 0, D3DCMP_EQUAL, 0xFFFF, false, true, true, 1},
        {kFmt555, kFmt4444, 1, 4, C, true, D3DCMP_GREATEREQUAL, true, SA, IA, D3DCMP_NOTEQUAL, 0, true, true, true, D3DTBLEND_MODULATEALPHA},
        {kFmt565, kFmt1555, 32, 16, C, false, D3DCMP_GREATER, true, D3DBLEND_ZERO, SA, 0, 0, true, false, true, D3DTBLEND_MODULATE},
        // Wrapped textures of no power of two, keyed and not: the texel pairs' neighbour round the row.
        {kFmt565, kFmt565, 13, 6, W, false, D3DCMP_GREATER, true, 0, 0, 0, 0, false, false, true, D3DTBLEND_MODULATEALPHA},
        {kFmt555, kFmt1555, 12, 5, W, true, D3DCMP_GREATER, true, SA, IA, 0, 0, false, true, false, D3DTBLEND_MODULATEALPHA},
        {kFmt565, kFmt4444, 7, 16, W, true, 0, false, 0, 0, D3DCMP_GREATER, 0x4000, true, true, true, D3DTBLEND_MODULATE},
        {kFmt555, kFmt565, 1, 1, W, false, D3DCMP_LESS, true, 0, 0, 0, 0, false, true, true, D3DTBLEND_MODULATEALPHA},
    };
    Random rnd{4242};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.target) << " " << int(c.tex) << " " << c.tw << "x" << c.th << " " << c.zFunc
                                        << " " << c.src << " " << c.alphaFunc);
        const int w = 120, h = 48;
        TwinDevices d(w, h, c.target);
        d.Fill(&rnd);
        const uint16_t keyValue = uint16_t(rnd.Next());
        d.State(D3DRENDERSTATE_TEXTUREHANDLE,
                d.Texture(c.tw, c.th, c.tex, RandomTexels(&rnd, c.tw * c.th, keyValue), c.key ? keyValue : -1));
        d.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
        d.State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, c.persp);
        d.State(D3DRENDERSTATE_TEXTUREADDRESS, c.addr);
        d.State(D3DRENDERSTATE_COLORKEYENABLE, 1);
        d.State(D3DRENDERSTATE_TEXTUREMAPBLEND, c.map);
        d.State(D3DRENDERSTATE_SHADEMODE, c.gouraud ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
        d.State(D3DRENDERSTATE_ZENABLE, c.zFunc != 0);
        d.State(D3DRENDERSTATE_ZWRITEENABLE, c.zWrite);
        d.State(D3DRENDERSTATE_ZFUNC, c.zFunc);
        d.State(D3DRENDERSTATE_BLENDENABLE, c.src != 0);
        d.State(D3DRENDERSTATE_SRCBLEND, c.src);
        d.State(D3DRENDERSTATE_DESTBLEND, c.dest);
        d.State(D3DRENDERSTATE_ALPHATESTENABLE, c.alphaFunc != 0);
        d.State(D3DRENDERSTATE_ALPHAFUNC, c.alphaFunc);
        d.State(D3DRENDERSTATE_ALPHAREF, c.alphaRef);
        d.State(D3DRENDERSTATE_FOGENABLE, c.fog);
        d.State(D3DRENDERSTATE_FOGCOLOR, rnd.Next());
        d.State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        std::vector<D3DTLVERTEX> v;
        std::vector<uint16_t> idx;
        for (int t = 0; t < 12; t++) {
            uint32_t colour = rnd.Next() | rnd.Next() << 24, specular = rnd.Next() << 8;
            for (int k = 0; k < 3; k++) {
                idx.push_back(uint16_t(v.size()));
                v.push_back(RandomVertex(&rnd, w, h, !c.gouraud, colour, specular));
            }
        }
        EXPECT_GT(d.DrawAlike(v, idx), 0u);
        if (HasFailure()) return;
    }
}

TEST(RasterSpans, EveryTexelValueOfEveryFormatComesThroughAlike) {
    // A 256 x 256 texture holding each 16-bit value once, drawn texel for texel, keyed and not.
    const DDFormat formats[] = {kFmt565, kFmt555, kFmt1555, kFmt4444};
    std::vector<uint16_t> all(65536);
    for (size_t i = 0; i < all.size(); i++) all[i] = uint16_t(i * 40503u);
    for (DDFormat format : formats)
        for (uint32_t filter : {D3DFILTER_NEAREST, D3DFILTER_LINEAR}) {
            SCOPED_TRACE(testing::Message() << int(format) << " " << filter);
            TwinDevices d(256, 256, kFmt565);
            Random rnd{7};
            d.Fill(&rnd);
            uint32_t handle = d.Texture(256, 256, format, all, 0x0001);
            d.State(D3DRENDERSTATE_TEXTUREHANDLE, handle);
            d.State(D3DRENDERSTATE_TEXTUREMAPBLEND, 3);  // copy: the texel as it is
            d.State(D3DRENDERSTATE_TEXTUREMAG, filter);
            d.State(D3DRENDERSTATE_ZENABLE, 0);
            d.State(D3DRENDERSTATE_BLENDENABLE, 1);
            d.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            d.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
            EXPECT_EQ(d.DrawAlike(Quad(0, 0, 256, 256, 0.5f, 1, 0xFFFFFFFF), kQuadIndices), 65535u);  // all but the keyed texel
        }
}

TEST(RasterSpans, AFadeBlendsEveryTargetValueAlike) {
    // Every 16-bit target value once, under full-screen quads of one colour (the fades), blended
    // by alpha or by factors, fogged or not, on both display formats.
    struct Case {
        DDFormat format;
        uint32_t colour, specular, src, dest;
        bool fog;
    };
    const Case cases[] = {
        {kFmt565, 0x80203040u, 0xFF000000u, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
        {kFmt565, 0x00FFFFFFu, 0xFF000000u, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
        {kFmt565, 0xFFFF00FFu, 0x40000000u, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
        {kFmt555, 0x7F0180FEu, 0xFF000000u, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
        {kFmt555, 0x33CCDD11u, 0x90000000u, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, true},
        {kFmt565, 0x40FFFFFFu, 0xFF000000u, D3DBLEND_ZERO, D3DBLEND_SRCALPHA, false},
        {kFmt565, 0x40808080u, 0xFF000000u, D3DBLEND_ONE, D3DBLEND_ONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " " << c.src << " " << c.dest);
        TwinDevices d(256, 256, c.format);
        for (size_t i = 0; i < 65536; i++) {
            d.plain.target->pixels[2 * i] = uint8_t(i), d.plain.target->pixels[2 * i + 1] = uint8_t(i >> 8);
        }
        d.Copy();
        d.State(D3DRENDERSTATE_TEXTUREHANDLE, 0);
        d.State(D3DRENDERSTATE_ZENABLE, 0);
        d.State(D3DRENDERSTATE_BLENDENABLE, 1);
        d.State(D3DRENDERSTATE_SRCBLEND, c.src);
        d.State(D3DRENDERSTATE_DESTBLEND, c.dest);
        d.State(D3DRENDERSTATE_FOGENABLE, c.fog);
        d.State(D3DRENDERSTATE_FOGCOLOR, 0x00A05010u);
        std::vector<D3DTLVERTEX> quad = Quad(0, 0, 256, 256, 0.5f, 1, c.colour);
        for (D3DTLVERTEX& v : quad) v.specular = c.specular;
        EXPECT_EQ(d.DrawAlike(quad, kQuadIndices), 65536u);
    }
}

TEST(RasterSpans, ATextureRewrittenAfterItsHandleIsDrawnAnew) {
    // Palette cycling and the blur pass rewrite texels of a texture already in use.
    RasterFixture f(8, 8);
    uint32_t handle = f.Texture(2, 2, kFmt565, {0xF800, 0xF800, 0xF800, 0xF800});
    f.State(D3DRENDERSTATE_TEXTUREHANDLE, handle);
    f.Draw(Quad(0, 0, 8, 8, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    EXPECT_EQ(f.Pixel(3, 3), 0xF800);
    DDSurface* s = f.textures.back();
    DDSurfaceDesc lock{};
    ASSERT_EQ(DDLock(s, nullptr, &lock, 0), DD_OK);
    for (int i = 0; i < 4; i++) static_cast<uint16_t*>(lock.surface)[i] = 0x07E0;
    DDUnlock(s);
    f.Clear(0);
    f.Draw(Quad(0, 0, 8, 8, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    EXPECT_EQ(f.Pixel(3, 3), 0x07E0);
    // A new colour key takes effect at once too.
    DDSetColorKey(s, DDCKEY_SRCBLT, 0x07E0, 0x07E0);
    f.Clear(0x001F);
    f.Draw(Quad(0, 0, 8, 8, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    EXPECT_EQ(f.Pixel(3, 3), 0x001F);
}

TEST(RasterSpans, AFilteredTextureRewrittenBetweenDrawsDrawsItsNewTexels) {
    // The bilinear spans read the copy's texel pairs, which must be made again with its texels
    // and its key; wrapped and clamped, keyed and not.
    for (uint32_t addr : {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP})
        for (bool key : {false, true}) {
            SCOPED_TRACE(testing::Message() << addr << " " << key);
            TwinDevices d(32, 32, kFmt565);
            Random rnd{11};
            d.Fill(&rnd);
            const uint16_t keyValue = 0x1234;
            d.State(D3DRENDERSTATE_TEXTUREHANDLE, d.Texture(5, 4, kFmt565, RandomTexels(&rnd, 5 * 4, keyValue), key ? keyValue : -1));
            d.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
            d.State(D3DRENDERSTATE_TEXTUREADDRESS, addr);
            d.State(D3DRENDERSTATE_COLORKEYENABLE, 1);
            d.State(D3DRENDERSTATE_ZENABLE, 0);
            std::vector<D3DTLVERTEX> quad = Quad(0, 0, 32, 32, 0.5f, 1, 0xFFFFFFFF);
            for (D3DTLVERTEX& v : quad) v.tu = v.tu * 2.0f - 0.5f, v.tv = v.tv * 2.0f - 0.5f;
            EXPECT_GT(d.DrawAlike(quad, kQuadIndices), 0u);
            DDSurface* s = d.plain.textures.back();
            DDSurfaceDesc lock{};
            ASSERT_EQ(DDLock(s, nullptr, &lock, 0), DD_OK);
            const std::vector<uint16_t> fresh = RandomTexels(&rnd, 5 * 4, keyValue);
            for (int y = 0; y < 4; y++) memcpy(static_cast<uint8_t*>(lock.surface) + y * lock.pitch, fresh.data() + y * 5, 10);
            DDUnlock(s);
            EXPECT_GT(d.DrawAlike(quad, kQuadIndices), 0u);
            if (key) {
                DDSetColorKey(s, DDCKEY_SRCBLT, fresh[7], fresh[7]);
                EXPECT_GT(d.DrawAlike(quad, kQuadIndices), 0u);
            }
        }
}

}  // namespace

TEST(RasterSpans, KeyedTexelsStayUndrawnUnderEveryAlphaTest) {
    // A keyed texel's alpha is 0, so an alpha test that refuses 0 drops it where the pixel's alpha
    // comes from the texel; where it comes from the vertices (modulate with an opaque texture
    // format) only the key drops it.
    struct Case {
        uint32_t map;
        DDFormat format;
        uint32_t alphaFunc, alphaRef;
    };
    const Case cases[] = {
        {D3DTBLEND_MODULATE, kFmt565, D3DCMP_GREATER, 0x7F7F},      {D3DTBLEND_MODULATE, kFmt565, D3DCMP_NOTEQUAL, 0},
        {D3DTBLEND_MODULATE, kFmt1555, D3DCMP_GREATER, 0},          {D3DTBLEND_MODULATEALPHA, kFmt565, D3DCMP_GREATER, 0},
        {D3DTBLEND_MODULATEALPHA, kFmt4444, D3DCMP_GREATEREQUAL, 0}, {3, kFmt565, D3DCMP_GREATER, 0},
        {3, kFmt555, D3DCMP_ALWAYS, 0},                             {1, kFmt4444, D3DCMP_LESS, 0x8000},
    };
    for (const Case& c : cases)
        for (uint32_t colour : {0xFFFFFFFFu, 0x80C0A060u}) {
            SCOPED_TRACE(testing::Message() << c.map << " " << int(c.format) << " " << c.alphaFunc << " " << std::hex << colour);
            TwinDevices d(40, 24, kFmt565);
            Random rnd{99};
            d.Fill(&rnd);
            const uint16_t key = 0x1234;
            d.State(D3DRENDERSTATE_TEXTUREHANDLE, d.Texture(4, 4, c.format, RandomTexels(&rnd, 16, key), key));
            d.State(D3DRENDERSTATE_COLORKEYENABLE, 1);
            d.State(D3DRENDERSTATE_TEXTUREMAPBLEND, c.map);
            d.State(D3DRENDERSTATE_ZENABLE, 0);
            d.State(D3DRENDERSTATE_ALPHATESTENABLE, 1);
            d.State(D3DRENDERSTATE_ALPHAFUNC, c.alphaFunc);
            d.State(D3DRENDERSTATE_ALPHAREF, c.alphaRef);
            d.DrawAlike(Quad(0, 0, 40, 24, 0.5f, 1, colour), kQuadIndices);
        }
}
