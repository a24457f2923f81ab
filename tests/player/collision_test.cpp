// Collision triangles, the floor probe and spheres against the world: inner edges, degenerate
// triangles, the probe's hits and hints, bounce against rest, slopes, the contact limit and the
// rings a ringing floor leaves.
#include <cmath>

#include <vector>

#include "core/jalloc.h"
#include "core/maths.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/physics_fixture.h"
#include "render/texbank.h"

namespace {

// The winding decides which way the face looks, since the normal is ab x ac. For (0,0,0),
// (0,0,10), (10,0,10) the product is (0,100,0), so the triangle faces up with normal (0,1,0). The
// normal is filled in before PreparePoly because the plane is worked out from it.
CollisionTriangle Prepared(Vec3 a, Vec3 b, Vec3 c) {
    CollisionTriangle t{};
    t.vertices[0] = a, t.vertices[1] = b, t.vertices[2] = c;
    Vec3 ab = {b.x - a.x, b.y - a.y, b.z - a.z}, ac = {c.x - a.x, c.y - a.y, c.z - a.z};
    VecCross(&t.normal, &ab, &ac);
    VecNormalize(&t.normal);
    PreparePoly(&t);
    return t;
}

// The mark takes the place of the edge's length, so the comparison is exact and a marked edge no
// longer tells how long it is.
bool Ignored(const CollisionTriangle& t, int k) { return t.edgeLen[k] == kIgnoredEdge; }

// Edge k runs from vertex k to the next one, wrapping after 2. An edge counts as inner when two
// triangles share both its ends and lie in one plane: raising the neighbour's third corner to y 5
// breaks the plane, and moving the neighbour 20 along x breaks the shared ends.
TEST(CollisionTriangles, InnerEdgesAreIgnoredOnlyWhereCoplanarTrianglesMeet) {
    struct Case {
        const char* what;
        Tri second;
        bool shared;  // the common edge is ignored on both
    } cases[] = {
        {"coplanar neighbour", {{0, 0, 0}, {10, 0, 10}, {10, 0, 0}}, true},
        {"neighbour folded up", {{0, 0, 0}, {10, 0, 10}, {10, 5, 0}}, false},
        {"coplanar but apart", {{20, 0, 0}, {30, 0, 10}, {30, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        CollisionTriangle tris[2] = {Prepared({0, 0, 0}, {0, 0, 10}, {10, 0, 10}), Prepared(c.second.a, c.second.b, c.second.c)};
        // The last argument picks the triangle to work on, so each gets its own pass over the
        // pair, after both have been prepared.
        DisableInnerEdges(2, tris, 0);
        DisableInnerEdges(2, tris, 1);
        // The first triangle's edge 2 runs (10,0,10) -> (0,0,0); the second's edge 0 (0,0,0) -> (10,0,10).
        EXPECT_EQ(Ignored(tris[0], 2), c.shared) << c.what;
        EXPECT_EQ(Ignored(tris[1], 0), c.shared) << c.what;
        // The four outer edges must keep their lengths even beside a coplanar neighbour, or the
        // rim of the surface would lose its edge contacts.
        EXPECT_FALSE(Ignored(tris[0], 0)) << c.what;
        EXPECT_FALSE(Ignored(tris[0], 1)) << c.what;
        EXPECT_FALSE(Ignored(tris[1], 1)) << c.what;
        EXPECT_FALSE(Ignored(tris[1], 2)) << c.what;
    }
}

TEST(CollisionTriangles, ASliverCollidesByItsFaceOnlyAndAnEdgeOnTriangleNever) {
    // Edge 0 is 0.0005 long, yet the cross product is not zero, so a normal still exists. With a
    // count of 1 there is no neighbour, so the marks on all three edges come from the triangle's
    // own narrowness.
    CollisionTriangle sliver = Prepared({0, 0, 0}, {0.0005f, 0, 0}, {0, 0, 10});
    DisableInnerEdges(1, &sliver, 0);
    for (int k = 0; k < 3; k++) EXPECT_TRUE(Ignored(sliver, k));
    // A triangle seen edge-on from its own projection axes: no inside, no division by zero.
    CollisionTriangle flat{};
    // All three corners fall on one point, which would make the cross product zero. The normal is
    // therefore written by hand instead of going through Prepared.
    flat.vertices[0] = {0, 0, 0}, flat.vertices[1] = {0, 0, 0}, flat.vertices[2] = {0, 0, 0};
    flat.normal = {0, 1, 0};
    PreparePoly(&flat);
    ASSERT_TRUE(PolyDegenerate(&flat));
    // The point stands straight over the collapsed corners and well within the reach of 100, so
    // the misses below are due to the shape and not to the distance.
    const Vec3 p = {0, 5, 0};
    Vec3 hit;
    EXPECT_FALSE(PointInPoly(&p, &flat));
    EXPECT_EQ(RayDownPoly(&p, &flat, &hit, 100.0f), kRayMiss);
}

TEST(CollisionTriangles, ARefreshKeepsTheIgnoredEdges) {
    CollisionTriangle t = Prepared({0, 0, 0}, {0, 0, 10}, {10, 0, 10});
    // Edge 1 really is 10 long, so a refresh that measured it again would replace the mark with 10
    // and bring the edge back.
    t.edgeLen[1] = kIgnoredEdge;
    // A shift along y leaves the normal and the lengths as they were and moves just the plane.
    // With normal (0,1,0) and height 7, d = -(1 * 7) = -7.
    for (Vec3& v : t.vertices) v.y += 7.0f;
    RefreshPoly(&t);
    EXPECT_FLOAT_EQ(t.d, -7.0f);
    EXPECT_EQ(t.edgeLen[1], kIgnoredEdge);
    EXPECT_FLOAT_EQ(t.edgeLen[0], 10.0f);
}

struct FloorProbe : PhysicsWorld {};

// The drop is the start height less the floor's: 50 - 20 = 30 above both, 10 - 0 = 10 between
// them. From y 20 exactly the upper floor is no longer below, so the lower one answers with 20. A
// drop of -1 stands for no floor, with the triangle pointer left null.
TEST_F(FloorProbe, FindsTheNearestFloorStrictlyBelow) {
    AddSolid(FloorSquare(0, 0, 0, 50));
    AddSolid(FloorSquare(0, 20, 0, 50));
    // A wall: never a floor.
    AddSolid({{{-50, 0, 60}, {50, 0, 60}, {50, 100, 60}}});
    struct Case {
        const char* what;
        Vec3 from;
        float drop;
        float floorY;  // the found triangle's height, when found
    } cases[] = {
        {"above both", {5, 50, 5}, 30.0f, 20.0f},
        {"between them", {5, 10, 5}, 10.0f, 0.0f},
        {"exactly on the upper one", {5, 20, 5}, 20.0f, 0.0f},
        {"below both", {5, -1, 5}, -1.0f, 0.0f},
        {"over the wall only", {0, 50, 60.5f}, -1.0f, 0.0f},
        {"beside everything", {500, 50, 0}, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Both pointers start null on each pass, so a result left by the previous case cannot pass
        // for this one's.
        CollisionTriangle* floor = nullptr;
        Platform* platform = nullptr;
        float drop = FindFloor(&c.from, &floor, &platform, nullptr);
        EXPECT_FLOAT_EQ(drop, c.drop) << c.what;
        EXPECT_EQ(platform, nullptr) << c.what;
        if (c.drop < 0.0f) {
            EXPECT_EQ(floor, nullptr) << c.what;
        } else {
            ASSERT_NE(floor, nullptr) << c.what;
            EXPECT_FLOAT_EQ(floor->vertices[0].y, c.floorY) << c.what;
        }
    }
}

TEST_F(FloorProbe, AFlatContactAnswersWithoutSearchingATiltedOneDoesNot) {
    Solid* low = AddSolid(FloorSquare(0, 0, 0, 50));
    AddSolid(FloorSquare(0, 20, 0, 50));
    // ab x ac is (30,100,-30), about 108.6 long, so normal.y is about 0.92, under the 0.95
    // asserted next. The triangle is not added to the world and reaches the probe only through the
    // hint.
    CollisionTriangle tilted = Prepared({0, 0, 0}, {0, 3, 10}, {10, 0, 10});
    ASSERT_LT(tilted.normal.y, 0.95f);
    struct Case {
        CollisionTriangle* contact;
        // The low floor as a flat contact gives 50 - 0 = 50 although the floor at 20 is nearer,
        // which shows that no search took place. The tilted contact is passed over and the search
        // finds the nearer floor: 50 - 20 = 30.
        float drop;
    } cases[] = {{&low->tris[0], 50.0f}, {&tilted, 30.0f}};
    for (const Case& c : cases) {
        ActCol hint{};
        hint.contactTriangle[0] = c.contact;
        hint.contactPoint[0] = {5, 0, 5};
        const Vec3 from = {5, 50, 5};
        CollisionTriangle* floor = nullptr;
        Platform* platform = nullptr;
        EXPECT_FLOAT_EQ(FindFloor(&from, &floor, &platform, &hint), c.drop);
    }
}

struct WorldContacts : PhysicsWorld {};

// Dropped from 60 over a floor: the rubber ball bounces up, the bowling ball never leaves it.
TEST_F(WorldContacts, TheBallsRowsBounceOrStay) {
    AddSolid(FloorSquare(0, 0, 0, 200));
    struct Case {
        int row;
        bool bounces;
    } cases[] = {{0, true}, {2, true}, {1, false}, {3, true}};
    for (const Case& c : cases) {
        Actor* ball = AddMover(gActBehTable[c.row], {0, 60, 0}, kBallPhysics);
        // Heights are taken on ticks without a contact after the first landing, so a ball that
        // stays down leaves this at 0. The rest height is the radius, 9, and a rise past 15 counts
        // as a bounce.
        float highestAfterLanding = 0.0f;
        bool landed = false;
        for (int i = 0; i < 60; i++) {
            UpdateActor(ball);
            ASSERT_GE(ball->position.y, 9.0f - 1e-3f) << "row " << c.row;
            if (ball->col->contactTriangle[0]) landed = true;
            else if (landed) highestAfterLanding = fmaxf(highestAfterLanding, ball->position.y);
        }
        EXPECT_TRUE(landed) << "row " << c.row;
        EXPECT_EQ(highestAfterLanding > 15.0f, c.bounces) << "row " << c.row << " rose to " << highestAfterLanding;
        // Each ball leaves the world before the next row's is dropped at the same spot.
        RemoveActor(ball);
    }
}

TEST_F(WorldContacts, ASphereRestingOnTheFloorSlidesWithoutBouncing) {
    AddSolid(FloorSquare(0, 0, 0, 200));
    // The centre starts 0.5 above its rest height of 9 and comes down at 0.5, so it lands softly.
    // Row 0 does bounce when dropped from 60, so this shows a slow touch being treated as rest.
    Actor* ball = AddMover(gActBehTable[0], {0, 9.5f, 0}, kBallPhysics);
    ball->velocity = {3.0f, -0.5f, 0.0f};
    for (int i = 0; i < 10; i++) {
        UpdateActor(ball);
        EXPECT_NEAR(ball->position.y, 9.0f, 1e-3f) << i;
    }
    EXPECT_GT(ball->position.x, 5.0f);
}

// A slope the ball may stand on holds it; a steeper one, or a sliding surface, lets it go.
TEST_F(WorldContacts, SlopesThatSlideAndSlopesThatHold) {
    struct Case {
        const char* what;
        float rise;  // over 200 units of run
        uint8_t surface;
        bool slides;
    } cases[] = {
        {"gentle", 20.0f, 0, false},
        {"flat and slippery", 0.0f, 7, false},
        {"steep", 40.0f, 0, true},
        {"gentle but slippery", 20.0f, 7, true},
    };
    for (const Case& c : cases) {
        // The actor lists still hold the last case's slope and ball, so they are emptied together
        // with the solids.
        solids.clear();
        ResetActorLists();
        AddSolid({{{-100, 0, -100}, {-100, 0, 100}, {100, c.rise, 100}}, {{-100, 0, -100}, {100, c.rise, 100}, {100, c.rise, -100}}}, c.surface);
        // The surface at x 0 is half the rise up, and the centre sits 9 away along the normal,
        // which is 9 / cos(angle) measured vertically. For a rise of 40 that is 20 + 9.18 = 29.18,
        // so the ball starts just touching the slope.
        float y = c.rise / 2.0f + 9.0f / cosf(atanf(c.rise / 200.0f));
        Actor* ball = AddMover(gActBehTable[0], {0, y, 0}, kBallPhysics);
        Run(ball, 30);
        // The slope climbs toward +x, so sliding shows as a negative x, and the 0.1 leaves room
        // for settling.
        EXPECT_EQ(ball->position.x < -0.1f, c.slides) << c.what << " x " << ball->position.x;
    }
}

TEST_F(WorldContacts, NoMoreThanFourContactsATick) {
    std::vector<Tri> stack;
    // Six copies of one triangle offer six equal contacts at the same place, two more than are
    // kept.
    for (int i = 0; i < 6; i++) stack.push_back(FloorSquare(0, 0, 0, 50)[0]);
    Solid* s = AddSolid(stack);
    Actor* ball = AddMover(gActBehTable[1], {10, 8, -10}, kBallPhysics);
    ball->prevPosition = {10, 12, -10};
    // CollideActor is called here without UpdateActor, so the spheres must first be brought to the
    // position written by hand.
    PlaceActorSpheres(ball);
    CollideActor(ball);
    int contacts = 0;
    for (CollisionTriangle* t : ball->col->contactTriangle) contacts += t != nullptr;
    EXPECT_EQ(contacts, 4);
    // The slots fill in triangle order, so the fourth holds tris[3] and the last two triangles are
    // left out.
    EXPECT_EQ(ball->col->contactTriangle[3], &s->tris[3]);
    // At 8 with a radius of 9 the ball starts 1 too deep. It is lifted by that 1 once, not once
    // per contact, which would put it at 12.
    EXPECT_NEAR(ball->position.y, 9.0f, 1e-3f);
}

TEST_F(WorldContacts, ASphereThatPassedRightThroughIsNotCaught) {
    AddSolid(FloorSquare(0, 0, 0, 50));
    // The top of the sphere is at -20 + 9 = -11 now and was at -12 + 9 = -3 before, so it lay
    // wholly under the floor both times and is left where it is.
    Actor* ball = AddMover(gActBehTable[0], {0, -20, 0}, kBallPhysics);
    ball->prevPosition = {0, -12, 0};
    PlaceActorSpheres(ball);
    CollideActor(ball);
    EXPECT_EQ(ball->col->contactTriangle[0], nullptr);
    EXPECT_FLOAT_EQ(ball->position.y, -20.0f);
}

}  // namespace

namespace {

// A box of the given half size whose top is at y 0: the floor of a ledge with its walls.
std::vector<Tri> Ledge(float h) {
    std::vector<Tri> t = FloorSquare(0, 0, 0, h);
    // The wall is the side at x = h, two triangles reaching 100 down, wound so that their normals
    // point to +x, out of the ledge.
    Vec3 a = {h, 0, -h}, b = {h, 0, h}, c = {h, -100, h}, d = {h, -100, -h};
    t.push_back({a, b, c});
    t.push_back({a, c, d});
    return t;
}

TEST_F(WorldContacts, ABallDroppedOnALedgesEdgeCatchesOnItAndRollsOff) {
    AddSolid(Ledge(50));
    // At x 53 the centre is 3 past the rim at 50, less than the radius of 9, so the falling ball
    // meets the edge and not the face.
    Actor* ball = AddMover(gActBehTable[1], {53, 40, 0}, kBallPhysics);
    bool edge = false;
    for (int i = 0; i < 40; i++) {
        UpdateActor(ball);
        // The flags are read after every tick and collected, since the ball may touch the edge on
        // just a few of them.
        edge |= (ball->col->contactFlags & (kContactEdgeAbove | kContactEdgeSide)) != 0;
        // Never inside the ledge: the centre keeps its radius from the ledge's corner block.
        float dx = fmaxf(ball->position.x - 50.0f, 0.0f), dy = fmaxf(ball->position.y, 0.0f);
        // dx and dy are 0 while the centre is within the ledge's span on that axis, so one formula
        // covers top, side and corner. At x 53 it asks for a height of about sqrt(81 - 9) = 8.49.
        ASSERT_GE(sqrtf(dx * dx + dy * dy), 9.0f - 0.05f) << i;
    }
    EXPECT_TRUE(edge);
    EXPECT_GT(ball->position.x, 55.0f);  // it rolled off the outside, not onto the top
}

TEST_F(WorldContacts, TheBallInsideItsHolderIsPushedBackIn) {
    Actor* ball = AddMover(gActBehTable[0], {18, 0, 0}, 0);
    ball->velocity = {2, 1, 0};
    const Vec3 centre = {0, 0, 0};
    PushOutOfSphere(ball, &centre, 20.0f);
    EXPECT_FLOAT_EQ(ball->position.x, 11.0f);    // 18 + 9 pokes 7 out of 20
    EXPECT_FLOAT_EQ(ball->velocity.x, -7.0f);   // the outward part gone, the push back added
    EXPECT_FLOAT_EQ(ball->velocity.y, 1.0f);
    const Vec3 wide = {0, 0, 0};
    ball->velocity = {0, 0, 0};
    // From 11 the ball reaches 11 + 9 = 20, well inside 40, so there is nothing to push back.
    PushOutOfSphere(ball, &wide, 40.0f);
    EXPECT_FLOAT_EQ(ball->position.x, 11.0f);
}

// Struck hard enough to bounce, a ringing floor leaves two rings, sized by the blow within 1..5;
// any other floor leaves none.
struct RingingFloor : PhysicsWorld {
    // The rings are allocated from this pool. TearDown runs before the members are destroyed, so
    // the decals are dropped while their memory still exists.
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    TextureRecord ring{};
    void SetUp() override {
        PhysicsWorld::SetUp();
        JallocInit(pool.data(), (uint32_t)pool.size());
        ResetDecals();
        gBlastRingTexture = &ring;
    }
    void TearDown() override {
        ResetDecals();
        // The texture is a member of the fixture, so the global must not go on pointing at it.
        gBlastRingTexture = nullptr;
        PhysicsWorld::TearDown();
    }
};

// The size is the blow divided by 4, held to 1..5: 40 / 4 = 10 becomes 5, 12 / 4 = 3 stays, and 3
// / 4 = 0.75 becomes 1.
TEST_F(RingingFloor, AStruckRingingFloorLeavesTwoRingsSizedByTheBlow) {
    struct Case {
        const char* what;
        uint8_t surface;
        float fall;
        uint32_t rings;
        float size;
    } cases[] = {
        {"a hard blow, held to 5", kSurfaceRings, -40.0f, 2, 5.0f},
        {"a middling blow", kSurfaceRings, -12.0f, 2, 12.0f / 4.0f},
        {"a light blow, held to 1", kSurfaceRings, -3.0f, 2, 1.0f},
        {"a plain floor", 0, -12.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        ResetDecals();
        Solid* floor = AddSolid(FloorSquare(0, 0, 0, 200), c.surface);
        // Starting one tick's fall above the rest height makes the single update below end on the
        // floor: for a fall of -40 the centre goes from 49 to 9.
        Actor* ball = AddMover(gActBehTable[0], {0, 9.0f - c.fall, 0}, kBallPhysics);
        ball->velocity = {0.0f, c.fall, 0.0f};
        const float blow = -c.fall;
        UpdateActor(ball);
        ASSERT_EQ(gDecalList.count, c.rings) << c.what;
        float sizes = 0.0f;
        for (Decal* d = gDecalList.head.next; d != &gDecalList.head; d = d->next) {
            EXPECT_EQ(d->texture, &ring) << c.what;
            EXPECT_FLOAT_EQ(d->normal[1], 1.0f) << c.what;
            EXPECT_NEAR(d->position[1], 1.0f, 1e-3f) << c.what << ": one above where it was struck";
            sizes += d->targetSize;
        }
        if (c.rings) {
            // The two targets add up to one and a half times the size, 4.5 for a blow of 12.
            // Comparing the sum keeps the check free of the order in which the rings stand in the
            // list.
            EXPECT_NEAR(sizes, 1.5f * c.size, 0.3f) << c.what << " struck at " << blow;
        }
        RemoveActor(ball);
        // The floor goes as well, or the next case would have two floors with different surfaces
        // at the same height.
        RemoveActor(&floor->actor);
    }
}

}  // namespace
