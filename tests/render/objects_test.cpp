// Object drawing: node trees in their passes, alphas, scale keys, sprites and spheres written
// back through the hand-over, display-list nodes, and the water texture animations.
#include <gtest/gtest.h>

#include <cstring>

#include "core/snapshot.h"
#include "loop/publish.h"
#include "frontend/states.h"
#include "render/objects.h"
#include "render/pipeline_fixture.h"
#include "render/sprites.h"
#include "support/log_capture.h"
#include "core/components.h"

namespace {

// A model of one or more nodes over test meshes.
struct TestModel {
    ObjectModel model{};
    ModelNode nodes[4]{};
    Keyframe pos[4]{}, scale[4]{};
    ModelSprite sprites[2]{};
    ObjectModel* Root(uint16_t flags, uint8_t alpha = 255) {
        model.root = &nodes[0];
        nodes[0].drawFlags = flags;
        nodes[0].alpha = alpha;
        return &model;
    }
    void Node(int i, Mesh* mesh, float x, float y, float z, uint16_t flags = kNodeSmooth) {
        ModelNode& n = nodes[i];
        n.mesh = mesh;
        n.drawFlags = flags;
        n.alpha = 255;
        pos[i] = {x, y, z, 0, 0};
        n.posKeys = &pos[i];
        n.posKeyCount = 1;
    }
};

struct ObjectsTest : PipelineTest {
    void SetUp() override {
        PipelineTest::SetUp();
        ResetSnapshots();
        gAlphaTextures = 1;
        gGameState = 4;
        RenderSnapshot& R = gRenderSnapshot;
        R.screenDepth = -660.0f;
        R.gameState = 4;
        R.scene.drawDistance = 3000.0f;
        R.scene.fogStartDiv = 1.0f;
        R.scene.ambient[0] = R.scene.ambient[1] = R.scene.ambient[2] = 50;
        R.lightCount = 1;
        R.lights[0].direction[0] = -0.4f, R.lights[0].direction[1] = 0.6f, R.lights[0].direction[2] = -0.7f;
        Camera(0, 40, -300);
    }
    void TearDown() override {
        ResetSnapshots();
        PipelineTest::TearDown();
    }
    static void Camera(float x, float y, float z) {
        gRenderSnapshot.camera.position = {x, y, z};
        gRenderSnapshot.lookAt = {0, 0, 0};
    }
    static ActorRenderRecord* Add(ObjectModel* model, float x, float y, float z, uint16_t alpha = 100) {
        ActorRenderRecord& r = gRenderSnapshot.actors[gRenderSnapshot.actorCount++];
        r = {};
        r.model = model;
        r.alpha = alpha;
        r.position[0] = x, r.position[1] = y, r.position[2] = z;
        r.rotation[3] = 1;
        r.scale[0] = r.scale[1] = r.scale[2] = 1;
        return &r;
    }
};

TEST_F(ObjectsTest, ThreePasses) {
    uint32_t tex = Checker(0x07E0, 0xFFFF), tex2 = Checker(0xF800, 0xFFE0), tex3 = Checker(0x001F, 0xFFFF);
    TestMesh a, b, c;
    MakeSphere(&a, 60, 10, 16, tex);
    MakeSphere(&b, 50, 10, 16, tex2);
    MakeSphere(&c, 40, 10, 16, tex3);
    TestModel opaque, clear, over;
    opaque.Node(0, &a.mesh, 0, 0, 0);
    clear.Node(0, &b.mesh, 0, 0, 0, kNodeSmooth | kNodeTransparent);
    clear.nodes[0].alpha = 140;
    over.Node(0, &c.mesh, 0, 0, 0, kNodeSmooth | kNodeOverlay | kNodeTransparent);
    over.nodes[0].alpha = 60;  // the overlay pass draws whole
    // Nearest first, as the draw list keeps them: the translucent one in front still shows
    // the opaque one through it, since it is drawn after it.
    Add(clear.Root(kNodeSmooth | kNodeTransparent, 140), 40, 0, -90);
    Add(over.Root(kNodeSmooth | kNodeOverlay | kNodeTransparent, 60), -90, 30, -40);
    Add(opaque.Root(kNodeSmooth), 0, 0, 0);
    DrawObjects();
    EXPECT_EQ(gObjectsDrawn, 3u);
    EXPECT_EQ(gMatrixStackA.top, 0);
    EXPECT_EQ(gMatrixStackB.top, 0);
    EXPECT_EQ(gD3DDevice->states[D3DRENDERSTATE_ALPHAFUNC], D3DCMP_ALWAYS);
    ExpectGolden("objects_three_passes", 640, 480, Screen());
    // Out of the game states 4 and 5 the overlay pass is not drawn, child nodes and all.
    Clear();
    gObjectsDrawn = 0;
    gRenderSnapshot.gameState = 3;
    over.Node(1, &a.mesh, 0, 80, 0);
    over.nodes[0].child = &over.nodes[1];
    DrawObjects();
    EXPECT_EQ(gObjectsDrawn, 2u);
}

TEST_F(ObjectsTest, NodeAlphaFollowsTheRecordOnlyOnTransparentNodes) {
    TestMesh m;
    MakeSphere(&m, 40, 6, 8, 0);
    TestModel model;
    model.Node(0, &m.mesh, 0, 0, 0, kNodeSmooth | kNodeTransparent);
    struct Case {
        uint8_t alphaTextures;
        uint16_t flags;
        uint16_t recordAlpha;
        uint8_t nodeAlpha;
        uint32_t want;
    } cases[] = {
        {1, kNodeSmooth | kNodeTransparent, 50, 200, 100},
        {1, kNodeSmooth | kNodeTransparent, 100, 255, 255},
        {1, kNodeSmooth, 50, 200, 255},
        {0, kNodeSmooth | kNodeTransparent, 50, 200, 255},
        {1, kNodeSmooth | kNodeTransparent, 200, 200, 255},  // capped
    };
    for (const Case& c : cases) {
        gAlphaTextures = c.alphaTextures;
        gRenderSnapshot.actorCount = 0;
        Add(model.Root(c.flags, c.nodeAlpha), 0, 0, 0, c.recordAlpha);
        gOutVerts[0].color = 0;
        DrawObjects();
        EXPECT_EQ(gOutVerts[0].color >> 24, c.want) << c.recordAlpha << " " << int(c.nodeAlpha);
    }
    // Alpha 0: nothing drawn at all.
    gObjectsDrawn = 0;
    gRenderSnapshot.actors[0].alpha = 0;
    DrawObjects();
    EXPECT_EQ(gObjectsDrawn, 0u);
    gAlphaTextures = 1;
}

TEST_F(ObjectsTest, DisplayListNodesAreRefusedWithTheirSubtree) {
    TestMesh m;
    MakeSphere(&m, 20, 4, 6, 0);
    TestModel model;
    model.Node(0, &m.mesh, 0, 0, 0);
    model.Node(1, &m.mesh, 50, 0, 0);  // asks for a display list
    model.Node(2, &m.mesh, 0, 50, 0);  // its child
    model.Node(3, &m.mesh, -50, 0, 0);  // its sibling
    model.nodes[0].child = &model.nodes[1];
    model.nodes[1].displayList = 0x1234;
    model.nodes[1].child = &model.nodes[2];
    model.nodes[1].sibling = &model.nodes[3];
    Add(model.Root(kNodeSmooth), 0, 0, 0);
    LogCapture log;
    DrawObjects();
    EXPECT_TRUE(log.Contains("The PC version does not support drawlists! - Object could not be drawn"));
    EXPECT_EQ(gObjectsDrawn, 2u) << "the root and the sibling";
    EXPECT_EQ(gMatrixStackA.top, 0);
    EXPECT_EQ(gMatrixStackB.top, 0);
}

TEST_F(ObjectsTest, ScaleKeysMoveChildrenButKeepTheirSize) {
    // Spheres and sprites ride the hand-over back to the game records.
    TestMesh m;
    MakeSphere(&m, 10, 4, 6, 0);
    TestModel model;
    model.Node(0, &m.mesh, 0, 0, 0);
    model.Node(1, &m.mesh, 10, 0, 0);
    model.nodes[0].child = &model.nodes[1];
    model.scale[0] = {2, 2, 2, 0, 0};
    model.nodes[0].scaleKeys = &model.scale[0];
    model.nodes[0].scaleKeyCount = 1;
    ColSphere sphere{};
    sphere.centre = {1, 2, 3};
    model.nodes[1].sphere = &sphere;
    Sprite s1{}, s2{};
    model.sprites[0] = {0, nullptr, &s1, 0, 5, 0, 16, 8, 0, 0, 0};
    model.sprites[1] = {0, nullptr, &s2, 0, -5, 0, 32, 32, 0, 0, 0};
    model.nodes[1].sprites = model.sprites;
    model.nodes[1].spriteCount = 2;
    gRenderSnapshot.spriteCount = 2;
    gRenderSnapshot.sprites[0].sprite = &s2;
    gRenderSnapshot.sprites[1].sprite = &s1;
    ActorRenderRecord* r = Add(model.Root(kNodeSmooth), 100, 0, 0);
    r->scale[0] = r->scale[1] = r->scale[2] = 1.5f;
    DrawObjects();
    // The child is twice as far from its parent (times the object scale), sized by the object
    // scale and its own scale key only.
    EXPECT_FLOAT_EQ(gRenderSnapshot.sprites[1].position[0], 100 + 10 * 2 * 1.5f);
    EXPECT_FLOAT_EQ(gRenderSnapshot.sprites[1].position[1], 5 * 1.5f);
    EXPECT_FLOAT_EQ(gRenderSnapshot.sprites[0].position[1], -5 * 1.5f);
    EXPECT_EQ(sphere.centre.x, 1.0f) << "the game record waits for the next tick";
    PostRenderHandover();
    ApplyRenderHandover();
    EXPECT_FLOAT_EQ(sphere.centre.x, 130.0f);
    EXPECT_EQ(sphere.prevCentre.x, 1.0f);
    EXPECT_TRUE(sphere.flags & kSphereWorldPosition);
    EXPECT_EQ(s1.width, 24);
    EXPECT_EQ(s1.height, 12);
    EXPECT_EQ(s2.width, 48);
    EXPECT_EQ(s1.alpha, 255);
    EXPECT_EQ(s1.flags & kSpriteOnTop, 0);
}

TEST_F(ObjectsTest, ARecordsRaisedNodeIsDrawnAboveItsKeys) {
    // The actor's stats copy names one node and its lift; the keys stay as the bank has them.
    TestMesh m;
    MakeSphere(&m, 10, 4, 6, 0);
    TestModel model;
    model.Node(0, &m.mesh, 0, 0, 0);
    model.Node(1, &m.mesh, 0, 10, 0);
    model.Node(2, &m.mesh, 5, 10, 0);
    model.nodes[0].child = &model.nodes[1];
    model.nodes[1].sibling = &model.nodes[2];
    ColSphere raised{}, other{};
    model.nodes[1].sphere = &raised;
    model.nodes[2].sphere = &other;
    const struct {
        float lift, raisedY;
    } cases[] = {{20.0f, 45.0f}, {0.0f, 15.0f}, {-20.0f, -15.0f}};
    for (const auto& c : cases) {
        gRenderSnapshot.actorCount = 0;
        ActorRenderRecord* r = Add(model.Root(kNodeSmooth), 0, 0, 0);
        r->scale[0] = r->scale[1] = r->scale[2] = 1.5f;
        r->stats.liftNode = &model.nodes[1];
        r->stats.liftHeight = c.lift;
        DrawObjects();
        PostRenderHandover();
        ApplyRenderHandover();
        EXPECT_FLOAT_EQ(raised.centre.y, c.raisedY) << c.lift;  // the lift is in the model's units
        EXPECT_FLOAT_EQ(other.centre.y, 15.0f) << c.lift;
        EXPECT_EQ(model.pos[1].y, 10.0f);
    }
}

TEST(ObjectsRange, DrawDistancePlusRadius) {
    gDrawDistance = 100;
    struct Case {
        float radius, distSq;
        bool in;
    } cases[] = {{0, 10000, true}, {0, 10001, false}, {10, 12100, true}, {10, 12101, false}};
    for (const Case& c : cases) {
        Actor a{};
        a.radius = c.radius;
        a.cameraDistSq = c.distSq;
        EXPECT_EQ(ActorInDrawRange(&a), c.in) << c.radius << " " << c.distSq;
    }
    gDrawDistance = 3000;
}

TEST(WaterUVs, ScrollShiftsByTheTriangleSpan) {
    // Two triangles: one lying in x-z, one whose corners share z (no u shift).
    Vec3 pos[6] = {{0, 0, 0}, {100, 0, 0}, {0, 0, 50}, {0, 0, 7}, {40, 0, 7}, {0, 30, 7}};
    uint16_t corners[6] = {0, 1, 2, 3, 4, 5};
    uint16_t uvs[12] = {0, 0, 1024, 0, 0, 512, 100, 100, 300, 100, 100, 200};
    Mesh mesh{};
    mesh.triCount = 2, mesh.vertCount = 6;
    mesh.positions = pos, mesh.corners = corners, mesh.uvs = uvs;
    ModelNode root{};
    root.mesh = &mesh;
    ObjectModel model{};
    model.root = &root;
    Actor a{};
    a.model = &model;
    a.scale = {1, 1, 1};
    ScrollModelUVs(&a, 5.0f, 2.0f);
    // First: spanU 1024, extentZ 50: 1024 x 5 / 50 = 102; spanV 512, extentX 100: 10.
    EXPECT_EQ(uvs[0], 102);
    EXPECT_EQ(uvs[2], 1126);
    EXPECT_EQ(uvs[1], 10);
    // Second: extentZ 0, so no u shift; spanV 100 x 2 / 40 = 5.
    EXPECT_EQ(uvs[6], 100);
    EXPECT_EQ(uvs[7], 105);
    // Passing 32768 pulls all three back by the span.
    uint16_t start[6] = {32700, 0, 33724, 0, 32700, 512};
    memcpy(uvs, start, sizeof start);
    ScrollModelUVs(&a, 5.0f, 0.0f);
    EXPECT_EQ(uvs[0], 32700 + 102 - 1024);
    EXPECT_EQ(uvs[2], 33724 + 102 - 1024);
}

}  // namespace
