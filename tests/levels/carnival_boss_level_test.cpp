// The carnival boss's arena of the demo through the real tick: the boss walks, throws its klospie
// and winds the carousel up, and is beaten in its three strengths by the ball's strikes. The test
// places the ball on the struck platform with a roll, and holds the boss where the spring or the
// glove comes down, so each strike lands; everything else is the arena's own.
#include "core/components.h"
#include "core/levels.h"
#include "core/maths.h"
#include "enemies/carnivalboss.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "levels/demo_world.h"
#include "player/ball.h"
#include "player/hand.h"
#include "world/platforms.h"

namespace {

struct CarnivalBossLevel : DemoLevelWorld {
    FakeClock clock;
    Actor* boss = nullptr;

    void Start() {
        WithoutGreeting();
        stnewlevel(kLevelCarnivalBoss);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        boss = NmeActor(0);
        ASSERT_NE(boss, nullptr);
        ASSERT_NE(boss->stats, nullptr);
    }
    int32_t Strength() const { return boss->stats->health; }
    // The ball rolls hard across the top of the platform (the slabs are 10 high, the ball's
    // radius 9), the hand far from it.
    void RollBallOn(Platform* p) {
        gBall.position = {p->actor.position.x - 20.0f, p->actor.position.y + 14.5f, p->actor.position.z};
        gBall.velocity = {4.0f, -0.5f, 0.0f};
    }
    // Runs until the boss's strength drops, with the boss held under where the blow falls (and,
    // for the glove, whose stand-in model has no reach of its own, just below its fist).
    bool RunUntilHit(int32_t ticks, const Vec3* (*blow)(), bool reach = false) {
        const int32_t before = Strength();
        if (RunLockstep(&clock, 1) != 1) return false;  // the strike lands
        gBall.position = {300.0f, 30.0f, 300.0f};  // out of the way of the blow
        gBall.velocity = {0.0f, 0.0f, 0.0f};
        for (int32_t t = 0; t < ticks && Strength() == before; t++) {
            if (const Vec3* at = blow()) boss->position = {at->x, reach ? at->y - 40.0f : boss->position.y, at->z};
            if (RunLockstep(&clock, 1) != 1) return false;
        }
        return Strength() == before - 1;
    }
};

const Vec3* SpringHeading() { return &gCarnivalSpring.position; }
const Vec3* GloveFist() {
    ActCol* c = gCarnivalSpring.col;
    return c && c->sphereCount >= 2 ? &c->spheres[1].centre : nullptr;
}

TEST_F(CarnivalBossLevel, TheBossWalksThrowsAndWindsTheCarousel) {
    Start();
    EXPECT_EQ(Strength(), 3);
    EXPECT_NE(gKlospieProp.model, nullptr);
    EXPECT_NE(gCarnivalSpring.model, nullptr);
    Platform* carousel = FindPlatform(10);
    ASSERT_NE(carousel, nullptr);
    ASSERT_NE(carousel->spin, nullptr);
    const float rate = carousel->spin->speed;
    const Vec3 start = boss->position;
    bool walked = false, threw = false;
    for (int t = 0; t < 260; t++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        walked = walked || VecDist(&boss->position, &start) > 20.0f;
        threw = threw || gProjectileCount > 0;
    }
    EXPECT_TRUE(walked);
    EXPECT_TRUE(threw) << "the klospie is thrown as the throw passes its frame";
    EXPECT_GT(carousel->spin->speed, rate) << "the wind-up speeds the carousel";
    EXPECT_EQ(Strength(), 3) << "nothing struck the boss";
}

TEST_F(CarnivalBossLevel, TheSpringTheGloveAndTheDropBeatTheBoss) {
    Start();
    Platform* first = FindPlatform(1);
    Platform* second = FindPlatform(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Strength 3: a strike on the first target launches the spring, which bursts over the boss.
    RollBallOn(first);
    ASSERT_TRUE(RunUntilHit(200, SpringHeading)) << "strength " << Strength();
    EXPECT_EQ(Strength(), 2);
    EXPECT_GT(NmeHitCounter(0), 0) << "the boss bar flashes";
    EXPECT_NE(FindPlatform(4)->path->wait, -101) << "the struck target's partner started";

    // A second strike on the first target does nothing: its partner has gone.
    RollBallOn(first);
    ASSERT_EQ(RunLockstep(&clock, 20), 20);
    EXPECT_EQ(Strength(), 2);
    EXPECT_EQ(gCarnivalSpring.col->sphereCount, 1) << "no glove yet";

    // Strength 2: a strike on the second target brings the glove, whose fist punches the boss.
    RollBallOn(second);
    ASSERT_TRUE(RunUntilHit(120, GloveFist, true)) << "strength " << Strength();
    EXPECT_EQ(Strength(), 1);

    // Strength 1: the wind-up makes the carousel fast, the perches take turns, and a strike on
    // the low perch drops the spring on the boss.
    Platform* perch = FindPlatform(6);
    ASSERT_NE(perch, nullptr);
    Platform* other = FindNextPlatform(perch, 6);
    ASSERT_NE(other, nullptr);
    bool swapping = false;
    for (int t = 0; t < 600 && !swapping; t++) {
        const float before = perch->actor.position.y;
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        swapping = perch->actor.position.y != before;
    }
    ASSERT_TRUE(swapping) << "the carousel never ran fast";
    // The ball rolls onto whichever perch is low until the spring drops.
    for (int t = 0; t < 16 && !(gCarnivalSpring.flags & 0x1); t++) {
        RollBallOn(perch->actor.position.y == 151.0f ? perch : other);
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
    ASSERT_TRUE(gCarnivalSpring.flags & 0x1) << "the spring never dropped";
    gBall.position = {-300.0f, 30.0f, -300.0f};
    bool dead = false;
    for (int t = 0; t < 200 && !dead; t++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        dead = Strength() == 0;
    }
    EXPECT_TRUE(dead) << "strength " << Strength();
    EXPECT_NE(boss->lifeState, 1) << "the boss is killed";
}

}  // namespace
