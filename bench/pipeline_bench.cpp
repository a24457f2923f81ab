// The mesh pipeline on a scene of many models: transform, light, clip and rasterise at
// 640 x 480, smooth-lit and textured, some crossing the screen edges and the near plane.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/config.h"
#include "core/matrix.h"
#include "core/vecset.h"
#include "render/device.h"
#include "render/display.h"
#include "render/mesh.h"
#include "render/texbank.h"
#include "core/model.h"

namespace {

// A ball of 12 rings by 20 segments (480 triangles).
struct BenchBall {
    std::vector<Vec3> pos;
    std::vector<float> normals;
    std::vector<uint16_t> corners, uvs;
    std::vector<int8_t> faces;
    std::vector<uint32_t> textures;
    Mesh mesh{};
    // The grid has 13 rows of 21 vertices, 273 in all. Column 20 repeats the positions of column
    // 0, so that u can run to 2048 at the seam instead of jumping back to 0.
    BenchBall(float r, uint32_t texture) {
        const int rings = 12, segs = 20;
        for (int i = 0; i <= rings; i++)
            for (int j = 0; j <= segs; j++) {
                float th = 3.14159265f * float(i) / rings, ph = 6.2831853f * float(j) / segs;
                float nx = std::sin(th) * std::cos(ph), ny = std::cos(th), nz = std::sin(th) * std::sin(ph);
                pos.push_back({nx * r, ny * r, nz * r});
                normals.insert(normals.end(), {nx, ny, nz});
            }
        for (int i = 0; i < rings; i++)
            for (int j = 0; j < segs; j++) {
                // Vertices are numbered row by row, 21 to a row. For i = 1, j = 2 the quad is a =
                // 23, b = 24, c = 44, d = 45, split into the triangles 23, 24, 44 and 44, 24, 45,
                // which share the edge b-c.
                int a = i * (segs + 1) + j, b = a + 1, c = a + segs + 1, d = c + 1;
                for (int k : {a, b, c, c, b, d}) {
                    corners.push_back(uint16_t(k));
                    // The vertex number gives back its column and row: k = 45 is column 3, row 2,
                    // so u = 3 * 2048 / 20 = 307 and v = 2 * 1024 / 12 = 170. Multiplying before
                    // dividing keeps the integer steps from collapsing to 0.
                    uvs.push_back(uint16_t((k % (segs + 1)) * 2048 / segs));
                    uvs.push_back(uint16_t((k / (segs + 1)) * 1024 / rings));
                }
                textures.insert(textures.end(), {texture, texture});
                faces.insert(faces.end(), {0, 127, 0, 0, 0, 127, 0, 0});
            }
        mesh.triCount = int16_t(corners.size() / 3);
        mesh.vertCount = int16_t(pos.size());
        // The mesh borrows the vectors' storage, so the pointers are taken only after the last
        // push_back. Growing a vector later would leave them dangling, and a copied ball would
        // still point into the original.
        mesh.positions = pos.data();
        mesh.corners = corners.data();
        mesh.faceNormals = reinterpret_cast<int8_t(*)[4]>(faces.data());
        mesh.uvs = uvs.data();
        mesh.shade = normals.data();
        mesh.textures = textures.data();
    }
    // The constructor leaves box null, which free accepts; a box attached later must come from
    // malloc.
    ~BenchBall() { free(mesh.box); }
};

void BM_DrawSceneOfModels(benchmark::State& state) {
    // The final 0 keeps a driver already chosen in the environment. This has to come before
    // InitDisplay to have an effect on it.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    gRenderMode = 0;
    // InitDisplay reports success with null, and the short circuit means gD3DDevice is read only
    // after it has succeeded.
    if (InitDisplay(2) != nullptr || !InitRenderStates(gD3DDevice)) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<uint16_t> texels(64 * 64);
    // Squares of 8 x 8 texels: texel 0 is 0xF800, texels 8 and 512 are 0xFFFF, and texel 520, one
    // square across and one down, is 0xF800 again.
    for (size_t i = 0; i < texels.size(); i++) texels[i] = ((i % 64 / 8 + i / 512) & 1) ? 0xFFFF : 0xF800;
    D3DTexture* tex = nullptr;
    DDSurface* surface = nullptr;
    uint32_t handle = CreateTextureSurface(gDirectDraw, gD3DDevice, &tex, &surface, texels.data(), 64, 64, 0xF81F, 0);
    gMaxTextureHandle = handle;
    BenchBall ball(40, handle);
    gRenderScene = {};
    gRenderScene.focalLength = -660.0f;
    gRenderScene.scene.drawDistance = 3000.0f;
    gRenderScene.scene.fogStartDiv = 1.0f;
    gRenderScene.scene.fogEnable = 1;
    gRenderScene.scene.ambient[0] = gRenderScene.scene.ambient[1] = gRenderScene.scene.ambient[2] = 40;
    gRenderScene.lightCount = 3;
    const float dirs[3][3] = {{0, 0.8f, -0.6f}, {0.6f, 0, -0.8f}, {-0.6f, 0.6f, 0.5f}};
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) gRenderScene.lights[i].direction[k] = dirs[i][k];
    gMeshLighting = 6;
    gSmoothShading = 1;
    Matrix view = MakeViewMatrix(0, 80, -200, 0, 0, 400, 0, 1, 0, 0.0f), id = MakeIdentityMatrix();
    // 150 balls on a floor grid in front of the camera: 72000 triangles before culling.
    std::vector<Matrix> models;
    for (int z = 0; z < 15; z++)
        for (int x = 0; x < 10; x++) {
            // x runs from -495 to 495, centred on the view, and z from -120 to 1560. The matrices
            // are built before the timed loop, so their cost is not measured.
            Matrix t = MakeTranslationMatrix(float(x - 5) * 110 + 55, 0, float(z) * 120 - 120), vm;
            MultiplyMatrix(&t, &view, &vm);
            models.push_back(vm);
        }
    for (auto _ : state) {
        // Each pass draws the same balls, so without this clear they would be tested against their
        // own depths from the pass before.
        ColourFill(gZBuffer, DDBLT_DEPTHFILL, 0);
        for (const Matrix& vm : models) DrawMesh(&ball.mesh, vm, id, 255);
        benchmark::ClobberMemory();
    }
    // The count adds up over the whole loop, hence the division. It is zeroed afterwards because
    // the library may call this function several times while it settles the iteration count.
    state.counters["triangles/frame"] = double(gTriangleCount) / double(state.iterations());
    gTriangleCount = 0;
    D3DReleaseTexture(tex);
    DDReleaseSurface(surface);
    ReleaseDisplay();
    gRenderScene = {};
    gMaxTextureHandle = 0;
}
BENCHMARK(BM_DrawSceneOfModels)->Unit(benchmark::kMillisecond);

}  // namespace
