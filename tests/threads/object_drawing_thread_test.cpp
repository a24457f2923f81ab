// The world pass on the render thread while the game ticks: node spheres and sprites come back
// through the hand-over and water texture changes wait for the drawing side, so neither thread
// ever touches what the other is using. Built with ThreadSanitizer by ./test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/config.h"
#include "core/view.h"
#include "loop/render_thread.h"
#include "core/drawsync.h"
#include "core/snapshot.h"
#include "render/display.h"
#include "render/objects.h"
#include "render/sprites.h"
#include "support/render_fixture.h"
#include "core/components.h"
#include "core/model.h"

namespace {

std::atomic<uint32_t> gWorldPasses{0};

struct ObjectThread : RenderWorld {
    void SetUp() override {
        RenderWorld::SetUp();
        gRenderMode = 0;
        ASSERT_EQ(InitDisplay(2), nullptr);
        gWorldPasses = 0;
        gWorldPassHook = [] {
            DrawObjects();
            gWorldPasses++;
        };
        gRenderRate = 1000000;
    }
    void TearDown() override {
        ShutdownRenderThread();
        ReleaseDisplay();
        RenderWorld::TearDown();
    }
};

TEST_F(ObjectThread, DrawingWritesBackOnlyThroughTheHandOver) {
    // A flat square of two triangles with a collision sphere and a sprite on its node.
    std::vector<Vec3> pos = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
    std::vector<uint16_t> corners = {0, 1, 2, 2, 3, 0};
    std::vector<uint16_t> uvs = {0, 0, 0, 1024, 1024, 1024, 1024, 1024, 1024, 0, 0, 0};
    std::vector<float> normals(12, 0.0f);
    std::vector<int8_t> faces = {0, 127, 0, 0, 0, 127, 0, 0};
    std::vector<uint32_t> textures = {0, 0};
    Mesh mesh{};
    mesh.triCount = 2, mesh.vertCount = 4;
    mesh.positions = pos.data(), mesh.corners = corners.data(), mesh.uvs = uvs.data();
    mesh.shade = normals.data(), mesh.textures = textures.data();
    mesh.faceNormals = reinterpret_cast<int8_t(*)[4]>(faces.data());
    ColSphere sphere{};
    Sprite sprite{};
    ModelSprite attachment{0, nullptr, &sprite, 0, 10, 0, 16, 16, 0, 0, 0};
    ModelNode node{};
    node.mesh = &mesh;
    node.drawFlags = kNodeSmooth;
    node.alpha = 255;
    node.sphere = &sphere;
    node.sprites = &attachment;
    node.spriteCount = 1;
    ObjectModel model{};
    model.root = &node;
    Actor actor{};
    actor.model = &model;
    actor.alpha = 100;
    actor.scale = {1, 1, 1};
    actor.rotation = {0, 0, 0, 1};
    Draw(&actor);
    gCameraEye.position = {0, 50, -200};
    StartRenderThread();
    StartDrawing("objects");
    // At least 400 ticks, and on until a frame's write-backs have come back (a slow build may
    // draw its first frame late).
    for (int tick = 0; tick < 400 || (tick < 40000 && !(sphere.flags & kSphereWorldPosition)); tick++) {
        ApplyRenderHandover();
        // The game thread owns the records: it may read them at any time.
        float seen = sphere.centre.x;
        (void)seen;
        actor.position.x = float(tick % 50);
        ScrollModelUVs(&actor, 3.0f, 1.0f);
        PublishSnapshot();
        gTickDrawn = 0;
        if (tick % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 20000 && gWorldPasses.load() == 0; i++) std::this_thread::sleep_for(std::chrono::microseconds(100));
    StopDrawing("objects");
    ShutdownRenderThread();
    ApplyRenderHandover();
    EXPECT_GT(gWorldPasses.load(), 0u);
    EXPECT_TRUE(sphere.flags & kSphereWorldPosition);
    EXPECT_EQ(sprite.width, 16);
    // With no frames being drawn a scroll applies at once.
    uint16_t before = uvs[2 * 1];
    ScrollModelUVs(&actor, 3.0f, 1.0f);
    EXPECT_NE(uvs[2 * 1], before);
    free(mesh.box);
}

}  // namespace
