// A small render target with its z-buffer and a device on it, for the picture tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"

// Drives the software Direct3D path end to end, from surface creation to stored pixels.
// Construction builds a colour surface, attaches its depths and puts a device on it; tests then
// set states, make textures and draw, and read the results straight from the surfaces' bytes.
// States stay on the device between draws, and Clear resets only the pixels and depths. Failed
// calls are reported through gtest, not returned to the caller.
struct RasterFixture {
    DDraw dd{};
    D3DObject d3d{&dd};
    DDSurface* target = nullptr;
    DDSurface* zbuf = nullptr;
    D3DDevice* device = nullptr;
    // Filled in step by Texture, so textures[i] is the surface behind interfaces[i] and
    // textures.back() is the newest, which tests lock to rewrite its texels.
    std::vector<DDSurface*> textures;
    std::vector<D3DTexture*> interfaces;

    explicit RasterFixture(int w = 64, int h = 64, DDFormat format = kFmt565) {
        EXPECT_EQ(DDCreateSurfaceOfFormat(&dd, DDSCAPS_3DDEVICE, w, h, format, &target), DD_OK);
        EXPECT_EQ(DDCreateSurfaceOfFormat(&dd, 0, w, h, kFmtZ16, &zbuf), DD_OK);
        // The depths are attached before the device is created, since Direct3D finds its z-buffer
        // through the render target.
        EXPECT_EQ(DDAddAttachedSurface(target, zbuf), DD_OK);
        EXPECT_EQ(D3DCreateDevice(&d3d, target, &device), DD_OK);
        // The game's own start-up states.
        State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        // Larger depths are nearer, which is why Clear fills the z-buffer with 0: a pixel at depth
        // 0 fails against a cleared one.
        State(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER);
        State(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
        State(D3DRENDERSTATE_COLORKEYENABLE, 1);
        Clear(0x0000);
    }
    ~RasterFixture() {
        for (D3DTexture* t : interfaces) D3DReleaseTexture(t);
        for (DDSurface* s : textures) DDReleaseSurface(s);
        D3DReleaseDevice(device);
        DDReleaseSurface(zbuf);
        DDReleaseSurface(target);
    }
    // ASSERT_EQ leaves only this function, so a caller carries on after a refused state.
    void State(uint32_t s, uint32_t v) { ASSERT_EQ(D3DSetRenderState(device, s, v), DD_OK); }
    void Clear(uint16_t colour) {
        DDBlt(target, nullptr, nullptr, nullptr, DDBLT_COLORFILL, colour);
        DDBlt(zbuf, nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, 0);
    }
    // A texture of the given format from 16-bit texels; returns its handle.
    uint32_t Texture(int w, int h, DDFormat format, const std::vector<uint16_t>& texels,
                     int key = -1) {
        DDSurface* s = nullptr;
        EXPECT_EQ(DDCreateSurfaceOfFormat(&dd, DDSCAPS_TEXTURE, w, h, format, &s), DD_OK);
        // Handle 0 selects no texture, so later draws are untextured.
        if (!s) return 0;
        textures.push_back(s);
        DDSurfaceDesc lock{};
        EXPECT_EQ(DDLock(s, nullptr, &lock, 0), DD_OK);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // Rows lie pitch bytes apart in the surface but are packed in texels: with w = 13,
                // texel (2, 1) is texels[15], at byte pitch + 4.
                uint8_t* p = static_cast<uint8_t*>(lock.surface) + y * lock.pitch + x * 2;
                p[0] = uint8_t(texels[y * w + x]), p[1] = uint8_t(texels[y * w + x] >> 8);
            }
        DDUnlock(s);
        // The key is an int so that -1 can mean none while 0 stays a usable key.
        if (key >= 0) DDSetColorKey(s, DDCKEY_SRCBLT, uint16_t(key), uint16_t(key));
        D3DTexture* t = nullptr;
        EXPECT_EQ(D3DQueryTexture(s, &t), DD_OK);
        interfaces.push_back(t);
        uint32_t handle = 0;
        EXPECT_EQ(D3DGetTextureHandle(t, device, &handle), DD_OK);
        return handle;
    }
    void Draw(const std::vector<D3DTLVERTEX>& v, const std::vector<uint16_t>& idx) {
        ASSERT_EQ(D3DBeginScene(device), DD_OK);
        ASSERT_EQ(D3DDrawIndexedPrimitive(device, D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(),
                                          uint32_t(v.size()), idx.data(), uint32_t(idx.size()),
                                          D3DDP_DONOTCLIP),
                  DD_OK);
        ASSERT_EQ(D3DEndScene(device), DD_OK);
    }
    uint16_t Pixel(int x, int y) const {
        // The coordinates are unchecked and must lie inside the target. Bytes 00 F8 give 0xF800,
        // red in 565.
        const uint8_t* p = target->pixels.data() + y * target->pitch + x * 2;
        return uint16_t(p[0] | p[1] << 8);
    }
    uint16_t Depth(int x, int y) const {
        const uint8_t* p = zbuf->pixels.data() + y * zbuf->pitch + x * 2;
        return uint16_t(p[0] | p[1] << 8);
    }
    std::vector<uint32_t> Rgb() const {
        std::vector<uint32_t> out;
        // Rows go top to bottom without pitch padding, the layout ExpectGolden takes.
        for (int y = 0; y < target->height; y++)
            for (int x = 0; x < target->width; x++) out.push_back(DDPixelToRGB(target->format, Pixel(x, y)));
        return out;
    }
};

// A screen-space quad (x0, y0)-(x1, y1) with one colour, depth and rhw per corner.
inline std::vector<D3DTLVERTEX> Quad(float x0, float y0, float x1, float y1, float z, float rhw,
                                     uint32_t colour, float u1 = 1, float v1 = 1,
                                     uint32_t specular = 0xFF000000) {
    // Corners run clockwise from the top left. The specular's top byte is the fog factor, and the
    // default 0xFF means unfogged.
    return {{x0, y0, z, rhw, colour, specular, 0, 0},
            {x1, y0, z, rhw, colour, specular, u1, 0},
            {x1, y1, z, rhw, colour, specular, u1, v1},
            {x0, y1, z, rhw, colour, specular, 0, v1}};
}
// Two triangles share the diagonal 0-2. For a further quad in the same list add 4 per quad: the
// second uses 6, 5, 4, 4, 7, 6.
inline const std::vector<uint16_t> kQuadIndices = {2, 1, 0, 0, 3, 2};

// Compares the picture with tests/render/golden/<name>.png exactly; writes <name>.actual.png
// beside it on a mismatch, and the golden itself with BRISKO_UPDATE_GOLDEN=1.
void ExpectGolden(const std::string& name, int w, int h, const std::vector<uint32_t>& rgb);
// The picture the last flip presented, compared as ExpectGolden compares.
void ExpectPresentedGolden(const std::string& name);
// An 8-bit picture of palette indices, kept as grey levels.
void ExpectGoldenIndex(const std::string& name, int w, int h, const std::vector<uint8_t>& indices);
