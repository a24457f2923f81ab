// The rasteriser on a game-like frame: about 3000 textured, depth-tested triangles at 640 x 480.
#include <benchmark/benchmark.h>

#include <vector>

#include "raster_scene.h"

namespace {

// Arguments: 1 draws with the device's plain spans, for comparison; then the band threads.
void RunFrame(benchmark::State& state, bool bilinear) {
    // Each run builds its own device and surfaces, so render states set here do not carry over to
    // the next run; the two globals below do, and are put back at the end.
    BenchScene scene;
    gD3DReferenceSpans = state.range(0) != 0;
    const int threadsWere = gD3DBandThreads;
    gD3DBandThreads = (int)state.range(1);
    D3DSetRenderState(scene.device, D3DRENDERSTATE_TEXTUREMAG, bilinear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST);
    uint64_t triangles = 0;
    // Zeroed after the setup, so that the rate covers only pixels drawn in the loop.
    gD3DPixelsDrawn = 0;
    for (auto _ : state) {
        DrawBenchFrame(&scene);
        triangles += scene.indices.size() / 3;
    }
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(gD3DPixelsDrawn), benchmark::Counter::kIsRate);
    gD3DReferenceSpans = false;
    gD3DBandThreads = threadsWere;
}

void BM_FrameNearest(benchmark::State& state) { RunFrame(state, false); }
void BM_FrameBilinear(benchmark::State& state) { RunFrame(state, true); }
// Each pair is the span choice, then the thread count: {0, 8} is the normal spans on eight
// threads, and {1, 1} is the plain spans on one, to set against {0, 1}. Real time is used because
// CPU time counts the calling thread alone and would flatter the threaded runs.
BENCHMARK(BM_FrameNearest)->Args({0, 1})->Args({0, 2})->Args({0, 4})->Args({0, 8})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameBilinear)->Args({0, 1})->Args({0, 2})->Args({0, 4})->Args({0, 8})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The fade: one tinted, half-covering quad over the whole screen, untextured and without depth,
// as the frame fade draws it.
void BM_FullScreenFadeQuad(benchmark::State& state) {
    BenchScene scene;
    // These override the states BenchScene set. Culling has to go off because the scene culls one
    // winding, and handle 0 takes the place of its texture.
    const uint32_t states[][2] = {{D3DRENDERSTATE_TEXTUREHANDLE, 0},
                                  {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
                                  {D3DRENDERSTATE_ZENABLE, 0},
                                  {D3DRENDERSTATE_ZWRITEENABLE, 0},
                                  {D3DRENDERSTATE_BLENDENABLE, 1},
                                  {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
                                  {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}};
    for (auto& s : states) D3DSetRenderState(scene.device, s[0], s[1]);
    // The top byte is alpha: 0x80 is 128 of 255, about half. With the blend above, red 0x20 over a
    // red of 255 comes to about 32 * 0.5 + 255 * 0.5 = 143.
    const uint32_t colour = 0x80203040u;
    const D3DTLVERTEX quad[4] = {{0, 0, 0.2f, 1, colour, 0xFF000000, 0, 0},
                                 {640, 0, 0.2f, 1, colour, 0xFF000000, 1, 0},
                                 {640, 480, 0.2f, 1, colour, 0xFF000000, 1, 1},
                                 {0, 480, 0.2f, 1, colour, 0xFF000000, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    gD3DReferenceSpans = state.range(0) != 0;
    const int threadsWere = gD3DBandThreads;
    gD3DBandThreads = (int)state.range(1);
    gD3DPixelsDrawn = 0;
    for (auto _ : state) {
        // No depth clear is needed between passes, as depth testing and writing are both off. The
        // target is not cleared either: it drifts towards the tint while the blending covers the
        // same area each pass.
        D3DBeginScene(scene.device);
        D3DDrawIndexedPrimitive(scene.device, D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, quad, 4, indices, 6,
                                D3DDP_DONOTUPDATEEXTENTS);
        D3DEndScene(scene.device);
    }
    state.counters["pixels/s"] = benchmark::Counter(double(gD3DPixelsDrawn), benchmark::Counter::kIsRate);
    gD3DReferenceSpans = false;
    gD3DBandThreads = threadsWere;
}
BENCHMARK(BM_FullScreenFadeQuad)->Args({0, 1})->Args({0, 4})->Args({1, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
