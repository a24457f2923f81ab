// The software renderer on the benchmark frame's 3000 triangles kept inside the clip rectangle, one
// run per filler family and size; the device's figure for the same frame is BM_FrameNearest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/timers.h"
#include "raster_scene.h"
#include "swrender/swdraw.h"

namespace {

// Argument 0: the family (0 A, 1 B, 2 C, 3 D, 4 E); argument 1: 1 full size, 0 half size.
void BM_SoftwareFrame(benchmark::State& state) {
    std::vector<D3DTLVERTEX> vertices;
    std::vector<uint16_t> indices;
    BuildBenchTriangles(&vertices, &indices);
    for (D3DTLVERTEX& v : vertices) v.sx = std::clamp(v.sx, 1.0f, 638.0f), v.sy = std::clamp(v.sy, 1.0f, 478.0f);
    std::vector<uint8_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = uint8_t(i * 7 % 251);
    static const uint8_t kFlags[5] = {0, 0, 1, 2, 3};
    const int family = int(state.range(0));
    gSwRasterFlags = kFlags[family];
    gSwQuality = family == 1;
    gSwDisplayScale = state.range(1) ? 0.975 : 0.4875;
    gSwTexture = {texels.data(), 64, 64};
    gSwMeshDraw = 1;
    uint64_t triangles = 0;
    for (auto _ : state) {
        memset(gSwDepthBuffer, 0, sizeof gSwDepthBuffer);
        SwDrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, vertices.data(), uint32_t(vertices.size()),
                               indices.data(), uint32_t(indices.size()), 0);
        triangles += indices.size() / 3;
    }
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
    gSwMeshDraw = 0;
    gSwTexture = {nullptr, 0, 0};
    gSwRasterFlags = 0;
    gSwQuality = 1;
    gSwDisplayScale = 0.4875;
}
BENCHMARK(BM_SoftwareFrame)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})->Unit(benchmark::kMillisecond);

}  // namespace
