// Actors against actors (momentum by mass, the immovable mass, spheres that ignore the hand or
// the ball) and the wind boxes' push inside, outside and at their soft edge.
#include <cmath>
#include <utility>
#include <vector>

#include "player/ball.h"
#include "player/collision.h"
#include "player/forcezones.h"
#include "player/hand.h"
#include "player/physics_fixture.h"
#include "world/actors.h"

namespace {

// Places actors with known masses in a small physics world, runs one collision or force update and
// checks the velocities, positions and flags that come out. The contact tests call CollideActors
// on a chosen mover, which also changes the actor it meets. The wind tests keep one zone linked in
// the global list and call UpdateForceZones, while the fan test hands its fan straight to
// UpdateFanForce. Much of the state is global, such as the hand, the ball's carrier, the slam hook
// and the zone list, so the tests that change it put it back.
struct ActorContacts : PhysicsWorld {};

ActBeh Massive(float mass) {
    // Works on a copy, so giving an actor its mass leaves the shared behaviour table as it was.
    ActBeh r = gActBehTable[1];  // no squash
    r.mass = mass;
    return r;
}

TEST_F(ActorContacts, EqualMassesExchangeTheirVelocitiesAlongTheNormal) {
    Actor* a = AddMover(Massive(10), {0, 0, 0}, kActHitsActors);
    // The two spheres touch up to a distance of 18, so at 17 they overlap by 1 and meet along x.
    // Equal masses swap their x speeds of 1 and -1.
    Actor* b = AddMover(Massive(10), {17, 0, 0}, kActHitsActors);
    a->velocity = {1, 0, 0};
    b->velocity = {-1, 0, 0.5f};
    CollideActors(a);
    EXPECT_NEAR(a->velocity.x, -1.0f, 1e-5f);
    EXPECT_NEAR(b->velocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(a->velocity.z, 0.0f, 1e-5f);  // across the normal each keeps its own
    EXPECT_NEAR(b->velocity.z, 0.5f, 1e-5f);
    EXPECT_EQ(a->col->contactFlags & kContactActor, kContactActor);
    // One call made for a has to mark both sides of the contact.
    EXPECT_EQ(b->col->contactFlags & kContactActor, kContactActor);
}

TEST_F(ActorContacts, TheImmovableMassIsNeverSeparatedTheOtherTakesTheWholeOverlap) {
    Actor* a = AddMover(Massive(10), {0, 0, 0}, kActHitsActors);
    // The mass 999999 stands for something that cannot be moved, and its position is checked for
    // exact rest.
    Actor* wall = AddMover(Massive(999999.0f), {16, 0, 0}, kActHitsActors);
    CollideActors(a);
    EXPECT_FLOAT_EQ(wall->position.x, 16.0f);
    // Overlap 2 split by mass: nearly all of it, plus the half unit, falls to a.
    float s = 2.0f * 999999.0f / 1000009.0f + 0.5f;
    // The share is the other's mass over the sum, so a moves by 2 x 999999 / 1000009 + 0.5, about
    // 2.49998. It goes toward negative x because the wall is on the positive side.
    EXPECT_NEAR(a->position.x, -s, 1e-4f);
}

TEST_F(ActorContacts, SpheresThatIgnoreTheBallNeverTouchIt) {
    Actor* other = AddMover(Massive(10), {0, 0, 0}, kActHitsActors);
    Actor* ball = AddMover(Massive(10), {10, 0, 0}, kActHitsActors);
    ball->type = kActorBall;
    for (uint16_t flags : {(uint16_t)0, kSphereIgnoresBall}) {
        other->col->spheres[0].flags = kSphereCentred | flags;
        other->col->contactFlags = 0;
        CollideActors(other);
        EXPECT_EQ((other->col->contactFlags & kContactActor) != 0, flags == 0);
    }
}

TEST_F(ActorContacts, AMasslessActorTakesNoPart) {
    Actor* a = AddMover(Massive(0), {0, 0, 0}, kActHitsActors);
    Actor* b = AddMover(Massive(10), {10, 0, 0}, kActHitsActors);
    CollideActors(a);
    // Both orders are tried: the massless actor as the mover, then as the one that is met.
    CollideActors(b);
    EXPECT_EQ(a->col->contactFlags, 0);
    EXPECT_EQ(b->col->contactFlags, 0);
}

// The hand diving onto what it meets: the ball learns it was slammed (and so does an enemy
// carrying it), a living enemy is told and may die of it, a dead one and any other dive are left.
TEST_F(ActorContacts, TheSlamDiveMarksTheBallAndStrikesLivingEnemies) {
    // Static, so that the lambda can reach them without a capture. Each case clears the list and
    // sets the answer anew.
    static std::vector<std::pair<Actor*, bool>> told;
    static bool dies = false;
    gEnemySlamDive = [](Actor* enemy, bool carrier) {
        told.push_back({enemy, carrier});
        return dies;
    };
    struct Case {
        const char* what;
        int16_t handState;
        // dies is the answer the hook gives, toldCount is how often it must be called, and
        // slammedBit is whether the ball must be marked.
        bool enemy, ball, dead, carried, dies;
        int toldCount;
        bool slammedBit;
    } cases[] = {
        {"the ball", 18, false, true, false, false, false, 0, true},
        {"the ball an enemy carries", 18, false, true, false, true, false, 1, true},
        {"a living enemy", 18, true, false, false, false, false, 1, false},
        {"a living enemy that dies of it", 18, true, false, false, false, true, 1, false},
        {"a dead enemy", 18, true, false, true, false, false, 0, false},
        {"the ball, not diving", 1, false, true, false, false, false, 0, false},
        {"an enemy, not diving", 1, true, false, false, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets the world up once for the whole test, so each case rebuilds it by
        // hand to lose the actors of the case before.
        TearDown();
        SetUp();
        told.clear();
        dies = c.dies;
        gBallContactBits = 0;
        Actor* other = AddMover(Massive(10), {16, 0, 0}, kActHitsActors);
        if (c.ball) other->type = kActorBall;
        // Index 0 already counts as an enemy.
        if (c.enemy) other->stats->enemyIndex = 0;
        if (c.dead) other->lifeState = 2;
        Act_Stats carrierStats{};
        carrierStats.enemyIndex = 1;
        Actor carrier{};
        carrier.stats = &carrierStats;
        // The carrier is not placed in the world; it can be reached only through this pointer when
        // the ball is struck.
        gBallCarrier = c.carried ? &carrier : nullptr;
        Actor* hand = AddMover(Massive(10), {0, 0, 0}, kActHitsActors);
        // The mover stands in for the hand: the collision code knows the hand by its address.
        Act_Stats handStats = *hand->stats;
        handStats.handState = c.handState;
        gHand = *hand;
        // The copied hand still points at the mover's stats, so it is given the local copy that
        // holds this case's handState.
        gHand.stats = &handStats;
        // The mover must leave the world before gHand enters it, or the hand would meet its own
        // double at the same spot.
        RemoveActor(hand);
        AddActor(&gHand);
        CollideActors(&gHand);
        EXPECT_EQ((int)told.size(), c.toldCount);
        if (!told.empty()) {
            // For a carried ball the hook gets the carrier and true, not the ball; an enemy struck
            // directly comes with false.
            EXPECT_EQ(told[0].first, c.carried ? &carrier : other);
            EXPECT_EQ(told[0].second, c.carried);
        }
        EXPECT_EQ((gBallContactBits & kBallSlammedByHand) != 0, c.slammedBit);
        // An enemy that died of the dive ends the hand's tests: no push this tick.
        if (c.dies) {
            // At distance 16 the spheres overlap by 2, so an ordinary contact would have moved the
            // enemy.
            EXPECT_FLOAT_EQ(other->position.x, 16.0f);
        }
        // The hand is unlinked while its links are still intact, and only then cleared. Its stats
        // and the carrier live in this loop body, so neither global may keep pointing at them into
        // the next case.
        RemoveActor(&gHand);
        gHand = Actor{};
        gBallCarrier = nullptr;
    }
    // The hook and the ball's bits are global and would otherwise carry over into later tests.
    gEnemySlamDive = nullptr;
    gBallContactBits = 0;
}

// One zone fills the box from 0 to 100 on each axis and fades out over 20 units beyond it. The
// base world is set up first, then the list is emptied before the zone is linked.
struct Wind : PhysicsWorld {
    ForceZone zone{};
    void SetUp() override {
        PhysicsWorld::SetUp();
        ResetForceZones();
        zone.boxMin = {0, 0, 0};
        zone.boxSize = {100, 100, 100};
        zone.direction = {0, 0, 3};  // normalised when added
        zone.kind = kForceZoneBlows;
        zone.strength = 0.5f;
        zone.falloff = 20.0f;
        zone.id = 7;
        AddForceZone(&zone);
        gFrameCount = 2;  // no particles on even ticks
    }
    void TearDown() override {
        // The list holds the address of the member zone, so it is emptied before the fixture goes
        // away.
        ResetForceZones();
        gFrameCount = 0;
        PhysicsWorld::TearDown();
    }
};

TEST_F(Wind, PushesInsideFadesOutsideAndStopsAtTheFalloff) {
    struct Case {
        const char* what;
        Vec3 at;
        // Outside, the push shrinks by (falloff - distance) / falloff: 5 out gives 15 / 20 x 0.5 =
        // 0.375, and 15 out gives 0.125. On two axes the distance is the diagonal, so 3 and 4 out
        // count as 5. Out on all three axes there is no push, however near the corner.
        float push;  // mass 10: strength x 10 / mass inside
    } cases[] = {
        {"inside", {50, 50, 50}, 0.5f},
        {"5 out on one axis", {105, 50, 50}, 15.0f * 0.5f * 10.0f / (20.0f * 10.0f)},
        {"15 out on one axis", {50, -15, 50}, 5.0f * 0.5f * 10.0f / (20.0f * 10.0f)},
        {"at the falloff", {120, 50, 50}, 0.0f},
        {"out on two axes", {103, 104, 50}, 15.0f * 0.5f * 10.0f / (20.0f * 10.0f)},
        {"out on all three, by a corner", {101, 101, 101}, 0.0f},
    };
    for (const Case& c : cases) {
        Actor* a = AddMover(Massive(10), c.at, kActBlown);
        UpdateForceZones();
        // The actor starts at rest and gets one update, so its speed is exactly one tick's push.
        EXPECT_NEAR(a->velocity.z, c.push, 1e-5f) << c.what;
        EXPECT_EQ(a->velocity.x, 0.0f) << c.what;
        EXPECT_EQ((a->flags & kActInForceZone) != 0, c.push > 0.0f) << c.what;
        // Each actor leaves before the next is placed, so a case always has the zone to itself.
        RemoveActor(a);
    }
}

TEST_F(Wind, OnlyBlowableActorsInAZoneThatBlows) {
    // Both actors have the same mass and place; what sets them apart is the kActBlown flag.
    Actor* heavy = AddMover(Massive(10), {50, 50, 50}, 0);
    Actor* light = AddMover(Massive(10), {50, 50, 50}, kActBlown);
    // Changing the member after it was added takes effect because the list links the zone itself
    // and not a copy.
    zone.kind = 0;
    UpdateForceZones();
    EXPECT_EQ(light->velocity.z, 0.0f);
    zone.kind = kForceZoneBlows;
    UpdateForceZones();
    EXPECT_EQ(heavy->velocity.z, 0.0f);
    EXPECT_GT(light->velocity.z, 0.0f);
}

TEST_F(Wind, ZonesAreLinkedOnceAndFoundByTheirId) {
    // SetUp has already linked this zone, so a second call must leave the count at 1.
    AddForceZone(&zone);
    EXPECT_EQ(gForceZoneList.count, 1);
    EXPECT_FLOAT_EQ(zone.direction.z, 1.0f);
    ForceZone other{};
    other.id = 7;
    AddForceZone(&other);
    // The search begins after the node it is given: the anchor finds the first match, a match
    // finds the next zone with the same id, and the last one finds nothing.
    ForceZone* first = FindForceZone(&gForceZoneList.anchor, 7);
    EXPECT_EQ(first, &zone);
    EXPECT_EQ(FindForceZone(first, 7), &other);
    EXPECT_EQ(FindForceZone(&other, 7), nullptr);
    EXPECT_EQ(FindForceZone(&gForceZoneList.anchor, 8), nullptr);
}

TEST_F(Wind, AFanBlowsBlowableActorsAndAMagnetPullsMagneticOnes) {
    Plat_Fan fan{1, {0, 1, 0}, 2.0f, 0.5f, 0.0f, 0.0f};
    const Vec3 apex = {0, 0, 0};
    // Blown and steel share a spot on the fan's axis and differ in their flag, rim stands 5 to the
    // side at the same height, and far is four times as high.
    Actor* blown = AddMover(Massive(10), {0, 10, 0}, kActBlown, 1.0f);
    Actor* rim = AddMover(Massive(10), {5, 10, 0}, kActBlown, 1.0f);
    Actor* far = AddMover(Massive(10), {0, 40, 0}, kActBlown, 1.0f);
    Actor* steel = AddMover(Massive(10), {0, 10, 0}, kActMagnetic, 1.0f);
    UpdateFanForce(&fan, &apex, nullptr);
    EXPECT_GT(blown->velocity.y, rim->velocity.y);  // harder on the axis than toward the rim
    EXPECT_GT(rim->velocity.y, 0.0f);
    EXPECT_EQ(far->velocity.y, 0.0f);  // the push falls with the square of the distance
    EXPECT_EQ(steel->velocity.y, 0.0f);
    Plat_Fan magnet = fan;
    // A negative strength turns the fan into a magnet: it draws the magnetic actor down toward the
    // apex, while the positive fan above left that actor at rest.
    magnet.strength = -2.0f;
    UpdateFanForce(&magnet, &apex, nullptr);
    EXPECT_LT(steel->velocity.y, 0.0f);
    Plat_Fan strong = fan;
    strong.strength = 1e6f;
    UpdateFanForce(&strong, &apex, nullptr);
    // The actor already had some speed from the first fan, yet it ends at exactly 15, so the limit
    // holds for the resulting speed and not for the push alone.
    EXPECT_FLOAT_EQ(blown->velocity.y, 15.0f);
}

}  // namespace
