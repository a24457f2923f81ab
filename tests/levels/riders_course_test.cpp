// The assault course's riders through the real tick: the ball and the hand stay on the lift up
// and down, the turntable turns what stands on it, the belt carries the ball and lets it go with
// its push, the teleport pads send the ball and the hand across the run, and the catapult's arm
// holds the hand until it throws; the bounce pad throws the ball and the hand back higher.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/components.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/view.h"
#include "levels/demo_world.h"
#include "player/catapult.h"
#include "player/hand.h"
#include "world/platforms.h"

namespace {

struct Riders : CourseRun {
    void SetUp() override {
        CourseRun::SetUp();
        Start();
        PlayThroughOpening(&clock);
    }
    // The height of the platform's model top above its position, from the model itself.
    static float TopOf(const Platform* p) {
        const Mesh* mesh = p->actor.model->root->mesh;
        float top = -1e9f;
        for (int32_t i = 0; i < mesh->vertCount; i++) top = std::max(top, mesh->positions[i].y * p->actor.scale.y);
        return top;
    }
    static void Place(Actor* a, Vec3 at) {
        a->position = a->prevPosition = at;
        a->velocity = {0.0f, 0.0f, 0.0f};
    }
    // Ticks until the lift begins a run in the given direction (1 up, -1 down).
    void UntilLiftLeaves(Platform* lift, int direction) {
        for (int t = 0; t < 400; t++) {
            const float before = lift->actor.position.y;
            Tick();
            const float moved = lift->actor.position.y - before;
            if (direction > 0 ? moved > 0.0f : moved < 0.0f) return;
        }
        FAIL() << "the lift never moved that way";
    }
};

// Put on the lift as it starts down, the ball rides the whole way down on its top, resting:
// it neither falls behind nor bounces.
TEST_F(Riders, TheBallStaysOnTheDescendingLift) {
    Platform* lift = FindPlatform(1);
    ASSERT_TRUE(lift && lift->path);
    const float top = TopOf(lift);
    UntilLiftLeaves(lift, 1);
    while (lift->actor.position.y < 80.0f) Tick();  // up to its top end, where it rests
    Place(&gBall, {lift->actor.position.x, lift->actor.position.y + top + 9.0f, lift->actor.position.z});
    int down = 0;
    for (int t = 0; t < 120; t++) {
        const float before = lift->actor.position.y;
        Tick();
        if (lift->actor.position.y >= before) continue;
        down++;
        EXPECT_NEAR(gBall.position.y - (lift->actor.position.y + top), 9.0f, 0.05f) << "tick " << t;
        EXPECT_EQ(gBall.col->platformNow, lift) << "tick " << t;
    }
    EXPECT_GE(down, 30);
}

// The hand stood on the lift rides up with it and down again, on its top all the way.
TEST_F(Riders, TheHandRidesTheLiftUpAndDown) {
    Platform* lift = FindPlatform(1);
    ASSERT_TRUE(lift && lift->path);
    const float top = TopOf(lift);
    Place(&gBall, {0.0f, 20.0f, -100.0f});  // out of the way
    while (lift->actor.position.y > 0.0f) Tick();
    Place(&gHand, {lift->actor.position.x, lift->actor.position.y + top + gHand.radius, lift->actor.position.z});
    Tick(3);
    int up = 0, down = 0;
    float highest = 0.0f;
    for (int t = 0; t < 220; t++) {
        const float before = lift->actor.position.y;
        Tick();
        const float moved = lift->actor.position.y - before;
        const float above = gHand.position.y - (lift->actor.position.y + top);
        highest = std::max(highest, lift->actor.position.y);
        if (moved == 0.0f) continue;
        (moved > 0.0f ? up : down)++;
        EXPECT_NEAR(above, gHand.radius, 1.5f) << "tick " << t;
        EXPECT_NEAR(gHand.position.x, lift->actor.position.x, 1.0f) << "tick " << t;
    }
    EXPECT_EQ(highest, 80.0f);
    EXPECT_GE(up, 30);
    EXPECT_GE(down, 30);
}

// A ball set on the turning table stays on it, at its distance from the centre, while the table
// turns it round by a quarter.
TEST_F(Riders, TheTurntableTurnsTheBallWithIt) {
    Platform* table = FindPlatform(2);
    ASSERT_TRUE(table && table->spin);
    const float top = TopOf(table);
    const Vec3 c = table->actor.position;
    Place(&gBall, {c.x + 15.0f, c.y + top + 9.0f, c.z});
    Tick(2);
    const float start = std::atan2(gBall.position.z - c.z, gBall.position.x - c.x);
    const float r0 = std::hypot(gBall.position.x - c.x, gBall.position.z - c.z);
    ASSERT_GT(r0, 5.0f);
    const float table0 = table->spin->angles.y;
    float turned = 0.0f;
    for (int t = 0; t < 120 && std::fabs(turned) < 1.5f; t++) {
        Tick();
        turned = (float)AngleDiff(table->spin->angles.y, table0);
        const float r = std::hypot(gBall.position.x - c.x, gBall.position.z - c.z);
        EXPECT_NEAR(r, r0, 1.0f) << "tick " << t;
        EXPECT_EQ(gBall.col->platformNow, table) << "tick " << t;
    }
    ASSERT_GE(std::fabs(turned), 1.5f) << "the table turned a quarter";
    const float now = std::atan2(gBall.position.z - c.z, gBall.position.x - c.x);
    // Seen from above the ball went round as far as the table did, the way its surface went.
    EXPECT_NEAR(std::fabs((float)AngleDiff(now, start)), std::fabs(turned), 0.1f);
}

// The belt carries the ball along itself toward the start, and the ball rolls on off its end
// with the belt's push.
TEST_F(Riders, TheBeltCarriesTheBallAndItsPushOutlastsIt) {
    Platform* belt = FindPlatform(20);
    ASSERT_TRUE(belt && (belt->flags & kPlatConveyor));
    const float top = TopOf(belt);
    const Vec3 c = belt->actor.position;
    Place(&gBall, {c.x, c.y + top + 9.0f, c.z + 15.0f});
    Tick(4);
    const float z0 = gBall.position.z;
    Tick(6);
    EXPECT_NEAR(gBall.position.z - z0, -9.0f, 1.0f) << "1.5 a tick";
    EXPECT_NEAR(gBall.position.x, c.x, 0.5f);
    int t = 0;
    while (gBall.col->platformNow == belt && t++ < 100) Tick();
    ASSERT_NE(gBall.col->platformNow, belt);
    Tick();
    EXPECT_LE(gBall.velocity.z, -1.4f) << "off the belt it keeps the push";
}

// The ball dropped on the pad by the plank shrinks away, comes out by the far pad and grows back
// there; the hand on the far pad is sent back, and the camera comes along.
TEST_F(Riders, TheTeleportPadsSendTheBallAndTheHandAcross) {
    Platform* near = FindPlatform(21);
    Platform* far = FindPlatform(22);
    ASSERT_TRUE(near && far && near->teleport && far->teleport);
    EXPECT_EQ(near->teleport->target, far);
    const float whole = gBall.scale.x;
    Place(&gBall, {near->actor.position.x, near->actor.position.y + TopOf(near) + 10.0f, near->actor.position.z});
    int t = 0;
    while (!gBall.stats->teleport && t++ < 20) Tick();
    ASSERT_NE(gBall.stats->teleport, nullptr) << "the ball touched the pad";
    Tick(5);
    EXPECT_LT(gBall.scale.x, whole) << "shrinking";
    Tick(6);
    EXPECT_NEAR(gBall.position.x, far->actor.position.x, 2.0f);
    EXPECT_NEAR(gBall.position.z, far->actor.position.z - 30.0f, 2.0f);
    Tick(12);
    EXPECT_EQ(gBall.stats->teleport, nullptr);
    EXPECT_EQ(gBall.scale.x, whole);
    Tick(20);
    EXPECT_EQ(gBall.stats->teleport, nullptr) << "it came out beside the pad, not on it";

    Place(&gHand, {far->actor.position.x, far->actor.position.y + TopOf(far) + gHand.radius + 1.0f, far->actor.position.z});
    t = 0;
    while (!gHand.stats->teleport && t++ < 20) Tick();
    ASSERT_NE(gHand.stats->teleport, nullptr) << "the hand touched the pad";
    const float eyeX = gCameraEye.position.x;
    Tick(12);
    EXPECT_NEAR(gHand.position.x, 110.0f, 3.0f);
    EXPECT_NEAR(gHand.position.z, 150.0f, 3.0f);
    EXPECT_GT(gCameraEye.position.x - eyeX, 150.0f) << "the camera moved with the hand";
    Tick(12);
    EXPECT_EQ(gHand.stats->teleport, nullptr);
    EXPECT_EQ(gHand.scale.x, 0.05f);
}

// The hand stepping into the catapult's cup is held on the arm while it winds back, riding it, and
// is then thrown down the run from the cup.
TEST_F(Riders, TheCatapultHoldsTheHandOnItsArmUntilItThrows) {
    Platform* cat = FindPlatform(4);
    ASSERT_TRUE(cat && cat->catapult && cat->spin);
    Place(&gBall, {0.0f, 20.0f, -100.0f});  // out of the way
    const Vec3 cup = {cat->actor.position.x, cat->actor.position.y + TopOf(cat) + gHand.radius + 1.0f, cat->actor.position.z};
    Place(&gHand, cup);
    int waited = 0;
    float highest = 0.0f, farthest = 0.0f;
    for (int t = 0; t < 60; t++) {
        Tick();
        if (cat->catapult->fire > 0) {
            waited++;
            EXPECT_EQ(gHand.col->platformNow, cat) << "tick " << t;
            EXPECT_LT(VecDist(&gHand.position, &cup), 12.0f) << "tick " << t;
        }
        if (cat->catapult->fire < 0) {
            highest = std::max(highest, gHand.position.y);
            farthest = std::max(farthest, std::fabs(gHand.position.z - cup.z));
        }
    }
    EXPECT_EQ(waited, cat->catapult->fireDelay);
    EXPECT_GT(highest, cup.y + 50.0f);
    EXPECT_GT(farthest, 100.0f);
}

// The bounce pad stands on the run's floor, its foot on the floor's top. The ball dropped on it
// from a height comes back off it higher than off the floor beside it from the same height, and
// it is the pad the ball met.
TEST_F(Riders, TheBouncePadOnTheFloorThrowsTheBallBackHigherThanTheFloor) {
    Platform* pad = FindPlatform(5);
    ASSERT_TRUE(pad && pad->bounceBoost > 1.0f);
    const float top = TopOf(pad);
    EXPECT_NEAR(pad->actor.position.y - top, 5.0f, 1e-4f) << "its foot on the floor's top";
    const struct {
        const char* what;
        float x, z, surface;
        const Platform* met;
    } cases[] = {
        // Off the pad's middle, where its top's two triangles meet along their edge.
        {"the pad", pad->actor.position.x + 15.0f, pad->actor.position.z - 6.0f, pad->actor.position.y + top, pad},
        {"the floor beside it", 40.0f, -260.0f, 5.0f, nullptr},
    };
    float rebound[2] = {};
    for (int i = 0; i < 2; i++) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        Place(&gBall, {c.x, c.surface + 9.0f + 60.0f, c.z});
        bool struck = false;
        const Platform* met = nullptr;
        for (int t = 0; t < 80; t++) {
            const float falling = gBall.velocity.y;
            Tick();
            if (!struck && falling < 0.0f && gBall.velocity.y > 0.0f) {
                struck = true;
                met = gBall.col->touchedNow;
            }
            if (struck) rebound[i] = std::max(rebound[i], gBall.position.y - 9.0f - c.surface);
            if (struck && gBall.velocity.y <= 0.0f) break;
        }
        ASSERT_TRUE(struck) << "the ball never came back up";
        EXPECT_EQ(met, c.met);
    }
    EXPECT_GT(rebound[1], 5.0f) << "the floor throws it back too";
    EXPECT_GT(rebound[0], rebound[1] * 1.3f) << rebound[0] << " off the pad, " << rebound[1] << " off the floor";
}

// The hand jumping on the bounce pad springs off it into a jump again each time it comes down,
// higher each time; jumping on the floor beside it, it lands and stays.
TEST_F(Riders, TheHandJumpingOnTheBouncePadSpringsOffHigherEachTime) {
    Platform* pad = FindPlatform(5);
    ASSERT_TRUE(pad && pad->bounceBoost > 1.0f);
    const float top = pad->actor.position.y + TopOf(pad);
    Place(&gBall, {0.0f, 20.0f, -100.0f});  // out of the way
    const struct {
        const char* what;
        float x, z, surface;
        bool springs;
    } cases[] = {
        {"the pad", pad->actor.position.x + 15.0f, pad->actor.position.z - 6.0f, top, true},
        {"the floor beside it", 40.0f, -260.0f, 5.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place(&gHand, {c.x, c.surface + gHand.radius, c.z});
        Tick(5);
        // Each jump off the surface starts where the hand turns from coming down to going up;
        // its peak is the highest it then gets above the surface.
        std::vector<float> peaks;
        float rising = gHand.velocity.y;
        auto note = [&] {
            if (gHand.velocity.y > 0.0f && rising <= 0.0f) peaks.push_back(0.0f);
            if (!peaks.empty()) peaks.back() = std::max(peaks.back(), gHand.position.y - gHand.radius - c.surface);
            rising = gHand.velocity.y;
        };
        PressFor(&clock, kBindA, 3, note);
        for (int t = 0; t < 150; t++) {
            Tick();
            note();
        }
        if (!c.springs) {
            EXPECT_EQ(peaks.size(), 1u) << "the jump it was given, and no more";
            EXPECT_NEAR(gHand.position.y - c.surface, gHand.radius, 1.5f) << "it stands on the floor";
            continue;
        }
        ASSERT_GE(peaks.size(), 2u) << "it springs off the pad again and again";
        EXPECT_GT(peaks[1], peaks[0]) << peaks[0] << " then " << peaks[1];
    }
}

}  // namespace
