// The device's band threads: a scene drawn by one thread and by several gives the same picture,
// depth and pixel count, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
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

// A frame of many lists, each large enough for the bands, one after the other as the game draws
// them: between lists the states change, the target and depth are written by fills, the texture
// is rewritten through a lock, and now and then the drawing pauses so the band threads fall asleep.
Drawn DrawManyLists(int threads) {
    const int threadsWere = gD3DBandThreads;
    gD3DBandThreads = threads;
    RasterFixture d(320, 240);
    std::vector<uint16_t> texels(32 * 32);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = uint16_t(0x8000 | (i * 37));
    const uint32_t texture = d.Texture(32, 32, kFmt1555, texels);
    DDSurface* surface = d.textures.back();
    d.State(D3DRENDERSTATE_TEXTUREHANDLE, texture);
    d.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    d.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Random rnd{99};
    gD3DPixelsDrawn = 0;
    for (int list = 0; list < 120; list++) {
        d.State(D3DRENDERSTATE_BLENDENABLE, list % 3 == 1);
        d.State(D3DRENDERSTATE_TEXTUREMAG, list % 4 == 2 ? D3DFILTER_LINEAR : D3DFILTER_NEAREST);
        float x = rnd.Range(-20.0f, 250.0f), y = rnd.Range(-20.0f, 180.0f), size = rnd.Range(70.0f, 120.0f);
        const uint32_t colour = rnd.Next() | 0x80000000u;
        d.Draw(Quad(x, y, x + size, y + size * 0.8f, rnd.Range(0.1f, 0.9f), rnd.Range(0.2f, 1.0f), colour, 2, 2),
               kQuadIndices);
        if (list % 10 == 5) {
            const DDRect box = {40, 30, 200, 90};
            DDBlt(d.target, &box, nullptr, nullptr, DDBLT_COLORFILL, 0x1234);
            DDBlt(d.zbuf, &box, nullptr, nullptr, DDBLT_DEPTHFILL, 0);
        }
        if (list % 7 == 3) {
            DDSurfaceDesc lock{};
            EXPECT_EQ(DDLock(surface, nullptr, &lock, 0), DD_OK);
            static_cast<uint8_t*>(lock.surface)[2 * (list % 1024) + 1] ^= 0x7F;
            DDUnlock(surface);
        }
        if (list % 40 == 39) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gD3DBandThreads = threadsWere;
    return {d.target->pixels, d.zbuf->pixels, gD3DPixelsDrawn};
}

TEST(RasterBands, ManyListsInARowDrawTheOneThreadPicture) {
    const Drawn one = DrawManyLists(1);
    ASSERT_GT(one.count, 100000u);
    for (int threads : {2, 4, 5}) {
        SCOPED_TRACE(threads);
        const Drawn many = DrawManyLists(threads);
        EXPECT_TRUE(many.pixels == one.pixels);
        EXPECT_TRUE(many.depth == one.depth);
        EXPECT_EQ(many.count, one.count);
    }
}

// A texture changed between two draws, by each way the display offers, is drawn the second time
// exactly as a texture made with the new texels from the start.
TEST(RasterBands, ATextureChangedBetweenDrawsIsDrawnWithItsNewTexels) {
    std::vector<uint16_t> before(16 * 16), after(16 * 16);
    for (size_t i = 0; i < before.size(); i++) {
        before[i] = uint16_t(0x8000 | (i * 131));
        after[i] = uint16_t(0x8000 | (i * 977 + 5));
    }
    after[3] = 0x801F;  // the key colour of the keyed cases
    const std::vector<uint16_t> red(16 * 16, 0xFC00);
    enum Change { kLock, kCopy, kFill, kKey };
    struct Case {
        const char* what;
        Change change;
    } cases[] = {{"written through a lock", kLock},
                 {"copied over by a blit", kCopy},
                 {"filled by a blit", kFill},
                 {"given a colour key", kKey}};
    auto draw = [](RasterFixture& d, uint32_t handle) {
        d.Clear(0);
        d.State(D3DRENDERSTATE_TEXTUREHANDLE, handle);
        d.Draw(Quad(2, 2, 94, 94, 0.5f, 1, 0xFFFFFFFFu), kQuadIndices);
        return d.target->pixels;
    };
    for (int threads : {1, 4}) {
        const int threadsWere = gD3DBandThreads;
        gD3DBandThreads = threads;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
            const std::vector<uint16_t>& want = c.change == kFill ? red : after;
            RasterFixture fresh(96, 96);
            const std::vector<uint8_t> wanted = draw(fresh, fresh.Texture(16, 16, kFmt1555, want, c.change == kKey ? 0x801F : -1));
            RasterFixture d(96, 96);
            const uint32_t handle = d.Texture(16, 16, kFmt1555, c.change == kKey ? after : before);
            DDSurface* texture = d.textures.back();
            const std::vector<uint8_t> first = draw(d, handle);
            if (c.change == kLock) {
                DDSurfaceDesc lock{};
                ASSERT_EQ(DDLock(texture, nullptr, &lock, 0), DD_OK);
                for (size_t i = 0; i < after.size(); i++) {
                    static_cast<uint8_t*>(lock.surface)[2 * i] = uint8_t(after[i]);
                    static_cast<uint8_t*>(lock.surface)[2 * i + 1] = uint8_t(after[i] >> 8);
                }
                DDUnlock(texture);
            } else if (c.change == kCopy) {
                d.Texture(16, 16, kFmt1555, after);
                ASSERT_EQ(DDBlt(texture, nullptr, d.textures.back(), nullptr, 0, 0), DD_OK);
            } else if (c.change == kFill) {
                ASSERT_EQ(DDBlt(texture, nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0xFC00), DD_OK);
            } else {
                ASSERT_EQ(DDSetColorKey(texture, DDCKEY_SRCBLT, 0x801F, 0x801F), DD_OK);
            }
            EXPECT_FALSE(first == wanted);
            EXPECT_TRUE(draw(d, handle) == wanted);
        }
        gD3DBandThreads = threadsWere;
    }
}

}  // namespace
