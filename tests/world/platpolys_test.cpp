// Tests of a platform's collision triangles: built raised by its placement, then brought up to
// date as it moves, grows and turns, or kept as built while it is static; and its spin's turn.
#include <cmath>
#include <vector>

#include "core/gamestate.h"
#include "core/maths.h"
#include "world/collisiontri.h"
#include "world/platforms.h"
#include "world_fixture.h"

namespace {

// A slab: two triangles of a flat top (sharing an edge) and a ramp up its side.
struct PlatPolys : testing::Test {
    LogCapture log;
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    std::vector<Vec3> positions{{-20, 10, -20}, {20, 10, -20}, {20, 10, 20}, {-20, 10, 20}, {-20, 0, 30}, {20, 0, 30}};
    std::vector<uint16_t> corners{0, 2, 1, 0, 3, 2, 3, 4, 5};
    Mesh mesh{};
    ModelNode node{};
    ObjectModel model{};
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitPlatformList();
        gFrameCount = 1;
        mesh.positions = positions.data();
        mesh.corners = corners.data();
        mesh.vertCount = (int16_t)positions.size();
        mesh.triCount = 3;
        node.mesh = &mesh;
        model.root = &node;
    }
    void TearDown() override {
        InitPlatformList();
        gFrameCount = 0;
    }
    Platform* Make(Vec3 at, float yOffset) {
        Platform* p = static_cast<Platform*>(Jalloc(sizeof(Platform), 1, "Platform"));
        p->actor.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        p->actor.scale = {1.0f, 1.0f, 1.0f};
        p->actor.model = &model;
        p->actor.position = at;
        AddPlatform(p);
        BuildPlatformCollision(p, yOffset);
        return p;
    }
    std::vector<CollisionTriangle> Tris(const Platform* p) { return {p->actor.planes, p->actor.planes + mesh.triCount}; }
};

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// After the refresh the triangles are where a full rebuild would put them (with the raise they
// were built with), the ignored inner edges stay ignored; a static platform keeps them as built.
TEST_F(PlatPolys, RefreshedTrianglesMatchARebuildAndStaticOnesStayAsBuilt) {
    struct Case {
        const char* name;
        Vec3 move;
        Vec3 scale;
        float turn;  // about y
        bool spin, isStatic;
    };
    const Case cases[] = {
        {"moved", {5, 30, -7}, {1, 1, 1}, 0.0f, false, false},
        {"grown", {0, 4, 0}, {1, 2, 1}, 0.0f, false, false},
        {"turned", {3, 0, 0}, {1, 1, 1}, 0.7f, true, false},
        {"turned back to rest", {0, 0, 0}, {1, 1, 1}, 0.0f, true, false},
        {"static", {0, 50, 0}, {1, 2, 1}, 0.7f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform* p = Make({100, 0, 100}, 5.0f);
        const std::vector<CollisionTriangle> built = Tris(p);
        ASSERT_EQ(built[0].edgeLen[0], kIgnoredEdge);  // the top's shared edge
        EXPECT_NEAR(built[0].vertices[0].y, 15.0f, 1e-5f);
        if (c.spin) p->spin = NewPlatformSpin(p);
        if (c.isStatic) p->flags |= kPlatStatic;
        p->actor.position = {100 + c.move.x, c.move.y, 100 + c.move.z};
        p->actor.scale = c.scale;
        p->actor.rotation = {0.0f, std::sin(c.turn / 2), 0.0f, std::cos(c.turn / 2)};
        gFrameCount++;
        ASSERT_TRUE(PlatformPolysStale(p));
        RefreshPlatformPolys(p);
        const std::vector<CollisionTriangle> refreshed = Tris(p);
        if (c.isStatic) {
            for (int i = 0; i < 3; i++) ExpectNear(refreshed[i].vertices[0], built[i].vertices[0], "static corner");
        } else {
            EXPECT_FALSE(PlatformPolysStale(p));
            BuildPlatformCollision(p, 5.0f);
            const std::vector<CollisionTriangle> rebuilt = Tris(p);
            for (int i = 0; i < 3; i++) {
                for (int k = 0; k < 3; k++) ExpectNear(refreshed[i].vertices[k], rebuilt[i].vertices[k], "corner");
                ExpectNear(refreshed[i].normal, rebuilt[i].normal, "normal");
                EXPECT_NEAR(refreshed[i].d, rebuilt[i].d, 1e-2f);
                for (int k = 0; k < 3; k++) EXPECT_EQ(refreshed[i].edgeLen[k] == kIgnoredEdge, built[i].edgeLen[k] == kIgnoredEdge);
            }
        }
        InitPlatformList();
    }
}

// The refresh byte brings the triangles up once a tick; the floor under the top follows the move.
TEST_F(PlatPolys, TheRefreshByteRefreshesOnceATick) {
    Platform* p = Make({0, 0, 0}, 0.0f);
    p->refreshEveryTick = 1;
    Vec3 above{0, 100, 0}, hit;
    p->actor.position.y = 40.0f;
    gFrameCount++;
    UpdatePlatform(p);
    EXPECT_NEAR(RayDownPoly(&above, &p->actor.planes[0], &hit, kRayMiss), 50.0f, 1e-3f);
    p->actor.position.y = 60.0f;  // moved again within the tick: not refreshed twice
    UpdatePlatform(p);
    EXPECT_NEAR(RayDownPoly(&above, &p->actor.planes[0], &hit, kRayMiss), 50.0f, 1e-3f);
}

TEST_F(PlatPolys, TheSurfaceKindReachesEveryTriangleAndSurvivesARebuild) {
    Platform* p = Make({0, 0, 0}, 0.0f);
    SetPlatformSurface(p, kSurfaceHurts);
    BuildPlatformCollision(p, 0.0f);
    for (const CollisionTriangle& t : Tris(p)) EXPECT_EQ(t.surface, kSurfaceHurts);
}

}  // namespace

// A spin's turn of the latest step, the short way round when it crossed a whole turn.
TEST_F(PlatPolys, TheSpinChangeIsTheShortWayRound) {
    Platform* p = Make({0, 0, 0}, 0.0f);
    EXPECT_EQ(PlatformSpinChange(p).y, 0.0f);
    p->spin = NewPlatformSpin(p);
    p->spin->prevAngles = {0.5f, 6.2f, 0.0f};
    p->spin->angles = {0.25f, 0.1f, 0.0f};
    Vec3 change = PlatformSpinChange(p);
    EXPECT_NEAR(change.x, -0.25f, 1e-5f);
    EXPECT_NEAR(change.y, 0.1f + 6.2831853f - 6.2f, 1e-4f);
}

// A platform hidden by the level file loses its triangles; shown again, the refresh makes them.
TEST_F(PlatPolys, AShownPlatformGetsItsTrianglesBack) {
    Platform* p = Make({0, 0, 0}, 3.0f);
    p->flags |= kPlatHidden;
    Jfree(&p->actor.planes);
    RefreshPlatformPolys(p);
    EXPECT_EQ(p->actor.planes, nullptr);
    p->flags &= ~kPlatHidden;
    p->actor.position.y = 20.0f;
    gFrameCount++;
    RefreshPlatformPolys(p);
    ASSERT_NE(p->actor.planes, nullptr);
    EXPECT_NEAR(p->actor.planes[0].vertices[0].y, 33.0f, 1e-4f);
    EXPECT_EQ(p->actor.planes[0].edgeLen[0], kIgnoredEdge);
}
