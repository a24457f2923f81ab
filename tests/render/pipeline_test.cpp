// The mesh pipeline: the box cull, the clippers, lighting and fog, texture runs, the buffer
// limits, and pictures of meshes drawn through the whole of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/clip.h"
#include "render/pipeline_fixture.h"
#include "support/log_capture.h"

namespace {

// The 8 corners of the box (x0, y0, z0)-(x1, y1, z1).
void Box(Vec3 out[8], float x0, float y0, float z0, float x1, float y1, float z1) {
    const Vec3 c[8] = {{x0, y1, z1}, {x1, y1, z1}, {x0, y1, z0}, {x1, y1, z0},
                       {x0, y0, z1}, {x1, y0, z1}, {x0, y0, z0}, {x1, y0, z0}};
    memcpy(out, c, sizeof c);
}

TEST(Cull, BoundingBoxResults) {
    gFocalLength = -660.0f;
    gFarZ = 3000.0f;
    gClipLeft = 0, gClipRight = 640, gClipTop = 0, gClipBottom = 480;
    // View space straight: x left, y up; depth gets the bias of 10.
    Matrix id = MakeIdentityMatrix();
    struct Case {
        const char* what;
        float b[6];
        uint8_t want;
    } cases[] = {
        {"in front, on screen", {-10, -10, 90, 10, 10, 110}, kCullIn},
        {"beyond the far plane", {-10, -10, 3100, 10, 10, 3200}, kCullOut},
        {"wholly left of the screen", {400, -10, 90, 500, 10, 110}, kCullOut},
        {"wholly above the screen", {-10, 400, 90, 10, 500, 110}, kCullOut},
        {"wholly behind the eye", {-10, -10, -200, 10, 10, -100}, kCullOut},
        {"straddles only the near plane", {-1, -1, 10, 1, 1, 100}, kCullClip},
        {"straddles the far plane", {-10, -10, 2900, 10, 10, 3100}, kCullClip},
        {"crosses the right edge", {-100, -10, 90, -40, 10, 110}, kCullClip},
        {"touches the left edge only", {0, -10, 90, 48.4848f, 10, 110}, kCullIn},
        // Behind the eye the depth's absolute value projects it in front: still in view x, y.
        {"around the eye", {-5, -5, -50, 5, 5, 50}, kCullClip},
    };
    for (const Case& c : cases) {
        Vec3 box[8];
        Box(box, c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]);
        EXPECT_EQ(CullBoundingBox(box, &id), c.want) << c.what;
    }
}

struct ClipTest : testing::Test {
    void SetUp() override {
        gFocalLength = -660.0f;
        gNearZ = 30.0f, gFarZ = 3000.0f;
        gFogStartZ = 0.0f, gFogEndZ = 3000.0f;
        gClipLeft = 0, gClipRight = 640, gClipTop = 0, gClipBottom = 480;
        ResetOutput();
    }
    static ClipCorner C(float x, float y, float z, float u, float v, uint32_t colour = 0xFFFFFFFF) {
        return {x, y, z, u, v, colour, 0xFF000000};
    }
};

TEST_F(ClipTest, VertexCounts) {
    struct Case {
        const char* what;
        ClipCorner c[3];
        int verts;
    } cases[] = {
        {"wholly inside", {C(0, 0, 100, 0, 0), C(-10, 0, 100, 1, 0), C(0, -10, 100, 0, 1)}, 3},
        {"one corner behind the eye", {C(0, 0, 100, 0, 0), C(-10, 0, 100, 1, 0), C(-5, 10, -50, 0, 1)}, 4},
        {"two corners behind the eye", {C(0, 0, 100, 0, 0), C(-10, 0, -20, 1, 0), C(0, -10, -50, 0, 1)}, 3},
        {"wholly outside the right edge", {C(-400, 0, 100, 0, 0), C(-500, 0, 100, 1, 0), C(-400, -10, 100, 0, 1)}, 0},
        {"a corner past the right edge", {C(0, 0, 100, 0, 0), C(-60, 0, 100, 1, 0), C(0, -10, 100, 0, 1)}, 4},
        // sx = 320 + 660 x / 100 is exactly 640 at x = -48.484848.
        {"a corner exactly on the right edge",
         {C(0, 0, 100, 0, 0), C(-320.0f * 100 / 660, 0, 100, 1, 0), C(0, -10, 100, 0, 1)},
         3},
        {"across the bottom right corner", {C(0, 0, 100, 0, 0), C(-60, -30, 100, 1, 0), C(0, -60, 100, 0, 1)}, 5},
        {"a NaN corner", {C(0, 0, 100, 0, 0), C(NAN, 0, 100, 1, 0), C(0, -10, 100, 0, 1)}, 0},
        {"a NaN depth past the right edge", {C(0, 0, 100, 0, 0), C(-60, 0, NAN, 1, 0), C(0, -10, 100, 0, 1)}, 0},
        {"an infinite corner", {C(0, 0, 100, 0, 0), C(-INFINITY, 0, 100, 1, 0), C(0, -10, 100, 0, 1)}, 0},
        {"a NaN texture coordinate", {C(0, 0, 100, NAN, 0), C(-60, 0, 100, 1, 0), C(0, -10, 100, 0, 1)}, 0},
    };
    for (const Case& c : cases) {
        ResetOutput();
        EXPECT_EQ(ClipTriangle(c.c, kClipFogged, 7), c.verts) << c.what;
        EXPECT_EQ(gOutVertCount, uint32_t(c.verts)) << c.what;
        uint32_t tris = c.verts >= 3 ? uint32_t(c.verts - 2) : 0;
        EXPECT_EQ(gOutTriCount, tris) << c.what;
        EXPECT_EQ(gOutIndexCount, 3 * tris) << c.what;
        for (uint32_t i = 0; i < gOutVertCount; i++) {
            const D3DTLVERTEX& v = gOutVerts[i];
            EXPECT_TRUE(v.sx >= 0 && v.sx <= 640 && v.sy >= 0 && v.sy <= 480) << c.what << " vertex " << i;
        }
    }
}

TEST_F(ClipTest, NearCutLiesAtDepthThirtyInterpolatedInReciprocalDepth) {
    ClipCorner c[3] = {C(0, 0, 100, 0, 0, 0xFF0000FF), C(-10, 0, 100, 1, 0), C(-10, 0, -50, 0, 1, 0xFFFF0000)};
    ASSERT_EQ(ClipTriangle(c, kClipFogged, 1), 4);
    // Walk: A, B, cut of B-C, cut of C-A.
    const D3DTLVERTEX& bc = gOutVerts[2];
    const D3DTLVERTEX& ca = gOutVerts[3];
    EXPECT_FLOAT_EQ(bc.sz, 1.0f);  // rhw x 30 at depth 30
    EXPECT_FLOAT_EQ(bc.rhw, 1.0f / 30);
    // Along B-C at depth 30 the point is x = -10: the screen position follows 1/depth there.
    EXPECT_NEAR(bc.sx, 320 + 660.0f * 10 / 30, 0.01f);
    EXPECT_NEAR(bc.sy, 240.0f, 0.01f);
    // C-A: t = (30 - 100) / (-50 - 100) along A toward C in depth, the texture's v likewise.
    float t = 70.0f / 150.0f;
    EXPECT_NEAR(ca.tv, t, 1e-6f);
    EXPECT_NEAR(ca.sx, 320 + 660.0f * (10 * t) / 30, 0.01f);
    // Colour bytes go linearly in depth: blue from 255 down, red up.
    EXPECT_EQ(ca.color & 0xFF, uint32_t(255 - 255 * t));
    EXPECT_EQ((ca.color >> 16) & 0xFF, uint32_t(255 * t));
    // The fog byte is recomputed for the new vertex.
    EXPECT_EQ(ca.specular, FogByte(30.0f) << 24);
}

TEST_F(ClipTest, EdgeCutTakesTextureFromViewDepth) {
    // From (0, 0, 50) to (-100, 0, 150): the right edge is crossed where 660 x / z = 320.
    ClipCorner c[3] = {C(0, 0, 50, 0, 0), C(-100, 0, 150, 1, 0), C(0, -10, 50, 0, 1)};
    ASSERT_EQ(ClipTriangle(c, kClipSmooth, 1), 4);
    const D3DTLVERTEX& r = gOutVerts[1];
    EXPECT_EQ(r.sx, 640.0f);
    // x = -100 s, z = 50 + 100 s with 660 (100 s) / (50 + 100 s) = 320: s = 16000 / 34000.
    double s = 16000.0 / 34000.0;
    EXPECT_NEAR(r.tu, s, 1e-5);
    EXPECT_NEAR(r.rhw, 1.0 / (50 + 100 * s), 1e-7);
    EXPECT_NEAR(r.sz, 30.0 / (50 + 100 * s), 1e-6);
    // Linear along the screen edge would have given the screen parameter instead.
    double screenT = (640.0 - 320.0) / (320.0 + 660.0 * 100 / 150 - 320.0);
    EXPECT_GT(std::fabs(screenT - s), 0.1);
}

TEST_F(ClipTest, SoftwareClipperDropsBackFacesAfterCutting) {
    // The same crossing triangle both ways round; only the counter-clockwise one on screen stays.
    ClipCorner ccw[3] = {C(0, 0, 50, 0, 0), C(-100, 0, 150, 1, 0), C(0, -10, 50, 0, 1)};
    ClipCorner cw[3] = {ccw[0], ccw[2], ccw[1]};
    int kept = ClipTriangle(ccw, kClipSoftware, 1) + ClipTriangle(cw, kClipSoftware, 1);
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(gOutTriCount, 2u);
}

TEST(Lighting, NoLightsAndFlatFogNeverDivideByZero) {
    gRenderScene = {};
    gRenderScene.scene.ambient[0] = 40, gRenderScene.scene.ambient[1] = 80, gRenderScene.scene.ambient[2] = 120;
    const float n[3] = {0, 1, 0};
    uint32_t colour = 0, specular = 1;
    LightNormal(n, 200, true, &colour, &specular);
    EXPECT_EQ(colour, 0xC8285078u);  // the ambient alone
    EXPECT_EQ(specular, 0u);
    // Fog start and end at one depth: nearer clear, at and beyond it all fog.
    gFogStartZ = gFogEndZ = 500.0f;
    EXPECT_EQ(FogByte(100.0f), 255u);
    EXPECT_EQ(FogByte(500.0f), 0u);
    // Fog beginning past its end never gives a byte out of range.
    gFogStartZ = 800.0f, gFogEndZ = 400.0f;
    EXPECT_LE(FogByte(100.0f), 255u);
    gFogStartZ = 0.0f, gFogEndZ = 1000.0f;
    EXPECT_EQ(FogByte(500.0f), 127u);
    EXPECT_EQ(FogByte(2000.0f), 0u);
    // A level without a fog divisor starts the fog at the eye.
    gRenderScene.scene.drawDistance = 1000.0f;
    gRenderScene.scene.fogStart = 3.0f, gRenderScene.scene.fogStartDiv = 0.0f;
    SetDepthRange();
    EXPECT_EQ(gFogStartZ, 0.0f);
    gRenderScene.scene.fogStartDiv = 4.0f;
    SetDepthRange();
    EXPECT_EQ(gFogStartZ, 375.0f);
    EXPECT_EQ(gFarZ, 1000.0f);
    gRenderScene = {};
}

TEST(Lighting, OneLightAlongTheNormalIsWhiteWithFullSpecular) {
    gRenderScene = {};
    gRenderScene.lightCount = 1;
    gRenderScene.lights[0].direction[1] = 1.0f;
    const float n[3] = {0, 1, 0};
    uint32_t colour, specular;
    LightNormal(n, 255, true, &colour, &specular);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(specular, 0x00FFFFFFu);
    // Flat: the same diffuse, no specular; a light from behind adds nothing.
    LightNormal(n, 255, false, &colour, &specular);
    EXPECT_EQ(specular, 0u);
    gRenderScene.lights[0].direction[1] = -1.0f;
    LightNormal(n, 255, true, &colour, &specular);
    EXPECT_EQ(colour, 0xFF000000u);
    // Seven lights, each half along: the diffuse is their mean; the specular sum runs past 1
    // and keeps only its low byte.
    gRenderScene.lightCount = 7;
    for (int i = 0; i < 7; i++) gRenderScene.lights[i].direction[0] = 0, gRenderScene.lights[i].direction[1] = 1;
    LightNormal(n, 255, true, &colour, &specular);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(specular & 0xFF, specular >> 16 & 0xFF);
    gRenderScene = {};
}

TEST(Lighting, UnlitCornerColoursAreClampedBytes) {
    const float c[3] = {1.0f, 0.5f, 0.0f};
    EXPECT_EQ(UnlitColour(c, 0x80), 0x80007FFFu);
    const float wild[3] = {-3.0f, 7.0f, NAN};
    EXPECT_EQ(UnlitColour(wild, 255), 0xFF00FF00u);
}

}  // namespace

// ---- whole meshes on the display ----

TEST_F(PipelineTest, EmptyMeshesDrawNothingAndDoNotCount) {
    TestMesh m;
    MakeSphere(&m, 20, 4, 6, 0);
    Matrix view = View(0, 0, -200);
    m.mesh.vertCount = 2;
    Draw(&m, At(0, 0, 0), view);
    m.mesh.vertCount = int16_t(m.positions.size());
    m.mesh.triCount = 0;
    Draw(&m, At(0, 0, 0), view);
    EXPECT_EQ(gObjectsDrawn, 0u);
    EXPECT_EQ(gMeshDrawCalls, 2u);
    EXPECT_EQ(gTriangleCount, 0u);
    // Culled: beyond the far plane; no vertex is touched, nothing counted.
    m.mesh.triCount = int16_t(m.corners.size() / 3);
    memset(gViewVerts, 0, sizeof gViewVerts);
    Draw(&m, At(0, 0, 5000), view);
    EXPECT_EQ(gObjectsDrawn, 0u);
    EXPECT_EQ(gViewVerts[0].z, 0.0f);
    Draw(&m, At(0, 0, 0), view);
    EXPECT_EQ(gObjectsDrawn, 1u);
    EXPECT_GT(gTriangleCount, 0u);
}

TEST_F(PipelineTest, TranslucentMeshesLeaveTheDepthAlone) {
    TestMesh m;
    MakeSphere(&m, 40, 6, 8, 0);
    Matrix view = View(0, 0, -200);
    Draw(&m, At(0, 0, 0), view, 254);
    EXPECT_EQ(Depth(320, 240), 0);
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_ZWRITEENABLE], 1u) << "restored afterwards";
    Draw(&m, At(0, 0, 0), view, 255);
    EXPECT_NE(Depth(320, 240), 0);
}

TEST_F(PipelineTest, TriangleRunsFollowTheTextures) {
    // Four triangles textured A, A, B, A make three runs; handles above the highest issued are
    // logged once per run and drawn with the device's texture.
    TestMesh m;
    MakeSphere(&m, 40, 1, 2, 0);
    ASSERT_EQ(m.textures.size(), 4u);
    m.textures = {0x32, 0x32, 0x3C, 0x32};
    m.Bind();
    LogCapture log;
    Draw(&m, At(0, 0, 0), View(0, 0, -200));
    std::string t = log.Text();
    EXPECT_NE(t.find("Invalid texture handle 32l"), std::string::npos);
    size_t first = t.find("Invalid texture handle");
    size_t n = 0;
    for (size_t p = first; p != std::string::npos; p = t.find("Invalid texture handle", p + 1)) n++;
    EXPECT_EQ(n, 3u);
    // An override draws one run.
    log.Clear();
    gTextureOverride = 0x40;
    Draw(&m, At(0, 0, 0), View(0, 0, -200));
    EXPECT_TRUE(log.Contains("texture handle 64"));
    EXPECT_FALSE(log.Contains("Invalid"));
    // The ball's mesh takes the ball's texture over any other.
    log.Clear();
    gTextureOverride = 0;
    gRenderScene.scene.ballMesh = &m.mesh;
    gRenderScene.scene.ballTexture = 0x50;
    Draw(&m, At(0, 0, 0), View(0, 0, -200));
    EXPECT_TRUE(log.Contains("texture handle 80"));
    EXPECT_FALSE(log.Contains("Invalid"));
}

TEST_F(PipelineTest, LargeMeshesAreSubmittedInPiecesOrRefused) {
    // 2000 small triangles, all on screen: 6000 corners go through the 3000-vertex buffer in
    // pieces and every triangle is drawn.
    TestMesh m;
    for (int i = 0; i < 2000; i++) {
        float x = float(i % 50) * 2 - 50, y = float(i / 50) * 2 - 40;
        uint16_t b = uint16_t(m.positions.size());
        m.positions.insert(m.positions.end(), {{x, y, 0}, {x, y + 1, 0}, {x + 1, y, 0}});
        m.corners.insert(m.corners.end(), {b, uint16_t(b + 1), uint16_t(b + 2)});
        m.textures.push_back(0);
        for (int k = 0; k < 6; k++) m.uvs.push_back(0);
        for (int k = 0; k < 3; k++) m.shade.insert(m.shade.end(), {0, 0, -1});
    }
    // 6000 vertices is past the view buffer: that mesh is refused, logged once.
    m.FaceNormals();
    m.Bind();
    LogCapture log;
    Draw(&m, At(0, 0, 0), View(0, 0, -300));
    Draw(&m, At(0, 0, 0), View(0, 0, -300));
    EXPECT_EQ(gTriangleCount, 0u);
    std::string text = log.Text();
    EXPECT_NE(text.find("too large to draw"), std::string::npos);
    EXPECT_EQ(text.find("too large to draw"), text.rfind("too large to draw"));
    // Shared corners: 2000 triangles over 1050 vertices fit, but not their 6000 corners.
    TestMesh g;
    for (int y = 0; y <= 20; y++)
        for (int x = 0; x <= 50; x++) {
            g.positions.push_back({float(x) * 2 - 50, float(y) * 2 - 20, 0});
            g.shade.insert(g.shade.end(), {0, 0, -1});
        }
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 50; x++) {
            uint16_t a = uint16_t(y * 51 + x), b = uint16_t(a + 1), c = uint16_t(a + 51), d = uint16_t(a + 52);
            g.corners.insert(g.corners.end(), {a, c, b, b, c, d});
            g.textures.insert(g.textures.end(), {0, 0});
            for (int k = 0; k < 12; k++) g.uvs.push_back(0);
        }
    g.FaceNormals();
    g.Bind();
    ASSERT_EQ(g.mesh.triCount, 2000);
    for (float near : {-300.0f, -40.0f}) {  // wholly visible, then clipped
        gTriangleCount = 0;
        Draw(&g, At(0, 0, 0), View(0, 0, near));
        EXPECT_GE(gTriangleCount, near < -100 ? 2000u : 1u) << near;
        EXPECT_LE(gOutVertCount, uint32_t(kPipeVerts));
    }
}

TEST_F(PipelineTest, SoftwareModesDropBackFacesBeforeRasterising) {
    ReleaseDisplay();
    gRenderMode = 1;
    ASSERT_EQ(InitDisplay(2), nullptr);
    TestMesh m;
    // One triangle facing the camera (counter-clockwise on screen) and its reverse.
    m.positions = {{0, 0, 0}, {-20, 0, 0}, {0, 20, 0}};
    m.corners = {0, 2, 1, 0, 1, 2};
    m.uvs.assign(12, 0);
    m.textures = {1, 1};
    m.shade.assign(9, 0);
    m.FaceNormals();
    m.Bind();
    Draw(&m, At(0, 0, 0), View(0, 0, -100));
    EXPECT_EQ(gTriangleCount, 1u);
    // Its kept corners sit on whole pixels.
    for (uint32_t i = 0; i < gOutVertCount; i++) EXPECT_EQ(gOutVerts[i].sx, std::trunc(gOutVerts[i].sx));
}

// ---- pictures ----

namespace {
constexpr uint16_t kRed = 0xF800 | 0x0200, kCream = 0xFFB6;
}

TEST_F(PipelineTest, LitTexturedSmoothSphere) {
    uint32_t tex = Checker(kRed, kCream);
    TestMesh m;
    MakeSphere(&m, 60, 10, 16, tex);
    gRenderScene.scene.ambient[0] = gRenderScene.scene.ambient[1] = gRenderScene.scene.ambient[2] = 40;
    Light(0, -0.5f, 0.7f, -1.0f);  // from the upper right, toward the camera
    Draw(&m, At(0, 0, 0), View(40, 60, -250));
    ExpectGolden("mesh_lit_sphere", 640, 480, Screen());
    // Upright and not mirrored: the lit side faces up and to the screen's right.
    EXPECT_GT(DDPixelToRGB(gBackBuffer->format, Pixel(360, 200)) & 0xFF00FF,
              DDPixelToRGB(gBackBuffer->format, Pixel(280, 280)) & 0xFF00FF);
}

TEST_F(PipelineTest, SphereAcrossTheNearPlaneAndTheScreenEdges) {
    uint32_t tex = Checker(kRed, kCream);
    TestMesh m;
    MakeSphere(&m, 60, 10, 16, tex);
    gRenderScene.scene.ambient[0] = gRenderScene.scene.ambient[1] = gRenderScene.scene.ambient[2] = 60;
    Light(0, 0.3f, 0.8f, -0.6f);
    Matrix view = View(0, 0, -250);
    Draw(&m, At(140, 0, 0), view);     // across the left edge (view x grows to the left)
    Draw(&m, At(-130, 110, 0), view);  // across the top and right
    Draw(&m, At(0, -40, -175), view);  // through the near plane, in front of the eye
    ExpectGolden("mesh_clipped_spheres", 640, 480, Screen());
}

TEST_F(PipelineTest, SevenLightsAgainstOne) {
    uint32_t tex = Checker(0xFFFF, 0xC618);
    TestMesh a, b;
    MakeSphere(&a, 50, 10, 16, tex);
    MakeSphere(&b, 50, 10, 16, tex);
    Matrix view = View(0, 0, -300);
    gSmoothShading = 1;
    Light(0, 0, 0, -1);
    Draw(&a, At(70, 0, 0), view);
    const float dirs[7][3] = {{0, 0, -1}, {1, 0, -1}, {-1, 0, -1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, -1, 0}};
    for (int i = 0; i < 7; i++) Light(i, dirs[i][0], dirs[i][1], dirs[i][2]);
    ASSERT_EQ(gRenderScene.lightCount, 7u);
    Draw(&b, At(-70, 0, 0), view);
    ExpectGolden("mesh_seven_lights", 640, 480, Screen());
}

TEST_F(PipelineTest, FlatShadedFoggedAndUnlit) {
    uint32_t tex = Checker(0xFFFF, 0x8410);
    TestMesh flat, unlit;
    MakeSphere(&flat, 50, 8, 12, tex);
    MakeSphere(&unlit, 50, 8, 12, 0);
    for (size_t k = 0; k < unlit.corners.size(); k++) {
        const Vec3& p = unlit.positions[unlit.corners[k]];
        unlit.shade.resize(unlit.corners.size() * 3);
        unlit.shade[3 * k] = 0.5f + p.x / 100, unlit.shade[3 * k + 1] = 0.5f + p.y / 100, unlit.shade[3 * k + 2] = 0.8f;
    }
    unlit.Bind();
    gRenderScene.scene.ambient[0] = 30, gRenderScene.scene.ambient[1] = 30, gRenderScene.scene.ambient[2] = 60;
    gRenderScene.scene.fogEnable = 1;
    gRenderScene.scene.fogColour = 0x6080A0;
    gRenderScene.scene.drawDistance = 600;
    gRenderScene.scene.fogStart = 1, gRenderScene.scene.fogStartDiv = 2;
    Light(0, -1, 1, -1);
    Matrix view = View(0, 50, -300);
    gSmoothShading = 0;
    Draw(&flat, At(80, 0, 0), view);
    Draw(&flat, At(-60, 0, 250), view);
    gMeshLighting = 0;
    Draw(&unlit, At(-80, 0, 0), view);
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_FOGENABLE], 0u);
    ExpectGolden("mesh_flat_fog_unlit", 640, 480, Screen());
}

// ---- quads ----

#include "render/quads.h"

namespace {
// A floor square of half size h at height y, corners counter-clockwise seen from above.
void Floor(QuadVertex q[4], float h, float y, float uv = 1.0f) {
    const float c[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
    const float t[4][2] = {{0, 0}, {0, uv}, {uv, uv}, {uv, 0}};
    for (int i = 0; i < 4; i++) q[i] = {c[i][0], y, c[i][1], t[i][0], t[i][1], {}};
}
}  // namespace

TEST(Quads, ProjectPointAddsTheDepthBias) {
    const float p[3] = {0, 0, 0};
    float out[3];
    ProjectPoint(p, out, MakeIdentityMatrix());
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 10.0f);
}

TEST_F(PipelineTest, DecalsShowOnTheFloorAndShadowsAtItsDepthDoNot) {
    uint32_t floorTex = Checker(0x8410, 0x4208), decalTex = Checker(0xFFE0, 0x07FF);
    TextureRecord shadow{};
    shadow.palette = Checker(0xFFFF, 0xFFFF);
    gShadowTexture = &shadow;
    // The floor as a mesh of two triangles, seen from above and in front.
    TestMesh floor;
    floor.positions = {{-100, 0, -100}, {-100, 0, 100}, {100, 0, 100}, {100, 0, -100}};
    floor.corners = {0, 1, 2, 2, 3, 0};
    floor.uvs = {0, 0, 0, 4096, 4096, 4096, 4096, 4096, 4096, 0, 0, 0};
    floor.shade = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    floor.textures = {floorTex, floorTex};
    floor.FaceNormals();
    floor.Bind();
    gRenderScene.scene.ambient[0] = gRenderScene.scene.ambient[1] = gRenderScene.scene.ambient[2] = 255;
    Matrix view = View(0, 150, -200);
    Draw(&floor, At(0, 0, 0), view);
    QuadVertex q[4], viewScratch[4];
    D3DTLVERTEX screen[4];
    Floor(q, 30, 0);
    Matrix left = MakeTranslationMatrix(40, 0, 0), right = MakeTranslationMatrix(-40, 0, 0), vm;
    MultiplyMatrix(&left, &view, &vm);
    DrawQuad3D(q, viewScratch, screen, vm, 255, 255, 255, 255, decalTex);
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_ZWRITEENABLE], 1u);
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_FOGENABLE], 0u);
    // Screen position of a floor point.
    auto at = [&](float x) {
        const float p[3] = {x, 0, 0};
        float v[3];
        ProjectPoint(p, v, view);
        return std::pair<int, int>(int(320 - 660 * v[0] / v[2]), int(240 - 660 * v[1] / v[2]));
    };
    auto [lx, ly] = at(40);
    auto [rx, ry] = at(-40);
    MultiplyMatrix(&right, &view, &vm);
    uint16_t before = Pixel(rx, ry);
    DrawShadowQuad(q, viewScratch, screen, 255, vm);
    // The decal shows; the shadow at the floor's own depth leaves it untouched.
    std::vector<uint32_t> shot = Screen();
    ExpectGolden("quads_decal_and_shadow", 640, 480, shot);
    uint16_t decal = Pixel(lx, ly);
    EXPECT_TRUE(decal == 0xFFE0 || decal == 0x07FF) << std::hex << decal;
    EXPECT_EQ(Pixel(rx, ry), before);
    gShadowTexture = nullptr;
}

TEST_F(PipelineTest, QuadAcrossTheLeftEdgeKeepsItsMapping) {
    uint32_t tex = Checker(0xF800, 0xFFFF);
    QuadVertex q[4], viewScratch[4];
    D3DTLVERTEX screen[4];
    Floor(q, 80, 0, 4.0f);
    Matrix view = View(0, 120, -150), model = MakeTranslationMatrix(120, 0, 40), vm;
    MultiplyMatrix(&model, &view, &vm);
    gRenderScene.scene.fogEnable = 1;
    gRenderScene.scene.fogColour = 0x204060;
    DrawQuad3D(q, viewScratch, screen, vm, 255, 255, 255, 255, tex);
    EXPECT_GT(gTriangleCount, 2u) << "cut into fans";
    EXPECT_LE(gOutVertCount, 18u) << "at most 9 vertices for each of the two triangles";
    ExpectGolden("quads_left_edge", 640, 480, Screen());
    // Wholly off screen: nothing.
    gTriangleCount = 0;
    model = MakeTranslationMatrix(2000, 0, 0);
    MultiplyMatrix(&model, &view, &vm);
    DrawQuad3D(q, viewScratch, screen, vm, 255, 255, 255, 255, tex);
    EXPECT_EQ(gTriangleCount, 0u);
}

TEST_F(PipelineTest, SoftwareQuadsStippleOnlyWhenTranslucent) {
    ReleaseDisplay();
    gRenderMode = 1;
    ASSERT_EQ(InitDisplay(2), nullptr);
    QuadVertex q[4], viewScratch[4];
    D3DTLVERTEX screen[4];
    Floor(q, 30, 0);
    Matrix view = View(0, 100, -150);
    struct Case {
        bool shadow;
        uint8_t alpha;
        uint8_t flags;
    } cases[] = {{false, 255, 1}, {false, 200, 3}, {true, 255, 3}};
    for (const Case& c : cases) {
        gSwRasterFlags = 0;
        if (c.shadow)
            DrawShadowQuad(q, viewScratch, screen, c.alpha, view);
        else
            DrawQuad3D(q, viewScratch, screen, view, 255, 255, 255, c.alpha, 1);
        EXPECT_EQ(gSwRasterFlags, c.flags) << c.shadow << " " << int(c.alpha);
    }
}
