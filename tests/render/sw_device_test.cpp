// The software triangle fillers against the 16-bit device on the same triangles: coverage differs
// only in a narrow band along the edges, and the interiors agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/timers.h"
#include "render/raster_fixture.h"
#include "swrender/swdraw.h"

namespace {

TEST(SwDevice, CoverageMatchesTheDeviceUpToTheEdges) {
    RasterFixture device(640, 480);
    device.State(D3DRENDERSTATE_ZENABLE, 0);
    std::vector<uint8_t> texels(64 * 64, 7);
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / 16777216.0f;
    };
    long interior = 0, interiorAgree = 0;
    // The straight filler's spans start one column right of their edge and its lower short edge
    // runs a row behind; the curved one's spans run two columns further and round from the half.
    struct Family {
        uint8_t quality;
        float band;  // how far from an edge a pixel may differ
    } families[] = {{0, 2.5f}, {1, 3.5f}};
    for (const Family& fam : families) {
        gSwQuality = fam.quality;
        float worst = 0;
        for (int t = 0; t < 150; t++) {
            std::vector<D3DTLVERTEX> v(3);
            for (D3DTLVERTEX& p : v) {
                const float rhw = next(0.1f, 1.0f);
                p = {next(1, 638), next(1, 478), rhw, rhw, 0xFFFFFFFF, 0xFF000000, next(0, 2), next(0, 2)};
            }
            device.Clear(0);
            device.Draw(v, {0, 1, 2});
            memset(gSwFrameBuffer, 0, sizeof gSwFrameBuffer);
            memset(gSwDepthBuffer, 0, sizeof gSwDepthBuffer);
            gSwDisplayScale = 1.0;
            gSwRasterFlags = 0;
            gSwMeshDraw = 1;
            gSwTexture = {texels.data(), 64, 64};
            const uint16_t indices[3] = {0, 1, 2};
            SwDrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(), 3, indices, 3, 0);
            auto hw = [&](int x, int y) { return device.Pixel(x, y) != 0; };
            // The distance from a pixel centre to the triangle's nearest edge.
            auto edgeDistance = [&](float px, float py) {
                float best = 1e9f;
                for (int e = 0; e < 3; e++) {
                    const D3DTLVERTEX &a = v[e], &b = v[(e + 1) % 3];
                    const float ex = b.sx - a.sx, ey = b.sy - a.sy, len2 = ex * ex + ey * ey;
                    float k = ((px - a.sx) * ex + (py - a.sy) * ey) / len2;
                    k = k < 0 ? 0 : k > 1 ? 1 : k;
                    const float dx = a.sx + k * ex - px, dy = a.sy + k * ey - py;
                    best = std::min(best, std::sqrt(dx * dx + dy * dy));
                }
                return best;
            };
            for (int y = 1; y < 479; y++)
                for (int x = 1; x < 639; x++) {
                    const bool sw = gSwFrameBuffer[y * 640 + x] != 0, dev = hw(x, y);
                    const float d = edgeDistance(x + 0.5f, y + 0.5f);
                    if (sw != dev) worst = std::max(worst, d);
                    if (dev && d > 4.0f) interior++, interiorAgree += sw;
                }
        }
        EXPECT_LE(worst, fam.band) << int(fam.quality);
    }
    gSwMeshDraw = 0;
    gSwTexture = {nullptr, 0, 0};
    gSwQuality = 1;
    gSwDisplayScale = 0.4875;
    ASSERT_GT(interior, 100000);
    EXPECT_GE(double(interiorAgree), 0.99 * double(interior));
}

}  // namespace
