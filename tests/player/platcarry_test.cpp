// Tests of riding platforms and of teleport pads: the carry along a platform's move and turn,
// its limit on fast drops, conveyor and whirlpool pushes, and the pads' rules and timing.
#include <cmath>
#include <cstring>

#include "core/maths.h"
#include "core/matrix.h"
#include "player/hand_fixture.h"
#include "player/platcarry.h"
#include "world/platforms.h"

namespace {

struct Carry : HandWorld {
    void SetUp() override {
        HandWorld::SetUp();
        InitPlatformList();
        gFrameCount = 1;
    }
    void TearDown() override {
        InitPlatformList();
        gFrameCount = 0;
        HandWorld::TearDown();
    }
    Platform* Make(Vec3 at = {0.0f, 0.0f, 0.0f}) {
        Platform* p = static_cast<Platform*>(Jalloc(sizeof(Platform), 1, "Platform"));
        p->actor.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        p->actor.scale = {1.0f, 1.0f, 1.0f};
        p->actor.position = p->actor.prevPosition = at;
        p->flags = kPlatNoModel;
        AddPlatform(p);
        return p;
    }
    Platform* Spinning(Vec3 turn, uint32_t flags = 0) {
        Platform* p = Make();
        p->spin = NewPlatformSpin(p);
        p->spin->angles = turn;
        p->flags |= flags;
        return p;
    }
    // The rider's fields, as UpdateActor hands them over.
    struct Rider {
        Vec3 position{}, point{}, velocity{}, angles{}, target{};
        Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
        uint8_t yawTurn = 1;
        uint32_t flags = 0;
    };
    static void Ride(Rider* r, Platform* now, Platform* before) {
        CarryOnPlatform(&r->position, &r->point, &r->velocity, &r->angles, &r->target, &r->rotation, r->yawTurn, r->flags, now,
                        before);
    }
    // Where the platform's turn took a point of its surface, as its triangles are turned.
    static Vec3 Turned(const Vec3& local, const Vec3& angles) {
        const float a[3] = {angles.x, angles.y, angles.z};
        Quat q;
        EulerToQuat(&q, a);
        Matrix m;
        QuatToMatrix(&q, &m);
        Vec3 out;
        TransformPoint(&m, local.x, local.y, local.z, &out.x, &out.y, &out.z);
        return out;
    }
};

TEST_F(Carry, RidersMoveWithThePlatformAndItsParentsUnlessItDropsAway) {
    const struct {
        float drop;
        bool carried;
    } cases[] = {{-12.0f, false}, {-10.0f, false}, {-9.0f, true}, {5.0f, true}};
    for (const auto& c : cases) {
        Platform* parent = Make({0.0f, 100.0f, 0.0f});
        parent->actor.position.x = 3.0f;  // the parent moved 3 along x this tick
        Platform* p = Make({0.0f, 50.0f, 0.0f});
        p->parent = parent;
        p->actor.position.y += c.drop;
        Rider r{{0.0f, 60.0f, 0.0f}, {}, {1.0f, 0.0f, 0.0f}};
        Ride(&r, p, p);
        EXPECT_EQ(r.position.y, c.carried ? 60.0f + c.drop : 60.0f) << c.drop;
        EXPECT_EQ(r.position.x, c.carried ? 3.0f : 0.0f) << c.drop;
        EXPECT_EQ(r.velocity.x, 1.0f);
        // One tick of grace on the platform just left; none after that.
        Rider left{{0.0f, 60.0f, 0.0f}};
        Ride(&left, nullptr, p);
        EXPECT_EQ(left.position.y, c.carried ? 60.0f + c.drop : 60.0f);
        Rider gone{{0.0f, 60.0f, 0.0f}};
        Ride(&gone, nullptr, nullptr);
        EXPECT_EQ(gone.position.y, 60.0f);
        InitPlatformList();
    }
}

// A turn of 0.1 about y takes a rider 10 from the centre round by 0.1 with the platform's own
// surface, turns its velocity, and its yaw when it turns with platforms.
TEST_F(Carry, ATurningPlatformTurnsItsRidersWithItsSurface) {
    const struct {
        uint32_t platformFlags, actorFlags;
        uint8_t yawTurn;
        float yawGain;
    } cases[] = {
        {0, 0, 1, 0.1f},                            // an Euler rider that turns toward its target
        {0, 0, 0, 0.0f},                            // one that never turns
        {kPlatGoForwards, 0, 0, 0.1f},              // in the platform's frame every rider turns
        {kPlatTurnRidersInFrame, kActRolls, 1, 0.0f},  // but a rolling one
    };
    for (const auto& c : cases) {
        Platform* p = Spinning({0.0f, 0.0f, 0.0f}, c.platformFlags);
        p->spin->angles.y = 0.1f;
        Rider r{{10.0f, 5.0f, 0.0f}, {}, {0.0f, 0.0f, 1.0f}};
        r.yawTurn = c.yawTurn;
        r.flags = c.actorFlags;
        Ride(&r, p, p);
        const Vec3 surface = Turned({10.0f, 5.0f, 0.0f}, {0.0f, 0.1f, 0.0f});
        EXPECT_NEAR(r.position.x, surface.x, 1e-4f);
        EXPECT_NEAR(r.position.z, surface.z, 1e-4f);
        EXPECT_NEAR(std::sqrt(r.position.x * r.position.x + r.position.z * r.position.z), 10.0f, 1e-4f);
        EXPECT_EQ(r.position.y, 5.0f);
        EXPECT_NEAR(r.angles.y, c.yawGain, 1e-6f);
        EXPECT_NEAR(r.target.y, c.yawGain, 1e-6f);
        // The velocity turned as the rider did: still along its direction of travel.
        EXPECT_NEAR(r.velocity.x, std::sin(0.1f), 1e-5f);
        EXPECT_NEAR(r.velocity.z, std::cos(0.1f), 1e-5f);
        InitPlatformList();
    }
}

TEST_F(Carry, AQuaternionRiderTurnsItsRotationAndATiltCarriesAboutItsAxis) {
    Platform* p = Spinning({0.0f, 0.0f, 0.0f});
    p->spin->angles.y = 0.1f;
    Rider r{{10.0f, 0.0f, 0.0f}};
    r.flags = kActQuatSpin;
    Ride(&r, p, p);
    EXPECT_NEAR(r.rotation.y, std::sin(0.05f), 1e-6f);
    EXPECT_NEAR(r.rotation.w, std::cos(0.05f), 1e-6f);
    EXPECT_EQ(r.angles.y, 0.0f);
    // A platform tipping about x lifts a rider beside its axis with its surface.
    Platform* tip = Spinning({0.0f, 0.0f, 0.0f});
    tip->spin->angles.x = 0.2f;
    Rider on{{0.0f, 2.0f, 10.0f}};
    Ride(&on, tip, tip);
    const Vec3 surface = Turned({0.0f, 2.0f, 10.0f}, {0.2f, 0.0f, 0.0f});
    EXPECT_NEAR(on.position.y, surface.y, 1e-4f);
    EXPECT_NEAR(on.position.z, surface.z, 1e-4f);
    // In the frame of a platform turned a quarter, the same tip turns the rider about the
    // platform's own x axis, which now lies along the world's z.
    Platform* turned = Spinning({0.0f, 1.5707964f, 0.0f}, kPlatGoForwards);
    turned->spin->prevAngles = turned->spin->angles;
    turned->spin->angles.x = 0.2f;
    Rider framed{{10.0f, 2.0f, 0.0f}};
    Ride(&framed, turned, turned);
    const Vec3 expected = Turned({0.0f, 2.0f, 10.0f}, {0.2f, 0.0f, 0.0f});
    EXPECT_NEAR(framed.position.y, expected.y, 1e-3f);
    EXPECT_NEAR(framed.position.x, expected.z, 1e-3f);
    EXPECT_NEAR(framed.position.z, 0.0f, 1e-3f);
}

TEST_F(Carry, ARiderOfASwingAboutXOrZKeepsItsPlaceOnThePlatform) {
    // Each case: the spin angles at the start and at the end of the tick, the rider's place on
    // the platform, and how far the platform itself moved.
    const struct {
        Vec3 was, now, local, moved;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, {0.0f, 2.0f, 10.0f}, {}},          // about x
        {{0.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 0.1f}, {12.0f, 3.0f, -4.0f}, {}},         // about z, swinging back
        {{0.1f, 1.2f, 0.0f}, {0.3f, 1.2f, 0.0f}, {5.0f, 2.0f, 20.0f}, {}},          // about x of a turned platform
        {{0.0f, 0.7f, -0.2f}, {0.0f, 0.7f, 0.25f}, {-15.0f, 4.0f, 6.0f}, {}},       // about z of a turned platform
        {{6.1f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, {0.0f, 1.0f, -30.0f}, {}},         // through a whole turn
        {{0.0f, 0.0f, 0.0f}, {-0.15f, 0.0f, 0.0f}, {0.0f, 2.0f, 10.0f}, {3.0f, -2.0f, 1.0f}},  // while it moves
        {{0.2f, 0.4f, 0.0f}, {0.25f, 0.5f, 0.0f}, {8.0f, 2.0f, 8.0f}, {}},         // turning and swinging at once
    };
    for (const auto& c : cases) {
        Platform* p = Spinning(c.now);
        p->spin->prevAngles = c.was;
        p->actor.position = {c.moved.x, 50.0f + c.moved.y, c.moved.z};
        p->actor.prevPosition = {0.0f, 50.0f, 0.0f};
        const Vec3 at = Turned(c.local, c.was);
        Rider r{{at.x, at.y + 50.0f, at.z}};
        r.yawTurn = 0;
        Ride(&r, p, p);
        const Vec3 want = Turned(c.local, c.now);
        EXPECT_NEAR(r.position.x, p->actor.position.x + want.x, 2e-3f) << c.now.x << " " << c.now.z;
        EXPECT_NEAR(r.position.y, p->actor.position.y + want.y, 2e-3f) << c.now.x << " " << c.now.z;
        EXPECT_NEAR(r.position.z, p->actor.position.z + want.z, 2e-3f) << c.now.x << " " << c.now.z;
        InitPlatformList();
    }
}

TEST_F(Carry, ConveyorsPushTheirRidersAndLeavingOneKeepsItsPush) {
    Platform* belt = Make();
    belt->flags |= kPlatConveyor;
    belt->conveyorDirection = {2.0f, 0.0f, 0.0f};
    // Arriving: the belt moves the rider; its own velocity loses what the belt gives.
    Rider arriving{{0.0f, 5.0f, 0.0f}, {}, {3.0f, 0.0f, 0.0f}};
    Ride(&arriving, belt, nullptr);
    EXPECT_EQ(arriving.position.x, 2.0f);
    EXPECT_EQ(arriving.velocity.x, 1.0f);
    EXPECT_EQ(arriving.point.x, 0.0f);  // where it stood before the push
    Rider riding{{0.0f, 5.0f, 0.0f}, {}, {0.0f, 0.0f, 0.0f}};
    Ride(&riding, belt, belt);
    EXPECT_EQ(riding.position.x, 2.0f);
    EXPECT_EQ(riding.velocity.x, 0.0f);
    // Stepping off onto still ground keeps at least the belt's speed.
    Rider leaving{{0.0f, 5.0f, 0.0f}, {}, {0.5f, 0.0f, 0.0f}};
    Ride(&leaving, nullptr, belt);
    EXPECT_GE(leaving.velocity.x, 2.0f);
    // A turning belt pushes along its turn.
    belt->spin = NewPlatformSpin(belt);
    const AxisAngle quarter = {0.0f, 1.0f, 0.0f, 1.5707964f};
    AxisAngleToQuat(&belt->actor.rotation, &quarter);
    Vec3 push{};
    const Vec3 at{};
    PlatformVelocityAt(&push, belt, &at, 1);
    EXPECT_NEAR(push.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(push.z), 2.0f, 1e-5f);
}

TEST_F(Carry, AWhirlpoolDrawsTowardItsCentreNeverPastIt) {
    Platform* pool = Make({100.0f, 0.0f, 0.0f});
    pool->flags |= kPlatConveyor;
    pool->conveyorDirection = {0.0f, 0.0f, 20.0f};  // its centre, from the platform
    const struct {
        float pull, distance, moved;
    } cases[] = {{3.0f, 10.0f, 3.0f}, {3.0f, 1.0f, 1.0f}, {3.0f, 0.0f, 0.0f}, {-3.0f, 10.0f, -3.0f}, {-3.0f, 1.0f, -1.0f}};
    for (const auto& c : cases) {
        pool->conveyorSpeed = c.pull;
        const Vec3 at{100.0f + c.distance, 50.0f, 20.0f};
        Vec3 v{9.0f, 9.0f, 9.0f};
        PlatformVelocityAt(&v, pool, &at, 1);
        EXPECT_NEAR(v.x, -c.moved, 1e-6f) << c.pull << " " << c.distance;
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
        Vec3 added{1.0f, 1.0f, 1.0f};
        PlatformVelocityAt(&added, pool, &at, 0);
        EXPECT_NEAR(added.x, 1.0f - c.moved, 1e-6f);
        EXPECT_EQ(added.y, 1.0f);
    }
}

TEST_F(Carry, PushesMergeIntoVelocitiesAndComeOutAgain) {
    const struct {
        Vec3 velocity, push, added, removed;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0, 0}},       // still: takes the push
        {{5, 0, 0}, {2, 0, 0}, {5, 0, 0}, {3, 0, 0}},       // faster already: keeps its own
        {{1, 0, 3}, {2, 0, 1}, {2, 0, 3}, {0, 0, 2}},       // per axis, up to the push
        {{-4, 0, 0}, {2, 0, 0}, {-2, 0, 0}, {-6, 0, 0}},    // against it: adds and takes whole
    };
    for (const auto& c : cases) {
        Vec3 v = c.velocity;
        AddPushVelocity(&v, &c.push);
        EXPECT_EQ(v.x, c.added.x);
        EXPECT_EQ(v.z, c.added.z);
        v = c.velocity;
        RemovePushVelocity(&v, &c.push);
        EXPECT_EQ(v.x, c.removed.x);
        EXPECT_EQ(v.z, c.removed.z);
    }
}

struct Pads : Carry {
    Platform* Pad(int16_t flags, int16_t shrink, int16_t grow, Vec3 destination, Platform* target = nullptr) {
        Platform* p = Make();
        p->teleport = static_cast<Plat_Tele*>(Jalloc(sizeof(Plat_Tele), 1, "Plat_Tele"));
        *p->teleport = Plat_Tele{target, shrink, grow, destination, 1, flags};
        return p;
    }
};

TEST_F(Pads, WhoMayUseAPad) {
    const struct {
        int16_t flags, handState;
        bool ball;
        bool starts;
    } cases[] = {
        {kTeleHand, HS_IDLE, false, true},   {kTeleHand, HS_ON_BALL, false, false}, {kTeleHand, HS_SLAP, false, false},
        {kTeleBall, HS_IDLE, false, false},  {kTeleBall, HS_IDLE, true, true},      {kTeleBall, HS_SLAP_WINDUP, true, false},
        {kTeleBall, HS_HOLD_BALL, true, false}, {kTeleHeldBall, HS_HOLD_BALL, true, true}, {kTeleHeldBall, HS_IDLE, true, false},
        {kTeleOthers, HS_IDLE, true, true},
    };
    for (const auto& c : cases) {
        Platform* pad = Pad(c.flags, 5, 5, {0.0f, 0.0f, 0.0f});
        State(c.handState);
        gBall.type = kActorBall;
        Actor* who = c.ball ? &gBall : &gHand;
        EXPECT_EQ(TouchTeleportPad(who, pad), c.starts ? 1 : 0) << c.flags << " " << c.handState << " " << c.ball;
        EXPECT_EQ(who->stats->teleport, c.starts ? pad->teleport : nullptr);
        handStats.teleport = ballStats.teleport = nullptr;
        handStats.teleportCountdown = ballStats.teleportCountdown = 0;
        pad->teleport->enabled = 0;
        EXPECT_EQ(TouchTeleportPad(who, pad), 0) << "a switched-off pad";
        InitPlatformList();
    }
}

// A long pad's countdown runs past a byte's range: 100 ticks shrinking, the arrival, 100 growing.
TEST_F(Pads, AnActorShrinksAwayArrivesAndGrowsBack) {
    Platform* target = Make({300.0f, 40.0f, 0.0f});
    target->halfExtents.y = 6.0f;
    Platform* pad = Pad(kTeleBall | kTeleStill | kTeleOnTarget, 100, 100, {0.0f, 0.0f, 20.0f}, target);
    gBall.type = kActorBall;
    gBall.radius = 9.0f;
    gBall.velocity = {4.0f, 0.0f, 0.0f};
    const float whole = 9.0f * 0.05f / 9.0f;
    ASSERT_EQ(TouchTeleportPad(&gBall, pad), 1);
    int shrinking = 0;
    while (StepTeleport(&gBall)) shrinking++;
    EXPECT_EQ(shrinking, 100);
    EXPECT_EQ(gBall.scale.x, 0.0f);
    // The arrival: on the target's top, raised by its radius, still.
    EXPECT_EQ(gBall.position.x, 300.0f);
    EXPECT_EQ(gBall.position.z, 20.0f);
    EXPECT_EQ(gBall.position.y, 40.0f + 6.0f + 9.0f);
    EXPECT_EQ(gBall.prevPosition.y, gBall.position.y);
    EXPECT_EQ(gBall.velocity.x, 0.0f);
    EXPECT_EQ(ballCol.platformNow, target);
    EXPECT_EQ(ballStats.teleportCountdown, -100);
    int growing = 0;
    for (; ballStats.teleport && growing < 1000; growing++) {
        EXPECT_EQ(StepTeleport(&gBall), 0);
        if (ballStats.teleport) {
            EXPECT_NEAR(gBall.scale.x, whole * (float)(growing + 1) / 100.0f, 1e-6f);
        }
    }
    EXPECT_EQ(growing, 100);
    EXPECT_EQ(gBall.scale.x, whole);
    EXPECT_EQ(ballStats.teleportCountdown, 0);
}

TEST_F(Pads, ATargetsSpinTurnsTheDestination) {
    Platform* target = Spinning({0.0f, 1.5707964f, 0.0f});
    target->actor.position = {100.0f, 0.0f, 0.0f};
    Platform* pad = Pad(kTeleHand, 0, 0, {0.0f, 0.0f, 10.0f}, target);
    ASSERT_EQ(TouchTeleportPad(&gHand, pad), 1);
    EXPECT_EQ(StepTeleport(&gHand), 0);  // no shrinking: it arrives at once, and is whole
    EXPECT_NEAR(gHand.position.x, 110.0f, 1e-4f);
    EXPECT_NEAR(gHand.position.z, 0.0f, 1e-4f);
    EXPECT_EQ(handStats.teleport, nullptr);
    EXPECT_EQ(gHand.scale.x, 0.05f);
}

TEST_F(Pads, ASwapPadExchangesTheHandAndTheBall) {
    const struct {
        int16_t shrink, grow;
    } cases[] = {{4, 6}, {0, 6}, {4, 0}};
    for (const auto& c : cases) {
        Platform* pad = Pad(kTeleHand | kTeleSwap, c.shrink, c.grow, {0.0f, 0.0f, 0.0f});
        gBall.type = kActorBall;
        gHand.position = {10.0f, 0.0f, 0.0f};
        gBall.position = {-50.0f, 0.0f, 0.0f};
        gHand.radius = gBall.radius = 0.0f;
        ballCol.spheres[0].radius = 9.0f;
        ASSERT_EQ(TouchTeleportPad(&gHand, pad), 1);
        EXPECT_EQ(gPlayerBlock.pickUpBlock, c.shrink + c.grow);
        for (int t = 0; t < 40; t++) {
            StepTeleport(&gHand);
            StepTeleport(&gBall);
            EXPECT_FALSE(std::isnan(gHand.scale.x) || std::isnan(gBall.scale.x)) << c.shrink << " tick " << t;
        }
        EXPECT_EQ(gHand.position.x, -50.0f) << c.shrink << " " << c.grow;
        EXPECT_EQ(gBall.position.x, 10.0f) << c.shrink << " " << c.grow;
        EXPECT_EQ(handStats.teleport, nullptr);
        EXPECT_EQ(ballStats.teleport, nullptr);
        EXPECT_EQ(gHand.scale.x, 0.05f);
        // The ball's sphere, gone with it, grows back to its own size from here.
        EXPECT_EQ(ballCol.spheres[0].targetRadius, 9.0f);
        EXPECT_EQ(gBall.scale.x, ballCol.spheres[0].radius * 0.05f / 9.0f);
        InitPlatformList();
    }
}

TEST_F(Pads, AHandHoldingTheBallTakesItAlong) {
    Platform* pad = Pad(kTeleHeldBall | kTeleHand, 3, 3, {0.0f, 100.0f, 0.0f});
    gBall.type = kActorBall;
    gBall.holder = &gHand;
    State(HS_HOLD_BALL);
    ASSERT_EQ(TouchTeleportPad(&gBall, pad), 1);
    EXPECT_EQ(handStats.teleport, pad->teleport);
    EXPECT_EQ(ballStats.teleport, pad->teleport);
    EXPECT_EQ(handStats.teleportCountdown, 3);
    EXPECT_EQ(TouchTeleportPad(&gBall, pad), 0) << "already on their way";
}

// Freeing a pad, or the platform it sends to, in the middle of a teleport leaves the actor whole
// where it is.
TEST_F(Pads, FreeingThePadMidwayEndsTheTeleport) {
    for (bool freeTarget : {false, true}) {
        Platform* target = Make({50.0f, 0.0f, 0.0f});
        Platform* pad = Pad(kTeleHand, 10, 10, {0.0f, 0.0f, 0.0f}, target);
        ASSERT_EQ(TouchTeleportPad(&gHand, pad), 1);
        StepTeleport(&gHand);
        FreePlatform(freeTarget ? target : pad, false);
        EXPECT_EQ(handStats.teleport, nullptr);
        EXPECT_EQ(gHand.scale.x, 0.05f);
        EXPECT_EQ(StepTeleport(&gHand), 0);
        InitPlatformList();
    }
}

// A solid floor made a platform: the world collision meets it through the platform list.
struct PlatformTouch : Carry {
    Platform* FloorPlatform() { return SolidPlatform(FloorSquare(0, 0, 0, 200)); }
    Platform* SolidPlatform(const std::vector<Tri>& tris) {
        Solid* s = AddSolid(tris);
        RemoveActor(&s->actor);  // not scenery: the platform's triangles
        Platform* p = Make();
        p->flags = kPlatStatic;
        p->actor.model = &s->model;
        p->actor.planes = s->tris.data();
        p->actor.radius = s->actor.radius;
        return p;
    }
    // The rubber ball dropped from 60 onto it; the highest it comes back up to.
    float Bounce(Actor** ball) {
        *ball = AddMover(gActBehTable[0], {0, 60, 0}, kBallPhysics);
        (*ball)->type = kActorBall;
        float highest = 0.0f;
        bool landed = false;
        for (int i = 0; i < 60; i++) {
            UpdateActor(*ball);
            if ((*ball)->col->contactTriangle[0]) landed = true;
            else if (landed) highest = fmaxf(highest, (*ball)->position.y);
        }
        return highest;
    }
};

TEST_F(PlatformTouch, ABouncePadThrowsBackHarderAlongItsAxes) {
    Platform* pad = FloorPlatform();
    Actor* ball;
    const float plain = Bounce(&ball);
    RemoveActor(ball);
    pad->bounceAxes[1] = 1;
    pad->bounceBoost = 1.5f;
    const float boosted = Bounce(&ball);
    EXPECT_GT(plain, 15.0f);
    EXPECT_GT(boosted, plain * 1.5f) << plain << " then " << boosted;
}

// A smashable platform breaks under an actor slamming into it faster than 1 a tick, or under the
// runner (type 16) touching it with any sphere but its first.
TEST_F(PlatformTouch, ASmashablePlatformBreaksUnderASlamOrTheRunnersOtherSpheres) {
    const struct {
        const char* what;
        uint32_t flags;
        int16_t type;
        float speed;
        bool secondSphereLow;
        bool breaks;
    } cases[] = {
        {"a slam", 0x200, 3, 2.0f, false, true},
        {"a slam barely moving", 0x200, 3, 0.5f, false, false},
        {"no slam", 0, 3, 2.0f, false, false},
        {"the runner's second sphere", 0, 16, 0.5f, true, true},
        {"the runner's first sphere", 0, 16, 0.5f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Platform* p = FloorPlatform();
        p->flags |= 0x100;
        Actor* a = AddMover(gActBehTable[1], {0, 8, 0}, kBallPhysics | c.flags);
        a->type = c.type;
        if (c.secondSphereLow) {
            // The first sphere rides high out of reach; the second is the one at the floor.
            a->col->sphereCount = 2;
            a->col->spheres[0].flags = 0;
            a->col->spheres[0].centre = {0.0f, 60.0f, 0.0f};
            a->col->spheres[1].flags = kSphereCentred;
            a->col->spheres[1].radius = a->col->spheres[1].targetRadius = 9.0f;
        }
        a->velocity = {0.0f, -c.speed, 0.0f};
        UpdateActor(a);
        EXPECT_EQ((p->flags & 0x2) != 0, c.breaks);
    }
}

TEST_F(PlatformTouch, WhatStandsOnAPushablePlatformPressesItAlongTheAxesItMayMove) {
    const struct {
        uint8_t y;
        int16_t handState;
        bool moves;
    } cases[] = {{1, HS_IDLE, true}, {0, HS_IDLE, false}, {1, HS_HOLD_BALL, false}};
    for (const auto& c : cases) {
        Platform* p = FloorPlatform();
        p->push = static_cast<Plat_Push*>(Jalloc(sizeof(Plat_Push), 1, "Plat_Push"));
        p->push->axes[1] = c.y;
        p->push->factor = 10.0f;
        p->pathSpeed = 0.5f;
        State(c.handState);
        Actor* ball = AddMover(gActBehTable[0], {0, 9.5f, 0}, kBallPhysics);
        for (int t = 0; t < 3; t++) UpdateActor(ball);
        ASSERT_NE(ball->col->contactTriangle[0], nullptr);
        EXPECT_EQ(p->actor.velocity.y < 0.0f, c.moves) << (int)c.y << " " << c.handState;
        EXPECT_LE(p->actor.speed, 0.5f + 1e-6f) << "never above its path speed";
        RemoveActor(ball);
        InitPlatformList();
    }
}

// Landing right of the middle leans a tilting platform down on that side.
TEST_F(PlatformTouch, ATiltingPlatformLeansUnderALanding) {
    Platform* p = FloorPlatform();
    p->flags |= kPlatSelfRight;
    p->spin = NewPlatformSpin(p);
    p->spin->inertia = 1000.0f;
    Actor* ball = AddMover(gActBehTable[0], {50, 30, 0}, kBallPhysics);
    int t = 0;
    while (!ball->col->contactTriangle[0] && t++ < 60) UpdateActor(ball);
    ASSERT_NE(ball->col->contactTriangle[0], nullptr);
    const AxisAngle& lean = p->actor.spin;
    EXPECT_NEAR(std::fabs(lean.z), 1.0f, 1e-4f);
    EXPECT_LT(lean.angle * lean.z, 0.0f) << "about z, the +x side down";
    EXPECT_NE(lean.angle, 0.0f);
}

// A wall of a turnstile struck off its axis turns it the way the blow pushes.
TEST_F(PlatformTouch, ATurnstileTurnsTheWayItIsPushed) {
    const std::vector<Tri> wall = {{{20, 0, -50}, {20, 100, 50}, {20, 100, -50}}, {{20, 0, -50}, {20, 0, 50}, {20, 100, 50}}};
    for (float z : {30.0f, -30.0f}) {
        Platform* p = SolidPlatform(wall);
        p->flags |= kPlatTurnstile;
        p->spin = NewPlatformSpin(p);
        p->spin->axes[1] = 1;
        p->spin->inertia = 1.0f;
        Actor* ball = AddMover(gActBehTable[0], {0, 50, z}, kActHitsWorld);
        ball->velocity = {5.0f, 0.0f, 0.0f};
        for (int t = 0; t < 5; t++) UpdateActor(ball);
        EXPECT_EQ(p->spin->angularVelocity.y > 0.0f, z > 0.0f) << z << ": " << p->spin->angularVelocity.y;
        EXPECT_NE(p->spin->angularVelocity.y, 0.0f);
        EXPECT_EQ(p->spin->angularVelocity.x, 0.0f);
        RemoveActor(ball);
        InitPlatformList();
    }
}

TEST_F(PlatformTouch, WhatFirstMeetsASwingingPlatformTakesOnTheSpeedOfItsSurface) {
    // A still actor set down on a deck swinging about x or z, 50 out from the axis: on its first
    // touch it gains the speed the deck's surface has there, the way the platform's own turn moves
    // that point; on the next tick it is a rider and gains nothing more.
    const struct {
        int axis;
        float w;
        Vec3 at;
    } cases[] = {{0, 0.05f, {0, 10, 50}}, {0, -0.05f, {0, 10, 50}}, {0, 0.05f, {0, 10, -50}},
                 {2, 0.04f, {50, 10, 0}}, {2, -0.04f, {-50, 10, 0}}, {1, 0.05f, {50, 10, 0}}};
    for (const auto& c : cases) {
        Vec3 gained[2];
        for (int spinning = 0; spinning < 2; spinning++) {
            Platform* p = FloorPlatform();
            p->spin = NewPlatformSpin(p);
            p->spin->axes[c.axis] = 1;
            if (spinning) {
                if (c.axis == 0) p->spin->angularVelocity.x = c.w;
                else if (c.axis == 1) p->spin->angularVelocity.y = c.w;
                else p->spin->angularVelocity.z = c.w;
            }
            Actor* a = AddMover(gActBehTable[1], c.at, kActHitsWorld, 10.5f);
            // Moving along the spin axis (or across, for y), so that it is not held at rest.
            a->velocity = c.axis == 0 ? Vec3{3.0f, -1.0f, 0.0f} : Vec3{0.0f, -1.0f, 3.0f};
            UpdateActor(a);
            ASSERT_EQ(a->col->touchedNow, p) << c.axis;
            gained[spinning] = a->velocity;
            RemoveActor(a);
            InitPlatformList();
        }
        const Vec3 dv = {gained[1].x - gained[0].x, gained[1].y - gained[0].y, gained[1].z - gained[0].z};
        if (c.axis == 1) {
            // A turn about y leaves its riders to the platform carry.
            EXPECT_NEAR(std::sqrt(dv.x * dv.x + dv.y * dv.y + dv.z * dv.z), 0.0f, 1e-5f);
            continue;
        }
        Vec3 turn = {};
        if (c.axis == 0) turn.x = c.w;
        else turn.z = c.w;
        const Vec3 foot = {c.at.x, 0.0f, c.at.z};
        const Vec3 moved = Turned(foot, turn);
        const Vec3 surface = {moved.x - foot.x, moved.y - foot.y, moved.z - foot.z};
        const float len = std::sqrt(dv.x * dv.x + dv.y * dv.y + dv.z * dv.z);
        const float speed = std::sqrt(surface.x * surface.x + surface.y * surface.y + surface.z * surface.z);
        EXPECT_NEAR(len, std::fabs(c.w) * 50.0f, 0.05f) << c.axis << " " << c.w;
        EXPECT_GT((dv.x * surface.x + dv.y * surface.y + dv.z * surface.z) / (len * speed), 0.99f) << c.axis << " " << c.w;
    }
}

TEST_F(PlatformTouch, ASwingCarriesOnlyAtTheFirstTouch) {
    Platform* p = FloorPlatform();
    p->spin = NewPlatformSpin(p);
    p->spin->axes[0] = 1;
    p->spin->angularVelocity.x = 0.05f;
    Actor* a = AddMover(gActBehTable[1], {0, 10, 50}, kActHitsWorld, 10.5f);
    a->velocity = {3.0f, -1.0f, 0.0f};
    UpdateActor(a);
    ASSERT_EQ(a->col->touchedNow, p);
    EXPECT_LT(a->velocity.y, -2.5f) << "the deck's surface moves down there at 2.5 a tick";
    a->velocity = {3.0f, -1.0f, 0.0f};
    a->position = a->prevPosition = {0.0f, 10.0f, 50.0f};
    UpdateActor(a);
    EXPECT_EQ(a->col->touchedBefore, p);
    EXPECT_GT(a->velocity.y, -1.5f) << "no second push once it rides the deck";
}

TEST_F(PlatformTouch, TheHandKeepsWhereItStandsSteadilyAsItsLastSafeGround) {
    // The state, how long it has been in it, the platform's flags; the safe platform it leaves.
    struct Case {
        int16_t state, ticks;
        uint32_t flags;
        bool onPlatform, kept;
    } cases[] = {{HS_WALK, 5, kPlatStatic, true, true},       {HS_IDLE, 3, kPlatStatic, true, true},
                 {HS_WALK, 2, kPlatStatic, true, false},      {HS_HURT, 9, kPlatStatic, true, false},
                 {HS_WALK, 5, kPlatStatic | 0x8, true, false}, {HS_SLIDE, 5, kPlatStatic, true, false},
                 {HS_WALK, 5, kPlatStatic, false, true}};
    const Vec3 unset = {-1.0f, -1.0f, -1.0f};
    for (const Case& c : cases) {
        Platform* p = nullptr;
        if (c.onPlatform) {
            p = FloorPlatform();
            p->flags = c.flags;
            p->actor.position = p->actor.prevPosition = {5.0f, 0.0f, -5.0f};
        } else {
            AddSolid(FloorSquare(0, 0, 0, 200));
        }
        Stand();
        gHand.position = gHand.prevPosition = {20.0f, 13.0f, 30.0f};
        State(c.state);
        gPlayerBlock.ticksInState = c.ticks;
        gPlayerBlock.safePlatform = nullptr;
        gPlayerBlock.safePoint = unset;
        UpdateActor(&gHand);
        ASSERT_EQ(handCol.onGround, 1) << c.state;
        if (c.kept) {
            EXPECT_EQ(gPlayerBlock.safePlatform, p) << c.state << " " << c.ticks;
            const Vec3 base = p ? p->actor.position : Vec3{0.0f, 0.0f, 0.0f};
            EXPECT_FLOAT_EQ(gPlayerBlock.safePoint.x, gHand.position.x - base.x) << c.state;
            EXPECT_FLOAT_EQ(gPlayerBlock.safePoint.z, gHand.position.z - base.z) << c.state;
        } else {
            EXPECT_EQ(gPlayerBlock.safePlatform, nullptr) << c.state << " " << c.ticks;
            EXPECT_EQ(gPlayerBlock.safePoint.x, unset.x) << c.state << " " << c.ticks;
        }
        gPlayerBlock.safePlatform = nullptr;
        InitPlatformList();
        ResetActorLists();
        solids.clear();
        // The hand's contacts were the cleared floor's triangles, as a freed level's are forgotten.
        for (CollisionTriangle*& t : handCol.contactTriangle) t = nullptr;
    }
}

TEST_F(PlatformTouch, SteeringUpTheSlopeUnderTheHandIsHelpedUpIt) {
    // A slope rising toward -x: its normal leans to +x. Steered up it (toward -x) the hand gains
    // the normal's lean times gravity toward -x; steered across or down it, nothing.
    const float k = 0.2f;
    const std::vector<Tri> slope = {{{-200, 40, -200}, {200, -40, 200}, {200, -40, -200}},
                                    {{-200, 40, -200}, {-200, 40, 200}, {200, -40, 200}}};
    const float nx = k / std::sqrt(1.0f + k * k);
    struct Case {
        Vec3 wanted;
        float push;
    } cases[] = {{{-1.0f, 0.0f, 0.0f}, -nx * 1.2f}, {{1.0f, 0.0f, 0.0f}, 0.0f}, {{0.0f, 0.0f, 1.0f}, 0.0f}, {{0.0f, 0.0f, 0.0f}, 0.0f}};
    AddSolid(slope);
    float plain = 0.0f;
    for (int run = 0; run < 2; run++) {
        for (const Case& c : cases) {
            Stand();
            gHand.position = gHand.prevPosition = {0.0f, 12.8f, 0.0f};
            State(HS_WALK);
            gPlayerBlock.ticksInState = 5;
            gPlayerBlock.wantedDir = run == 0 ? Vec3{0.0f, 0.0f, 0.0f} : c.wanted;
            UpdateActor(&gHand);
            ASSERT_EQ(handCol.onGround, 1);
            if (run == 0) {
                plain = gHand.velocity.x;
                break;
            }
            EXPECT_NEAR(gHand.velocity.x - plain, c.push, 1e-4f) << c.wanted.x << " " << c.wanted.z;
        }
    }
    gPlayerBlock.wantedDir = {0.0f, 0.0f, 0.0f};
}

TEST_F(PlatformTouch, TheGripOnAMovingLedgeRidesAlong) {
    struct Case {
        int16_t state;
        bool rides;
    } cases[] = {{HS_LEDGE_GRAB, true}, {HS_LEDGE_HANG_BACK, true}, {HS_LEDGE_CLIMB, true}, {HS_WALK, false}};
    for (const Case& c : cases) {
        Platform* ledge = Make({0.0f, 40.0f, 0.0f});
        ledge->actor.position = {3.0f, 42.0f, 0.0f};  // it moved (3, 2, 0) this tick
        Stand();
        State(c.state);
        gPlayerBlock.ledgePlatform = ledge;
        gPlayerBlock.ticksInState = 30;
        gGripPoint = {10.0f, 50.0f, 0.0f};
        UpdateHandState();
        EXPECT_FLOAT_EQ(gGripPoint.x, c.rides ? 13.0f : 10.0f) << c.state;
        EXPECT_FLOAT_EQ(gGripPoint.y, c.rides ? 52.0f : 50.0f) << c.state;
        gPlayerBlock.ledgePlatform = nullptr;
        InitPlatformList();
    }
}

// Freeing a platform under the ball, holding the hand and kept in the player block leaves no
// pointer to it or into its triangles.
TEST_F(PlatformTouch, FreeingAPlatformClearsThePlayersHoldersOfIt) {
    Platform* p = FloorPlatform();
    const int32_t n = ActorPolyCount(&p->actor);
    auto* planes = static_cast<CollisionTriangle*>(Jalloc(n * (int32_t)sizeof(CollisionTriangle), 1, "Plat_Plane"));
    memcpy(planes, p->actor.planes, (size_t)n * sizeof(CollisionTriangle));
    p->actor.planes = planes;
    Actor* ball = AddMover(gActBehTable[0], {0, 9.5f, 0}, kBallPhysics);
    Act_Shad shadow{};
    ball->shad = &shadow;
    for (int t = 0; t < 3; t++) UpdateActor(ball);
    ASSERT_TRUE(PlatformOwnsTriangle(p, ball->col->contactTriangle[0]));
    shadow.floor = ball->col->contactTriangle[0];
    PlayerBlock& pb = gPlayerBlock;
    pb.catapult = pb.carrierPlatform = pb.safePlatform = pb.ledgePlatform = p;
    pb.savedContacts[1] = pb.ledgeTriangle = pb.stickyFloor = &planes[1];
    FreePlatform(p, false);
    for (CollisionTriangle* t : ball->col->contactTriangle) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(shadow.floor, nullptr);
    EXPECT_EQ(ball->col->platformNow, nullptr);
    EXPECT_EQ(ball->col->touchedNow, nullptr);
    EXPECT_EQ(pb.catapult, nullptr);
    EXPECT_EQ(pb.carrierPlatform, nullptr);
    EXPECT_EQ(pb.safePlatform, nullptr);
    EXPECT_EQ(pb.ledgePlatform, nullptr);
    EXPECT_EQ(pb.savedContacts[1], nullptr);
    EXPECT_EQ(pb.ledgeTriangle, nullptr);
    EXPECT_EQ(pb.stickyFloor, nullptr);
    ball->shad = nullptr;
    UpdateActor(ball);  // falls, touching nothing freed
    RemoveActor(ball);
}

// A path waiting for the ball sets off at its touch, to stop at its next point; anything else of
// the ball's type that sets it off is spent.
TEST_F(PlatformTouch, APathWaitingForTheBallSetsOffAtItsTouch) {
    for (bool theBall : {true, false}) {
        Platform* p = FloorPlatform();
        AddPathPoint(p, 0.0f, 0.0f, 0.0f, 1);
        AddPathPoint(p, 0.0f, 50.0f, 0.0f, 1);
        p->path->wait = -3;
        Actor* toucher = theBall ? &gBall : AddMover(gActBehTable[0], {0, 9.5f, 0}, kBallPhysics);
        if (theBall) {
            gBall.position = gBall.prevPosition = {0.0f, 9.5f, 0.0f};
            gBall.flags = kBallPhysics;
        }
        toucher->type = kActorBall;
        for (int t = 0; t < 3 && p->path->wait == -3; t++) UpdateActor(toucher);
        EXPECT_EQ(p->path->wait, 1) << theBall;
        EXPECT_EQ(p->pathStopFlags, kStopAtNext);
        EXPECT_EQ(toucher->type, theBall ? kActorBall : kActorSpent);
        if (!theBall) RemoveActor(toucher);
        InitPlatformList();
    }
}

TEST_F(PlatformTouch, TouchingStartsCrumblesAndTeleportsAndABeltPushesWhatLandsOnIt) {
    Platform* p = FloorPlatform();
    p->crumble = static_cast<Plat_Crumb*>(Jalloc(sizeof(Plat_Crumb), 1, "Plat_Crumb"));
    p->crumble->delay = 40;
    p->flags |= kPlatConveyor;
    p->conveyorDirection = {2.0f, 0.0f, 0.0f};
    Actor* ball = AddMover(gActBehTable[0], {0, 40, 0}, kBallPhysics);
    ball->type = kActorBall;
    int t = 0;
    while (!ball->col->contactTriangle[0] && t++ < 60) UpdateActor(ball);
    ASSERT_NE(ball->col->contactTriangle[0], nullptr);
    EXPECT_EQ(p->crumble->counter, 1);
    EXPECT_GE(ball->velocity.x, 2.0f) << "the belt's push on landing";
    EXPECT_EQ(ball->col->platformNow == p || ball->col->touchedNow == p, true);
    // A pad: the touch starts the teleport and ends the collision of the tick.
    p->teleport = static_cast<Plat_Tele*>(Jalloc(sizeof(Plat_Tele), 1, "Plat_Tele"));
    *p->teleport = Plat_Tele{nullptr, 5, 5, {0.0f, 500.0f, 0.0f}, 1, kTeleOthers};
    ball->position = ball->prevPosition = {0.0f, 9.5f, 0.0f};
    ball->velocity = {0.0f, -1.0f, 0.0f};
    UpdateActor(ball);
    EXPECT_EQ(ball->stats->teleport, p->teleport);
    EXPECT_EQ(ball->col->onGround, 0) << "a teleporting actor is not on the ground";
    const Vec3 shrinking = ball->position;
    for (int i = 0; i < 5; i++) UpdateActor(ball);
    EXPECT_EQ(ball->position.y, shrinking.y) << "it does not move while it shrinks";
    UpdateActor(ball);
    EXPECT_GT(ball->position.y, 400.0f) << "it arrived";
}

}  // namespace
