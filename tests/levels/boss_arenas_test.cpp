// The demo's boss arenas through the real tick: each boss level is started, run in lockstep and
// fought to the boss's end. Where a player would throw, slam or roll the ball, the test deals the
// hit: it puts the ball, the hand or the enemy's touch flag where the hit happens and lets the
// tick do the rest.
#include <cmath>

#include "audio/sound.h"
#include "core/maths.h"
#include "enemies/enemies.h"
#include "enemies/fearboss.h"
#include "enemies/prehistboss.h"
#include "enemies/projectiles.h"
#include "enemies/threepartboss.h"
#include "levels/demo_world.h"
#include "player/ball.h"
#include "player/hand.h"
#include "world/platforms.h"

namespace {

constexpr uint32_t kBallTouched = 0x4000000;

struct BossArena : DemoLevelWorld {
    LogCapture log;
    FakeClock clock;
    void Start(uint8_t level) {
        stnewlevel(level);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    }
    void Tick(int n = 1) { ASSERT_EQ(RunLockstep(&clock, n), n); }
    // Runs ticks until the test holds, at most n; false when it never did.
    template <typename F>
    bool TickUntil(int n, F done) {
        for (int i = 0; i < n && !done(); i++)
            if (RunLockstep(&clock, 1) != 1) return false;
        return done();
    }
    static int32_t Anim(const NmeRecord& e) { return e.actor.anim ? e.actor.anim->current : -1; }
    static int8_t Strength(const NmeRecord& e) { return e.actor.stats ? e.actor.stats->health : -1; }
};

TEST_F(BossArena, TheThreePartBossIsHitThreeTimesThenItsCrabAndItsSpitterFall) {
    Start(kLevelAtlantisBoss);
    ASSERT_EQ(gNmeCount, 4);  // the three, and the rival after them
    ASSERT_EQ(ThreePartRoles(), 7u);
    EXPECT_FALSE(log.Contains("three-part boss:"));
    NmeRecord& big = gNmeArray[0];
    NmeRecord& crab = gNmeArray[1];
    NmeRecord& spitter = gNmeArray[2];
    Tick(40);
    // The riders sit on their seats while the creature swims its round.
    EXPECT_GT(VecDistXZ(&big.spawn, &big.actor.position), 20.0f);
    EXPECT_EQ(VecDist(&crab.actor.position, &big.actor.col->spheres[1].centre), 0.0f);
    EXPECT_FLOAT_EQ(spitter.actor.position.y, big.actor.col->spheres[2].centre.y - 8.0f);
    EXPECT_EQ(Strength(big), 5);
    // Three balls from the air: the first two set it spinning, the third throws the riders off.
    for (int hit = 1; hit <= 3; hit++) {
        SCOPED_TRACE(hit);
        gBall.position = {big.actor.position.x, big.actor.position.y + 80.0f, big.actor.position.z};
        gBall.velocity = {};
        gBall.col->onGround = 0;
        big.actor.flags |= kBallTouched;
        Tick();
        EXPECT_EQ(Strength(big), 5 - hit);
        EXPECT_EQ(big.statsCounter, 20);  // the boss bar's pop
        if (hit < 3) {
            EXPECT_EQ(big.state, 0);
            EXPECT_FLOAT_EQ(fabsf(big.actor.angularVelocity.y), 0.6f);
            // While it spins a further hit does not count.
            big.actor.flags |= kBallTouched;
            gBall.col->onGround = 0;
            Tick();
            EXPECT_EQ(Strength(big), 5 - hit);
            ASSERT_TRUE(TickUntil(100, [&] { return big.wait == 0; }));
        }
    }
    EXPECT_EQ(big.state, 2);
    EXPECT_EQ(crab.state, 1);
    EXPECT_EQ(spitter.state, 1);
    // It spins out past the arena's edge and dies.
    ASSERT_TRUE(TickUntil(200, [&] { return big.actor.lifeState != 1; }));
    EXPECT_GT(sqrtf(big.actor.position.x * big.actor.position.x + big.actor.position.z * big.actor.position.z), 470.0f);
    // The crab walks on its own; upright a slam only bounces the hand...
    ASSERT_TRUE(TickUntil(200, [&] { return Anim(crab) == 15 && crab.actor.col->onGround; }));
    crab.flags |= kNmeTouched;
    Tick();
    EXPECT_EQ(crab.state, 250);  // ...unless it walks: then it is flipped on its back
    EXPECT_EQ(gHand.stats->handState, HS_SLAM_LAND);
    crab.flags |= kNmeTouched;
    Tick();
    EXPECT_NE(crab.actor.lifeState, 1);
    EXPECT_EQ(Strength(big), 1);
    EXPECT_EQ(spitter.state, 2);
    // The spitter climbs over the hand, drops, and lies open to the ball after its landing.
    float highest = 0.0f;
    ASSERT_TRUE(TickUntil(400, [&] {
        highest = fmaxf(highest, spitter.actor.position.y - gHand.position.y);
        return (spitter.flags & kNmeVulnerable) != 0;
    }));
    EXPECT_GE(highest, 250.0f);
    EXPECT_EQ(spitter.coolDown, 2000);
    NmeBallTouch(&spitter.actor);
    ASSERT_TRUE(TickUntil(100, [&] { return spitter.actor.lifeState == 0; }));
    EXPECT_EQ(Strength(big), 0);
    EXPECT_EQ(gCurrentSong, 4 * gWorld + 32);  // the world's winning song
}

TEST_F(BossArena, ThePrehistoricBossLobsFireballsAndFallsToThreeSnowBalls) {
    Start(kLevelPrehistBoss);
    ASSERT_EQ(gNmeCount, 2);  // the boss, and the rival after it
    NmeRecord& boss = gNmeArray[0];
    ASSERT_EQ(boss.actor.type, 34);
    ASSERT_EQ(Strength(boss), 3);
    // The hand far off: fireballs.
    int fireballs = 0;
    for (int i = 0; i < 100; i++) {
        Tick();
        for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next) fireballs += p->type == 23;
    }
    EXPECT_GT(fireballs, 0);
    for (int hit = 1; hit <= 3; hit++) {
        SCOPED_TRACE(hit);
        ASSERT_TRUE(TickUntil(300, [&] { return Anim(boss) != 12 && Anim(boss) != 3; }));
        gBall.col->spheres[0].radius = 20.0f;  // a snow-covered ball, rolled fast into it
        gBall.velocity = {6.0f, 0.0f, 0.0f};
        EXPECT_TRUE(PrehistBallTouch(&boss));
        EXPECT_EQ(Strength(boss), 3 - hit);
        EXPECT_EQ(NmeHitCounter(0), 20u);  // the word the boss bar's pop reads
        EXPECT_EQ(gBall.position.y, gHand.position.y + 100.0f);  // the ball is put back over the hand
        Tick();
    }
    // Its death explodes at frame 207 and brings the exit up beside the hand.
    Platform* exit = FindPlatform(20);
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(TickUntil(400, [&] { return exit->path->current == 1; }));
    EXPECT_EQ(exit->actor.position.x, 0.0f);
    EXPECT_EQ(gCurrentSong >= 4 * gWorld + 32 && gCurrentSong <= 4 * gWorld + 33, true);
    ASSERT_TRUE(TickUntil(200, [&] { return boss.actor.anim->finished != 0; }));
    Tick();
    EXPECT_EQ(boss.wait, 200);  // it holds still, smoking
}

// With the display up, so that the boss model's sprites find their textures.
struct DrawnBossArena : BossArena {
    DrawnBossArena() { display = true; }
};

TEST_F(DrawnBossArena, TheFearBossIsStruckByASlamsArcAndFallsWhenTheFuseIsLit) {
    Start(kLevelFearBoss);
    ASSERT_EQ(gNmeCount, 2);  // the boss, and the rival after it
    NmeRecord& boss = gNmeArray[0];
    ASSERT_EQ(boss.actor.type, 32);
    Tick(30);
    EXPECT_FALSE(log.Contains("hand sprites"));  // both sparking hands were found
    // The hand slams onto lift 1 with the boss standing across the arc to its partner.
    Platform* lift = FindPlatform(1);
    Platform* partner = FindPlatform(5);
    ASSERT_TRUE(lift && partner);
    boss.actor.position = {0.0f, boss.actor.position.y, 0.0f};
    gHand.position = {lift->actor.position.x, lift->actor.position.y + 80.0f, lift->actor.position.z};
    gHand.velocity = {};
    SetHandState(HS_SLAM_DIVE);
    ASSERT_TRUE(TickUntil(40, [&] { return lift->path->current == 1; }));
    EXPECT_EQ(partner->path->current, 3);
    EXPECT_GT(boss.effectTicks[0], 0);  // stunned by the arc
    // The ball dropped onto the fuse starts the lid, and the boss's end begins.
    Platform* fuse = FindPlatform(9);
    gBall.position = {fuse->actor.position.x, fuse->actor.position.y + 120.0f, fuse->actor.position.z};
    gBall.velocity = {};
    ASSERT_TRUE(TickUntil(100, [&] { return FearBossDeathCounter() > 0; }));
    Platform* gate = FindPlatform(30);
    ASSERT_TRUE(TickUntil(120, [&] { return FearBossDeathCounter() == 1; }));
    EXPECT_EQ(Anim(boss), 2);
    EXPECT_EQ(boss.actor.flags & 0x19u, 0u);  // it no longer falls or collides
    EXPECT_EQ(gate->path->current, 1);        // the exit rises
    EXPECT_EQ(gCurrentSong >= 4 * gWorld + 32 && gCurrentSong <= 4 * gWorld + 33, true);
    // The staircase trigger lays the lifts out as steps up and down the ring.
    ASSERT_TRUE(TickUntil(600, [&] { return FindPlatform(21)->path->current == 1 && FearElevatorsTravelling() == 0; }));
    ASSERT_TRUE(TickUntil(200, [&] { return FearElevatorsTravelling() == 0 && FindPlatform(5)->path->current == 4; }));
    const uint8_t steps[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int16_t t = 1; t <= 8; t++) EXPECT_EQ(FindPlatform(t)->path->current, steps[t - 1]) << t;
}

}  // namespace
