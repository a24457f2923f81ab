// The rasteriser on a game-like frame: about 3000 textured, depth-tested triangles at 640 x 480.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw.h"

namespace {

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
        for (size_t i = 0; i < texture->pixels.size(); i += 2) texture->pixels[i + 1] = uint8_t(0x80 | (i >> 7));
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
        // 1500 quads scattered over the screen, of 10 to 40 pixels, at varied depths.
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
        for (int q = 0; q < 1500; q++) {
            float x = float(next() % 640) - 20, y = float(next() % 480) - 20;
            float s = 10 + float(next() % 30);
            float depth = 30 + float(next() % 2000);
            float rhw = 1.0f / depth, sz = 30.0f * rhw;
            uint16_t base = uint16_t(vertices.size());
            uint32_t colour = 0xFF000000u | (next() & 0xFFFFFF) | 0x808080u;
            vertices.push_back({x, y, sz, rhw, colour, 0xFF000000, 0, 0});
            vertices.push_back({x + s, y, sz, rhw, colour, 0xFF000000, 1, 0});
            vertices.push_back({x + s, y + s, sz, rhw, colour, 0xFF000000, 1, 1});
            vertices.push_back({x, y + s, sz, rhw, colour, 0xFF000000, 0, 1});
            for (int k : {2, 1, 0, 0, 3, 2}) indices.push_back(uint16_t(base + k));
            if (vertices.size() > 60000) break;
        }
    }
    ~BenchScene() {
        D3DReleaseDevice(device);
        D3DReleaseTexture(texIf);
        DDReleaseSurface(texture);
        DDReleaseSurface(zbuf);
        DDReleaseSurface(target);
    }
};

void RunFrame(benchmark::State& state, bool bilinear) {
    BenchScene scene;
    D3DSetRenderState(scene.device, D3DRENDERSTATE_TEXTUREMAG, bilinear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST);
    uint64_t triangles = 0;
    gD3DPixelsDrawn = 0;
    for (auto _ : state) {
        DDBlt(scene.zbuf, nullptr, nullptr, nullptr, DDBLT_DEPTHFILL, 0);
        D3DBeginScene(scene.device);
        D3DDrawIndexedPrimitive(scene.device, D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, scene.vertices.data(),
                                uint32_t(scene.vertices.size()), scene.indices.data(),
                                uint32_t(scene.indices.size()), D3DDP_DONOTCLIP);
        D3DEndScene(scene.device);
        triangles += scene.indices.size() / 3;
    }
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(gD3DPixelsDrawn), benchmark::Counter::kIsRate);
}

void BM_FrameNearest(benchmark::State& state) { RunFrame(state, false); }
void BM_FrameBilinear(benchmark::State& state) { RunFrame(state, true); }
BENCHMARK(BM_FrameNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameBilinear)->Unit(benchmark::kMillisecond);

}  // namespace
