// The full 640 x 480 display with the game's render states, a scene to light meshes with, and
// small meshes built in code, for the pictures of the mesh pipeline.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/config.h"
#include "core/maths.h"
#include "core/matrix.h"
#include "core/vecset.h"
#include "render/device.h"
#include "render/display.h"
#include "render/mesh.h"
#include "render/objects.h"
#include "render/raster_fixture.h"
#include "render/texbank.h"
#include "core/model.h"

// A mesh and the arrays it points into.
struct TestMesh {
    // Holds plain pointers into the vectors below, valid only while those vectors keep their
    // storage.
    Mesh mesh{};
    std::vector<Vec3> positions;
    std::vector<uint16_t> corners;
    std::vector<int8_t> faces;  // 4 per triangle
    // Two values per corner, not per vertex, so a shared vertex can have different coordinates in
    // each triangle.
    std::vector<uint16_t> uvs;
    // Three floats per entry: a normal for each vertex in lit meshes, or a colour for each corner
    // in unlit ones.
    std::vector<float> shade;
    std::vector<uint32_t> textures;
    Vec3 box[8];
    // Call this after the last change to the arrays, since a vector that grows may move and leave
    // the mesh with stale pointers. The counts are 16-bit, so neither may pass 32767.
    void Bind() {
        mesh.triCount = int16_t(corners.size() / 3);
        mesh.vertCount = int16_t(positions.size());
        mesh.positions = positions.data();
        mesh.corners = corners.data();
        mesh.faceNormals = reinterpret_cast<int8_t(*)[4]>(faces.data());
        mesh.uvs = uvs.data();
        mesh.shade = shade.data();
        mesh.textures = textures.data();
        mesh.boxBuilt = 0;
        mesh.box = nullptr;
    }
    ~TestMesh() {
        // This struct only ever sets the box to null, so one found here was allocated elsewhere
        // during use; it is released with free, not delete.
        if (mesh.box) free(mesh.box);
    }
    // Face normals from the corners, as the bank compiler makes them.
    void FaceNormals() {
        // Emptied first so the normals can be rebuilt. Run this before Bind(), which takes the
        // address of the array filled here.
        faces.clear();
        for (size_t t = 0; t < corners.size(); t += 3) {
            Vec3 a = positions[corners[t]], b = positions[corners[t + 1]], c = positions[corners[t + 2]];
            Vec3 e1 = {b.x - a.x, b.y - a.y, b.z - a.z}, e2 = {c.x - a.x, c.y - a.y, c.z - a.z}, n;
            VecCross(&n, &e1, &e2);
            float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // A triangle without area keeps a zero normal instead of dividing by zero.
            // MakeSphere() makes such triangles at its top pole, where two corners fall on one
            // point.
            if (l == 0) l = 1;
            // Unit components are scaled to signed bytes, so a normal of (0, 0, -1) is stored as
            // 0, 0, -127; the fourth byte pads the entry.
            faces.insert(faces.end(), {int8_t(std::lround(n.x / l * 127)), int8_t(std::lround(n.y / l * 127)),
                                       int8_t(std::lround(n.z / l * 127)), 0});
        }
    }
};

// A UV sphere of radius r: counter-clockwise seen from outside, unit normals, the texture
// wrapped twice around.
inline void MakeSphere(TestMesh* m, float r, int rings, int segments, uint32_t texture) {
    // Both loops include their end, so the seam column exists twice and the texture can run on to
    // its full width there. 4 rings and 6 segments give 5 * 7 = 35 vertices.
    for (int i = 0; i <= rings; i++)
        for (int j = 0; j <= segments; j++) {
            double th = kPi * i / rings, ph = kTwoPi * j / segments;
            Vec3 n = {float(std::sin(th) * std::cos(ph)), float(std::cos(th)), float(std::sin(th) * std::sin(ph))};
            m->positions.push_back({n.x * r, n.y * r, n.z * r});
            m->shade.insert(m->shade.end(), {n.x, n.y, n.z});
        }
    auto at = [&](int i, int j) { return uint16_t(i * (segments + 1) + j); };
    auto uv = [&](int i, int j) {
        // Integer division rounds down: with 12 segments, column 1 gets 2048 / 12 = 170. The last
        // column gets exactly 2048.
        m->uvs.push_back(uint16_t(2048 * j / segments));
        m->uvs.push_back(uint16_t(1024 * i / rings));
    };
    for (int i = 0; i < rings; i++)
        for (int j = 0; j < segments; j++) {
            // Each cell is split along the diagonal from (i, j + 1) to (i + 1, j), with both
            // halves wound the same way.
            int q[2][3][2] = {{{i, j}, {i, j + 1}, {i + 1, j}}, {{i + 1, j}, {i, j + 1}, {i + 1, j + 1}}};
            for (auto& tri : q) {
                for (auto& c : tri) m->corners.push_back(at(c[0], c[1])), uv(c[0], c[1]);
                m->textures.push_back(texture);
            }
        }
    // Needs the finished positions and corners, and must come before the arrays are bound.
    m->FaceNormals();
    m->Bind();
}

struct PipelineTest : testing::Test {
    // Read when the fixture is constructed, before SetUp() overwrites the mode.
    uint32_t savedMode = gRenderMode;
    std::vector<D3DTexture*> textures;
    std::vector<DDSurface*> surfaces;
    void SetUp() override {
        // The mode has to be set before InitDisplay(); tests of the software modes therefore
        // release the display, change the mode and initialise again.
        gRenderMode = 0;
        ASSERT_EQ(InitDisplay(2), nullptr);
        ASSERT_TRUE(InitRenderStates(gD3DDevice));
        Clear();
        gRenderScene = {};
        gRenderScene.focalLength = -660.0f;
        gRenderScene.scene.drawDistance = 3000.0f;
        gRenderScene.scene.fogStartDiv = 1.0f;
        gMeshLighting = 6;
        gSmoothShading = 1;
        gTextureOverride = 0;
        gNoDepthTest = 0;
        // A mesh texture handle above this is logged as invalid, so a test must create its
        // textures through Checker(), which raises the limit, to have them used.
        gMaxTextureHandle = 0;
        gObjectsDrawn = gMeshDrawCalls = 0;
        gTriangleCount = 0;
        gClipLeft = 0, gClipRight = 640, gClipTop = 0, gClipBottom = 480;
        gFarZ = 3000.0f;
        gFogStartZ = 0.0f, gFogEndZ = 3000.0f;  // as a mesh draw leaves them for the quads
    }
    void TearDown() override {
        // Textures and surfaces go before the display that they were created from.
        for (D3DTexture* t : textures) D3DReleaseTexture(t);
        for (DDSurface* s : surfaces) DDReleaseSurface(s);
        ReleaseDisplay();
        gRenderMode = savedMode;
        gScreenBpp = 16;
        gRenderScene = {};
        gRenderScene.focalLength = -660.0f;
        gRenderScene.scene.drawDistance = 3000.0f;
        gMaxTextureHandle = 0;
    }
    static void Clear() {
        // Stored depth is 30 / z, larger when nearer, so 0 is the farthest value and also marks a
        // pixel whose depth no mesh has written.
        ColourFill(gZBuffer, DDBLT_DEPTHFILL, 0);
        // A very dark grey rather than black, so untouched background differs from a mesh shaded
        // fully black.
        ColourFill(gBackBuffer, DDBLT_COLORFILL, 0x1082);
    }
    // An 8 x 8 checker of the display's 5-6-5 colours; the handle becomes the highest issued.
    uint32_t Checker(uint16_t a, uint16_t b) {
        std::vector<uint16_t> px(64);
        // The colour changes with every texel: texel 0 takes b, while texels 1 and 8, its right
        // and lower neighbours, take a.
        for (int i = 0; i < 64; i++) px[i] = ((i % 8 + i / 8) & 1) ? a : b;
        D3DTexture* t = nullptr;
        DDSurface* s = nullptr;
        uint32_t h = CreateTextureSurface(gDirectDraw, gD3DDevice, &t, &s, px.data(), 8, 8, 0xF81F, 0);
        EXPECT_NE(h, 0u);
        textures.push_back(t), surfaces.push_back(s);
        // Only ever raised, so checkers made earlier in a test stay valid.
        if (h > gMaxTextureHandle) gMaxTextureHandle = h;
        return h;
    }
    static void Light(int i, float x, float y, float z) {
        // The direction is scaled to unit length, so x, y and z must not all be zero.
        float l = std::sqrt(x * x + y * y + z * z);
        gRenderScene.lights[i].direction[0] = x / l;
        gRenderScene.lights[i].direction[1] = y / l;
        gRenderScene.lights[i].direction[2] = z / l;
        // The count grows to cover slot i and never shrinks. Fill the slots from 0 upward, as any
        // skipped one below i is counted too.
        if (gRenderScene.lightCount <= uint32_t(i)) gRenderScene.lightCount = uint32_t(i) + 1;
    }
    // The camera at eye looking at the origin, y up.
    static Matrix View(float ex, float ey, float ez) {
        return MakeViewMatrix(ex, ey, ez, 0, 0, 0, 0, 1, 0, 0.0f);
    }
    static Matrix At(float x, float y, float z) { return MakeTranslationMatrix(x, y, z); }
    // Model matrix, then the view; normals turn by the model's rotation alone (world-space
    // lights), here none.
    static void Draw(TestMesh* m, const Matrix& model, const Matrix& view, int16_t alpha = 255) {
        Matrix vm;
        MultiplyMatrix(&model, &view, &vm);
        DrawMesh(&m->mesh, vm, MakeIdentityMatrix(), alpha);
    }
    static std::vector<uint32_t> Screen() {
        // Assumes a 16-bit buffer of 640 x 480 with no padding between rows, as do Pixel() and
        // Depth().
        std::vector<uint32_t> out(640 * 480);
        for (int i = 0; i < 640 * 480; i++)
            out[i] = DDPixelToRGB(gBackBuffer->format,
                                  uint16_t(gBackBuffer->pixels[2 * i] | gBackBuffer->pixels[2 * i + 1] << 8));
        return out;
    }
    // Gives the raw 16-bit value, so tests can compare it directly with the colours passed to
    // Checker(). Coordinates are not checked and must lie on the screen.
    static uint16_t Pixel(int x, int y) {
        int i = y * 640 + x;
        return uint16_t(gBackBuffer->pixels[2 * i] | gBackBuffer->pixels[2 * i + 1] << 8);
    }
    static uint16_t Depth(int x, int y) {
        int i = y * 640 + x;
        return uint16_t(gZBuffer->pixels[2 * i] | gZBuffer->pixels[2 * i + 1] << 8);
    }
};
