// The benchmark frame's triangle stream: 1500 quads scattered over a 640 x 480 screen, of 10 to 40
// pixels, at varied depths, textured with one 64 x 64 1-5-5-5 texture; shared by the device and
// the llvmpipe comparison.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"

inline void BuildBenchTriangles(std::vector<D3DTLVERTEX>* vertices, std::vector<uint16_t>* indices) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int q = 0; q < 1500; q++) {
        float x = float(next() % 640) - 20, y = float(next() % 480) - 20;
        float s = 10 + float(next() % 30);
        float depth = 30 + float(next() % 2000);
        float rhw = 1.0f / depth, sz = 30.0f * rhw;
        uint16_t base = uint16_t(vertices->size());
        uint32_t colour = 0xFF000000u | (next() & 0xFFFFFF) | 0x808080u;
        vertices->push_back({x, y, sz, rhw, colour, 0xFF000000, 0, 0});
        vertices->push_back({x + s, y, sz, rhw, colour, 0xFF000000, 1, 0});
        vertices->push_back({x + s, y + s, sz, rhw, colour, 0xFF000000, 1, 1});
        vertices->push_back({x, y + s, sz, rhw, colour, 0xFF000000, 0, 1});
        for (int k : {2, 1, 0, 0, 3, 2}) indices->push_back(uint16_t(base + k));
        if (vertices->size() > 60000) break;
    }
}

// The texture's texels: every alpha bit set, rows of changing colour.
inline void FillBenchTexels(uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; i += 2) bytes[i] = 0, bytes[i + 1] = uint8_t(0x80 | (i >> 7));
}

// The device set up for the frame as the game sets it: 5-6-5 target, GREATER depth, the texture.
struct BenchScene {
    DDraw dd{};
    D3DObject d3d{&dd};
    DDSurface* target = nullptr;
    DDSurface* zbuf = nullptr;
    DDSurface* texture = nullptr;
    D3DTexture* texIf = nullptr;
    D3DDevice* device = nullptr;
    std::vector<D3DTLVERTEX> vertices;
    std::vector<uint16_t> indices;

    BenchScene() {
        DDCreateSurfaceOfFormat(&dd, DDSCAPS_3DDEVICE, 640, 480, kFmt565, &target);
        DDCreateSurfaceOfFormat(&dd, 0, 640, 480, kFmtZ16, &zbuf);
        DDAddAttachedSurface(target, zbuf);
        DDCreateSurfaceOfFormat(&dd, DDSCAPS_TEXTURE, 64, 64, kFmt1555, &texture);
        FillBenchTexels(texture->pixels.data(), texture->pixels.size());
        D3DQueryTexture(texture, &texIf);
        D3DCreateDevice(&d3d, target, &device);
        uint32_t handle = 0;
        D3DGetTextureHandle(texIf, device, &handle);
        const uint32_t states[][2] = {{D3DRENDERSTATE_CULLMODE, D3DCULL_CW},
                                      {D3DRENDERSTATE_ZFUNC, D3DCMP_GREATER},
                                      {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA},
                                      {D3DRENDERSTATE_COLORKEYENABLE, 1},
                                      {D3DRENDERSTATE_TEXTUREHANDLE, handle}};
        for (auto& s : states) D3DSetRenderState(device, s[0], s[1]);
        BuildBenchTriangles(&vertices, &indices);
    }
    ~BenchScene() {
        D3DReleaseDevice(device);
        D3DReleaseTexture(texIf);
        DDReleaseSurface(texture);
        DDReleaseSurface(zbuf);
        DDReleaseSurface(target);
    }
};

// One frame: the depth cleared, the whole stream drawn.
inline void DrawBenchFrame(BenchScene* scene) {
    DDBlt(scene->zbuf, nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, 0);
    D3DBeginScene(scene->device);
    D3DDrawIndexedPrimitive(scene->device, D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, scene->vertices.data(),
                            uint32_t(scene->vertices.size()), scene->indices.data(),
                            uint32_t(scene->indices.size()), D3DDP_DONOTCLIP);
    D3DEndScene(scene->device);
}
