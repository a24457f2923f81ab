// The movement step: fall speed caps in and out of water, the upward cap, turning the short way
// round, the rest hold, rolling on belts, squash directions, the motion table's check and a finished enemy.
#include <cmath>

#include "core/maths.h"
#include "player/physics_fixture.h"
#include "support/log_capture.h"
#include "world/platforms.h"

namespace {

struct Movement : PhysicsWorld {};

// An actor without collision falls by gravity to its terminal speed.
TEST_F(Movement, FallSpeedCaps) {
    struct Case {
        const char* what;
        uint8_t inWater;
        uint32_t flags;
        float terminal;
    } cases[] = {
        {"in the air", 0, 0, -15.0f},
        {"sinking in water", 1, 0, -3.75f},
        {"floating in water", 1, kActFloats, -15.0f},
        {"without limits", 0, kActNoLimit, -100000.0f},
    };
    for (const Case& c : cases) {
        ActBeh row = gActBehTable[0];
        row.airDamp = 1.0f;
        Actor* a = AddMover(row, {0, 0, 0}, kActGravity | c.flags);
        a->col = nullptr;
        a->stats->waterState = c.inWater;
        float g = c.inWater && !(c.flags & kActFloats) ? 1.2f / 2.5f : 1.2f;
        a->velocity.y = c.terminal + g * 0.5f;  // one step above its cap
        Run(a, 3);
        EXPECT_FLOAT_EQ(a->velocity.y, c.terminal) << c.what;
    }
}

TEST_F(Movement, AnUpwardSpeedAbove15IsCutUnlessUnlimited) {
    for (uint32_t flags : {0u, kActNoLimit}) {
        ActBeh row = gActBehTable[0];
        row.airDamp = 1.0f;
        Actor* a = AddMover(row, {0, 0, 0}, flags);
        a->col = nullptr;
        a->velocity.y = 20.0f;
        UpdateActor(a);
        EXPECT_FLOAT_EQ(a->velocity.y, flags ? 20.0f : 15.0f);
    }
}

TEST_F(Movement, TurningGoesTheShortWayRound) {
    struct Case {
        float from, to;
        uint8_t mode;
        float after;
    } cases[] = {
        {6.2f, 0.1f, 2, 0.1f},             // up through a whole turn, not down through pi
        {0.1f, 6.2f, 2, 6.2f},
        {1.0f, 2.0f, 2, 1.0f + 0.5f},      // capped by the turn rate
        {1.0f, 1.4f, 1, 1.2f},             // half the difference
        {1.0f, 1.005f, 1, 1.005f},         // close enough snaps
    };
    for (const Case& c : cases) {
        ActBeh row = gActBehTable[0];
        row.maxTurn = 0.5f;
        row.turnMode[1] = c.mode;
        Actor* a = AddMover(row, {0, 0, 0}, 0);
        a->angles.y = c.from;
        a->targetAngles.y = c.to;
        TurnActorAngle(a, 1);
        float expected = WrapAngle(c.after);
        EXPECT_NEAR(a->angles.y, expected, 1e-4f) << c.from << " -> " << c.to;
    }
    // From 6.2 toward 0.1 the first step passes 2 pi and wraps to a small angle.
    ActBeh row = gActBehTable[0];
    row.maxTurn = 0.1f;
    row.turnMode[1] = 2;
    Actor* a = AddMover(row, {0, 0, 0}, 0);
    a->angles.y = 6.2f;
    a->targetAngles.y = 0.1f;
    TurnActorAngle(a, 1);
    EXPECT_NEAR(a->angles.y, 6.3f - kTwoPiF, 1e-4f);
}

// On flat ground that holds (a grippy surface): slower than the rest speed stops at once; up
// to half again loses 5 % a tick on top of its ground drag; faster keeps its drag only.
TEST_F(Movement, TheRestHoldStopsSlowActors) {
    AddSolid(FloorSquare(0, 0, 0, 200), 1);
    const float drag = gActBehTable[1].airDamp;
    struct Case {
        float speed;
        float after;
    } cases[] = {{0.05f, 0.0f}, {0.12f, 0.12f * drag * 0.95f}, {1.0f, 1.0f * drag}};
    for (const Case& c : cases) {
        Actor* a = AddMover(gActBehTable[1], {0, 9.0f, 0}, kBallPhysics);  // no bounce, no squash
        Run(a, 3);  // settled onto the floor
        a->velocity = {c.speed, -1.2f, 0.0f};
        UpdateActor(a);
        EXPECT_NEAR(a->velocity.x, c.after, 1e-5f) << c.speed;
        RemoveActor(a);
    }
}

// A ball on the ground rolls by what it moved itself: not by a belt's push, whether it stands on
// the belt or only touches it; a whirlpool's draw and plain ground roll it as they move it.
TEST_F(Movement, ABallRollsByItsOwnMotionOnABelt) {
    struct Case {
        const char* what;
        bool beltBefore, beltUnder, resting;
        float pull;
        Vec3 position;
        float angle;
    } cases[] = {
        {"off any belt: from where it was", false, false, true, 0.0f, {2, 0, 0}, 2.0f / 4.0f},
        {"carried without moving", true, true, true, 0.0f, {4, 0, 0}, 0.0f},
        {"carried and moving on", true, true, true, 0.0f, {5, 0, 0}, 1.0f / 4.0f},
        {"touching the belt", true, true, false, 0.0f, {5, 0, 0}, 1.0f / 4.0f},
        {"drawn by a whirlpool", true, true, true, 2.0f, {4, 0, 0}, 3.0f / 4.0f},
    };
    for (const Case& c : cases) {
        Platform belt{};
        belt.flags = kPlatConveyor;
        belt.conveyorDirection = {3, 0, 0};
        belt.conveyorSpeed = c.pull;
        belt.actor.position = {100, 0, 0};
        CollisionTriangle floor{};
        floor.normal = {0, 1, 0};
        ActCol col{};
        col.contactTriangle[0] = &floor;
        col.contactResting[0] = c.resting;
        col.platformBefore = c.beltBefore ? &belt : nullptr;
        if (c.beltUnder) (c.resting ? col.platformNow : col.touchedNow) = &belt;
        Actor ball{};
        ball.col = &col;
        ball.flags = kActQuatSpin;
        ball.radius = 4.0f;
        ball.prevPosition = {0, 0, 0};
        ball.platformPoint = {1, 0, 0};
        ball.position = c.position;
        RollObject(&ball, 0.0f, 0.0f);
        EXPECT_NEAR(ball.spin.angle, c.angle, 1e-5f) << c.what;
    }
}

TEST_F(Movement, SquashingAlongAnyDirectionKeepsTheAxisSound) {
    const Vec3 dirs[] = {{0, 1, 0}, {0, -1, 0}, {0, 5, 0}, {3, -4, 0}};
    for (const Vec3& d : dirs) {
        Actor* a = AddMover(gActBehTable[0], {0, 0, 0}, 0);
        SquashActor(a, &d, 0.3f, 0.4f);
        const Quat& q = a->stats->squashAxis;
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
        // The axis turns y onto the direction.
        Vec3 y = {0, 1, 0}, turned, unit = d;
        VecNormalize(&unit);
        VecRotateByQuat(&turned, &y, &q);
        EXPECT_NEAR(turned.y, unit.y, 1e-4f);
        EXPECT_FLOAT_EQ(a->stats->squashAmount, 0.3f * 0.9f);
    }
}

TEST_F(Movement, TheBallsWobbleEndsOnceItFades) {
    Actor* a = AddMover(gActBehTable[0], {0, 0, 0}, 0);
    a->col = nullptr;
    const Vec3 up = {0, 1, 0};
    SquashActor(a, &up, 0.4f, 0.4f);
    int ticks = 0;
    while (a->stats->squashAmount != 0.0f && ticks < 200) UpdateActor(a), ticks++;
    EXPECT_GT(ticks, 5);
    EXPECT_LT(ticks, 200);
    EXPECT_FLOAT_EQ(a->stats->squashAcross, 1.0f);
}

TEST_F(Movement, EveryMotionRowHasCapsAndDivisors) {
    ActBeh kept = gActBehTable[20];
    gActBehTable[20].speedCap = 0.0f;
    gActBehTable[20].sphereStep = 0.0f;
    LogCapture log;
    CheckActBehTable();
    EXPECT_TRUE(log.Contains("CheckActBehTable: motion row 20"));
    for (const ActBeh& r : gActBehTable) {
        EXPECT_GT(r.speedCap, 0.0f);
        EXPECT_GT(r.waterLineDiv, 0.0f);
        EXPECT_GT(r.sphereStep, 0.0f);
        EXPECT_GT(r.maxTurn, 0.0f);
    }
    gActBehTable[20] = kept;
    EXPECT_FLOAT_EQ(gActBehTable[12].mass, 999999.0f);
    EXPECT_EQ(gActBehTable[0].kindFlags, 0x0060493Du);
}

int32_t gHandedBack = -1;
TEST_F(Movement, AFinishedEnemyOutsideTheEnemyArrayIsOnlyTakenOff) {
    gEnemyCount = [] { return (int32_t)2; };
    gEnemyDyingDone = [](Actor*, int32_t i) { gHandedBack = i; };
    for (int8_t index : {1, 5}) {
        gHandedBack = -1;
        Actor* a = AddMover(gActBehTable[7], {0, 0, 0}, 0);
        a->stats->enemyIndex = index;
        a->lifeState = 2;
        LogCapture log;
        UpdateActor(a);
        EXPECT_EQ(a->lifeState, 0);
        EXPECT_EQ(a->activeLink.next, nullptr);
        EXPECT_EQ(gHandedBack, index == 1 ? 1 : -1);
        EXPECT_EQ(log.Contains("UpdateActor: enemy index 5 of 2"), index == 5);
    }
    gEnemyCount = nullptr;
    gEnemyDyingDone = nullptr;
}

}  // namespace
