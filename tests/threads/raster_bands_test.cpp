// The device's band threads: a scene drawn by one thread and by several gives the same picture,
// depth and pixel count, byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "render/raster_fixture.h"

namespace {

struct Random {
    uint32_t seed;
    uint32_t Next() { return seed = seed * 1664525u + 1013904223u, seed >> 8; }
    float Range(float lo, float hi) { return lo + (hi - lo) * float(Next() & 0xFFFF) / 65535.0f; }
};

struct Drawn {
    std::vector<uint8_t> pixels, depth;
    uint64_t count;
};

// Overlapping passes of the states the game draws with, each one list of large triangles that
// cross many strips, over a 640 x 480 target; then one small list that stays on the calling thread.
Drawn DrawScene(int threads) {
    const int threadsWere = gD3DBandThreads;
    gD3DBandThreads = threads;
    RasterFixture d(640, 480);
    Random texRnd{7};
    std::vector<uint16_t> texels(64 * 64);
    for (auto& t : texels) t = texRnd.Next() % 5 == 0 ? 0x0000 : uint16_t(texRnd.Next() | 0x8000);
    const uint32_t texture = d.Texture(64, 64, kFmt1555, texels, 0x0000);
    struct Pass {
        uint32_t handle, filter, blend, zWrite, fog, shade, reference;
    } passes[] = {
        {texture, D3DFILTER_NEAREST, 0, 1, 0, D3DSHADE_GOURAUD, 0},
        {texture, D3DFILTER_LINEAR, 1, 0, 1, D3DSHADE_GOURAUD, 0},
        {0, D3DFILTER_NEAREST, 1, 0, 1, D3DSHADE_FLAT, 0},  // one colour a span: the tone tables
        {texture, D3DFILTER_LINEAR, 1, 1, 0, D3DSHADE_GOURAUD, 1},
    };
    Random rnd{12345};
    gD3DPixelsDrawn = 0;
    for (const Pass& p : passes) {
        d.State(D3DRENDERSTATE_TEXTUREHANDLE, p.handle);
        d.State(D3DRENDERSTATE_TEXTUREMAG, p.filter);
        d.State(D3DRENDERSTATE_BLENDENABLE, p.blend);
        d.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        d.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d.State(D3DRENDERSTATE_ZWRITEENABLE, p.zWrite);
        d.State(D3DRENDERSTATE_FOGENABLE, p.fog);
        d.State(D3DRENDERSTATE_FOGCOLOR, 0x204060);
        d.State(D3DRENDERSTATE_SHADEMODE, p.shade);
        gD3DReferenceSpans = p.reference != 0;
        std::vector<D3DTLVERTEX> v;
        std::vector<uint16_t> idx;
        for (int i = 0; i < 3 * 40; i++) {
            D3DTLVERTEX t{};
            t.sx = rnd.Range(-40.0f, 680.0f), t.sy = rnd.Range(-40.0f, 520.0f);
            t.rhw = rnd.Range(0.01f, 1.0f), t.sz = rnd.Range(0.0f, 1.0f);
            t.color = rnd.Next() | rnd.Next() << 24;
            t.specular = rnd.Next() << 8;
            t.tu = rnd.Range(-1.0f, 2.0f), t.tv = rnd.Range(-1.0f, 2.0f);
            v.push_back(t);
            idx.push_back(uint16_t(i));
        }
        d.Draw(v, idx);
        gD3DReferenceSpans = false;
    }
    d.Draw(Quad(100.5f, 100.5f, 110, 108, 0.9f, 1, 0xFF00FF00u), kQuadIndices);
    gD3DBandThreads = threadsWere;
    return {d.target->pixels, d.zbuf->pixels, gD3DPixelsDrawn};
}

TEST(RasterBands, AnyNumberOfThreadsDrawsTheOneThreadPicture) {
    const Drawn one = DrawScene(1);
    ASSERT_GT(one.count, 200000u);
    for (int threads : {2, 3, 4, 7, 16}) {
        SCOPED_TRACE(threads);
        const Drawn many = DrawScene(threads);
        EXPECT_TRUE(many.pixels == one.pixels);
        EXPECT_TRUE(many.depth == one.depth);
        EXPECT_EQ(many.count, one.count);
    }
    // Back to one thread after the pool had many.
    EXPECT_TRUE(DrawScene(1).pixels == one.pixels);
}

}  // namespace
