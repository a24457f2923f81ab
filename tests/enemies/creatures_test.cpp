// The ordinary creatures' timings on one enemy standing alone: frame cues, the knock-over's slam
// window, the hide-and-peep edge, the charge's pause and rest, the runner's mount test and dust,
// the sorcerer's spell, and the hub creature's song.
#include "enemies/creatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/components.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "core/progress.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "enemies/script_fixture.h"
#include "frontend/cheats.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/anim.h"
#include "world/effects.h"

namespace {

constexpr float kPiF = 3.141592654f;

// The enemy is slot 0 of the global array, but its parts are members of this fixture. A test picks
// a behaviour by setting the type and calling the matching function itself; no level script or
// animation step runs in between, so frames, flags and cool-downs stay as the test or the
// behaviour left them.
struct Creature : ScriptLevel {
    NmeRecord* e = &gNmeArray[0];
    ActBeh beh{};
    ActCol col{};
    Act_Stats stats{};
    Act_Shad shad{};
    AnimRange ranges[16]{};
    AnimState anim{};
    ActCol ballCol{};
    NMEInstruction stand{};

    void SetUp() override {
        ScriptLevel::SetUp();
        memset(e, 0, sizeof *e);
        gNmeCount = 1;
        beh.radius = 10.0f;
        beh.maxTurn = 0.1f;
        beh.accel = 1.0f;
        beh.runSpeed = beh.speedCap = 10.0f;
        col.sphereCount = 1;
        col.spheres[0].radius = col.spheres[0].targetRadius = 10.0f;
        stats.enemyIndex = 0;
        // Animation i covers frames 60i to 60i + 59, so animation 9 starts at 540. Play does not
        // check a frame against this range, and some tests set a cue frame outside it, such as 181
        // on animation 7, which starts at 420.
        for (int i = 0; i < 16; i++) ranges[i] = {(int16_t)(60 * i), (int16_t)(60 * i + 59), 1.0f};
        anim.animCount = 16;
        anim.ranges = ranges;
        anim.current = -1;
        // Zero is itself an animation number, so the queue has to be filled with its empty mark.
        for (uint16_t& q : anim.queued) q = kAnimQueueEmpty;
        Actor* a = &e->actor;
        a->type = 15;
        a->lifeState = 1;
        a->beh = &beh;
        a->col = &col;
        a->stats = &stats;
        a->shad = &shad;
        a->anim = &anim;
        a->radius = 10.0f;
        a->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        a->scale = {0.05f, 0.05f, 0.05f};
        stand.kind = kNmeStand;
        stand.condKind = kCondAlways;
        e->normal[0] = &stand;
        e->normalCount = 1;
        e->list = e->normal;
        // The current instruction is a copy: tests change its kind or flags without touching the
        // one in the list.
        e->current = stand;
        gBall = Actor{};
        gBall.col = &ballCol;
        ballCol.spheres[0].radius = 9.0f;
        // The ball waits far ahead and the hand far behind, since a creature with no turn faces
        // along +z. A test brings near whichever of them it needs.
        gBall.position = {0.0f, 0.0f, 1000.0f};
        gBallKind = kBallRubber;
        gBallState = kBallFree;
        gBallCarrier = nullptr;
        gBallOverride = 0;
        gBallDamageFlash = 0;
        gHand.position = {0.0f, 0.0f, -1000.0f};
        gHand.radius = 5.0f;
        gHand.holder = nullptr;
        gPlayerBlock = PlayerBlock{};
        gHandInvulnerable = 0;
        gLevel = 9;
        gFrameCount = 1;
    }
    // The record and the ball hold pointers into this fixture, so they are cleared before it goes.
    void TearDown() override {
        gNmeCount = 0;
        memset(e, 0, sizeof *e);
        gBall.col = nullptr;
        gBall.holder = nullptr;
        gPlayerBlock = PlayerBlock{};
        gLevel = 0;
        ScriptLevel::TearDown();
    }
    // The state is written directly, past the queue and any blending. The finished field holds an
    // animation's number plus one, so zero here means that none has ended.
    void Play(int32_t n, float frame, float speed = 1.0f) {
        anim.current = (int16_t)n;
        anim.frame = frame;
        anim.speed = speed;
        anim.finished = 0;
        anim.loop = 1;
    }
    // One tick of the behaviour as the script leaves it: the instruction's tick counted first.
    void Think(void (*think)(NmeRecord*), int ticks = 1) {
        for (int t = 0; t < ticks; t++, gFrameCount++) {
            // Counting first means that a behaviour sees 1, not 0, on the first tick after a test
            // has zeroed the counter.
            e->framesInInstruction++;
            think(e);
        }
    }
};

// The cue holds while the frame is at or past the mark and the frame one step earlier was short of
// it. At speed 2, frame 53.5 came from 51.5 and so passed 52, while 54 came from 52 itself, which
// had its cue the tick before.
TEST_F(Creature, AFrameCueFiresOnTheOneTickTheAnimationPassesIt) {
    const struct {
        float frame, speed;
        bool cue;
    } cases[] = {{52.0f, 2.0f, true}, {53.5f, 2.0f, true}, {54.0f, 2.0f, false}, {51.9f, 2.0f, false},
                 {52.0f, 0.0f, false},  // a paused animation never passes a frame
                 {52.5f, 1.0f, true},  {53.0f, 1.0f, false}};
    for (const auto& c : cases) {
        Play(5, c.frame, c.speed);
        EXPECT_EQ(AnimAtFrame(52.0f, &e->actor), c.cue) << c.frame << " at speed " << c.speed;
    }
}

// Levels 0 to 2 give part 2, levels 3 and 4 give part 1, and the higher ones tried here give 0.
// The hub creature's head is named by the part plus one: HubChick3 on level 0, HubChick1 on level
// 5.
TEST_F(Creature, TheHubPartOfALevel) {
    const struct {
        int level, part;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 0}, {7, 0}, {9, 0}, {45, 0}};
    for (const auto& c : cases) {
        gLevel = (uint8_t)c.level;
        EXPECT_EQ(WorldOfLevel(), c.part) << c.level;
    }
}

// The sign of the angle follows the parity of the frame count: odd 7 turns by +0.96, even 8 by
// -0.96. The roll flag is cleared by the first call.
TEST_F(Creature, ASpinAboutTheUprightTurnsBackEachTick) {
    e->actor.flags = kActRolls;
    gFrameCount = 7;
    NmeSpinAboutY(e, 0.96f);
    EXPECT_FLOAT_EQ(e->actor.spin.angle, 0.96f);
    EXPECT_FALSE(e->actor.flags & kActRolls);
    gFrameCount = 8;
    NmeSpinAboutY(e, 0.96f);
    EXPECT_FLOAT_EQ(e->actor.spin.angle, -0.96f);
    EXPECT_FLOAT_EQ(e->actor.spin.y, 1.0f);
}

// The ball tips the creature over and leaves it open to a slam for sixty ticks.
TEST_F(Creature, AKnockOverLeavesItOpenToASlamForSixtyTicks) {
    e->actor.type = 26;
    Play(15, 900.0f, 0.6667f);
    e->actor.flags |= 0x4000000;  // the ball touched it
    Think(NmeType26Think);
    e->actor.flags &= ~0x4000000u;
    EXPECT_EQ(e->wait, 70);
    EXPECT_FLOAT_EQ(e->actor.targetAngles.x, 3.0f * kPiF / 2.0f);
    EXPECT_EQ(anim.speed, 0.0f);
    // The count starts at one for the tick of the knock itself, so the loop must find 59 more. Its
    // 100 ticks outlast the wait of 70, so a window that opened a second time would be counted
    // too.
    int open = 1;
    for (int t = 0; t < 100; t++) {
        Think(NmeType26Think);
        open += (e->flags & kNmeVulnerable) ? 1 : 0;
    }
    EXPECT_EQ(open, 60);
    EXPECT_EQ(e->actor.targetAngles.x, 0.0f);
    EXPECT_FLOAT_EQ(anim.speed, 1.0f);  // its animation's own speed again
    // While it attacks, the ball does nothing to it.
    e->attackFrames = 5;
    e->actor.flags |= 0x4000000;
    Think(NmeType26Think);
    EXPECT_FALSE(e->flags & kNmeVulnerable);
    EXPECT_EQ(e->state, 0);
}

TEST_F(Creature, TheKnockedBackCreatureReactsOnceUntilItRecovers) {
    e->actor.type = 19;
    // Four instructions are needed because the reaction jumps to index 3, the last of them; the
    // starting index of 0 makes the jump visible.
    NMEInstruction four[4] = {stand, stand, stand, stand};
    for (int i = 0; i < 4; i++) e->normal[i] = &four[i];
    e->normalCount = 4;
    Play(9, 540.0f);
    e->flags |= kNmeTouched;
    Think(NmeType19Think);
    EXPECT_EQ(e->state, 1);
    EXPECT_EQ(e->coolDown, 2000);
    EXPECT_EQ(e->index, 3);
    EXPECT_LT(e->actor.velocity.z, 0.0f);  // thrown back along its heading
    // Touched again before it is back on its feet: nothing more.
    e->actor.velocity = {0.0f, 0.0f, 0.0f};
    e->index = 0;
    e->flags |= kNmeTouched;
    Think(NmeType19Think);
    EXPECT_EQ(e->index, 0);
    EXPECT_EQ(e->actor.velocity.z, 0.0f);
    // Its recovery animation clears the reaction and the cool-down.
    Play(15, 900.0f);
    e->flags &= ~kNmeTouched;
    Think(NmeType19Think);
    EXPECT_EQ(e->state, 0);
    EXPECT_EQ(e->coolDown, 0);
    EXPECT_TRUE(e->actor.flags & kActNoLimit ? false : true);
    // Only while it lies down (animation 6) can it be slammed.
    Play(6, 360.0f);
    Think(NmeType19Think);
    EXPECT_TRUE(e->flags & kNmeVulnerable);
    Play(5, 300.0f);
    Think(NmeType19Think);
    EXPECT_FALSE(e->flags & kNmeVulnerable);
}

// The limits are squared distances: 3600 is 60 units and 3700 about 60.8. The gap between them
// keeps a hand resting near the edge from making the creature hide and peep by turns, so at 3650
// it stays as it is, hidden or not.
TEST_F(Creature, TheHiderHidesAt3600AndComesOutOnlyBeyond3700) {
    e->actor.type = 45;
    const struct {
        int32_t anim;
        float distSq;
        bool ended;
        int32_t then;
    } cases[] = {
        {15, 3600.0f, false, 5},  // near enough: it hides
        {9, 3000.0f, false, 5},
        {15, 3650.0f, false, 15},  // between the edges nothing changes
        {5, 3650.0f, true, 5},
        {5, 3701.0f, true, 6},  // hidden, the hand beyond 3700: it peeps out
        {5, 3701.0f, false, 5},
    };
    for (const auto& c : cases) {
        Play(c.anim, (float)ranges[c.anim].first + 10.0f);
        if (c.ended) anim.finished = (uint32_t)c.anim + 1;
        gHand.position = {sqrtf(c.distSq), 0.0f, 0.0f};
        // A sideways speed is given each time, so the check below can tell that the hiding
        // animation really stops the creature.
        e->actor.velocity = {3.0f, 0.0f, 3.0f};
        Think(NmeType45Think);
        EXPECT_EQ(anim.current, c.then) << c.anim << " at " << c.distSq;
        if (c.anim == 5) {
            EXPECT_EQ(e->actor.velocity.x, 0.0f);
        }
    }
}

TEST_F(Creature, TheJumpersThudNeedsATickOffTheGround) {
    e->actor.type = 23;
    e->current.kind = kNmeJump;
    Play(9, 540.0f);
    // Effects of kind 0 in use are counted before and after a tick; a rise means that the landing
    // made smoke.
    const auto Smoke = [] {
        int n = 0;
        for (const Effect& fx : gEffectPool) n += fx.inUse && fx.kind == 0;
        return n;
    };
    col.onGround = 1;
    e->wasOnGround = 1;  // a jump that never left the ground
    const int before = Smoke();
    Think(NmeType23Think);
    EXPECT_EQ(Smoke(), before);
    EXPECT_TRUE(e->actor.flags & 0x80000);      // deadly while it jumps
    EXPECT_TRUE(e->actor.flags & 0x80000000u);  // and it crushes a hand it lands on
    // On the ground now but not the tick before: this pair is the landing. With both set, as
    // above, the creature never left the ground and no smoke is due.
    e->wasOnGround = 0;
    Think(NmeType23Think);
    EXPECT_GT(Smoke(), before);  // the landing's smoke star
    e->current.kind = kNmeStand;
    Think(NmeType23Think);
    EXPECT_FALSE(e->actor.flags & 0x80000);
    EXPECT_TRUE(e->actor.flags & 0x80000000u);  // the crush stays once set
}

TEST_F(Creature, TheHopperTurnsBackToItsBoxOnlyFromTheGround) {
    e->actor.type = 54;
    NMEInstruction two[2] = {stand, stand};
    e->normal[0] = &two[0], e->normal[1] = &two[1];
    e->normalCount = 2;
    // The box is a corner followed by a size, so its middle lies at 125, 125 on x and z. Seen from
    // the origin that is a heading of atan2(125, 125), an eighth of a turn.
    e->box = {100.0f, 0.0f, 100.0f, 50.0f, 50.0f, 50.0f};
    e->actor.angles.y = e->actor.targetAngles.y = 1.0f;
    col.onGround = 0;
    Think(NmeType54Think);
    EXPECT_EQ(e->actor.targetAngles.y, 1.0f);
    EXPECT_EQ(e->coolDown, 0);
    col.onGround = 1;
    Think(NmeType54Think);
    EXPECT_NEAR(e->actor.targetAngles.y, atan2f(125.0f, 125.0f), 1e-5f);
    EXPECT_EQ(e->coolDown, 80);
    EXPECT_EQ(e->index, 1);
}

// The bee's charge at the ball: a hit pauses it, the charge runs out with its cool-down, and
// after it the bee rests before charging again.
TEST_F(Creature, TheChargePausesAfterAHitAndRestsWhenItRunsOut) {
    e->actor.type = 7;
    gBall.position = {0.0f, 0.0f, 130.0f};  // 130 is near enough
    Think(NmeType7Think);
    ASSERT_EQ(e->state, 1);
    ASSERT_EQ(e->coolDown, 150);
    e->actor.velocity = {0.0f, 0.0f, 2.0f};
    e->actor.flags |= 0x4000000;
    Think(NmeType7Think);
    e->actor.flags &= ~0x4000000u;
    // The state doubles as the pause's counter: it falls by one a tick from 19 to 1, the charging
    // state. Those 18 ticks and the tick of the hit make the 19 counted below.
    EXPECT_EQ(e->state, 19);
    EXPECT_FLOAT_EQ(gBall.velocity.z, 6.0f);  // knocked on by three times its speed
    int paused = 1;
    // The bound of 50 ends the loop if the state never comes down, so the test fails instead of
    // hanging.
    while (e->state > 1 && paused < 50) {
        Think(NmeType7Think);
        paused++;
    }
    EXPECT_EQ(paused, 19);
    EXPECT_EQ(e->state, 1);
    e->coolDown = 0;  // the script counted the charge's time down
    Think(NmeType7Think);
    EXPECT_EQ(e->state, 0);
    EXPECT_EQ(e->coolDown, 100);
    gBall.position = {0.0f, 0.0f, 131.0f};
    // The cool-down is cleared so that distance alone can hold the charge back; with the rest of
    // 100 still running, the check would prove nothing about reach.
    e->coolDown = 0;
    Think(NmeType7Think);
    EXPECT_EQ(e->state, 0);  // just out of reach
}

// State 1 aims at the hand and 2 at the ball. The hand must be strictly nearer to be chosen: at 49
// against 50 it is, at 50 against 50 the ball wins.
TEST_F(Creature, ThePotSpraysAtTheBallWhenBothAreEquallyNear) {
    e->actor.type = 22;
    const struct {
        Vec3 hand, ball;
        int32_t target;
    } cases[] = {{{0, 0, 50}, {0, 0, -50}, 2}, {{0, 0, 49}, {0, 0, -50}, 1}, {{0, 0, 80}, {0, 0, -50}, 2}};
    for (const auto& c : cases) {
        gHand.position = c.hand;
        gBall.position = c.ball;
        Play(12, 720.0f);
        e->framesInInstruction = 0;
        // State and counter are zeroed so that each row makes its choice afresh and does not keep
        // the last one's target.
        e->state = 0;
        Think(NmeType22Think);
        EXPECT_EQ(e->state, c.target) << c.hand.z;
    }
}

TEST_F(Creature, TheThiefGoesForTheBallOnlyWhenItsInstructionAsksForIt) {
    e->actor.type = 30;
    gBall.position = {0.0f, 0.0f, 20.0f};
    gHand.position = {0.0f, 0.0f, 100.0f};  // in front of it, in reach of an egg
    Play(7, 420.0f);
    e->current.flags = 0;
    Think(NmeType30Think);
    EXPECT_EQ(e->actor.position.z, 0.0f);
    EXPECT_EQ(e->state, 0);  // and no egg either
    // Nothing but this flag changes between the two ticks, so the move that follows is due to the
    // flag and not to where the ball or the hand stands.
    e->current.flags = kInsTargetBall;
    Think(NmeType30Think);
    const Vec3 start = {0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(VecDist(&start, &e->actor.position), 4.0f, 1e-4f);  // four units a tick toward the pick-up point
    EXPECT_GT(e->actor.position.y, 0.0f);                            // which is above the ball
}

// The first row meets all the conditions and each later row breaks one: the side, the facing, the
// distance, empty hands or a whole ball. The runner faces +z, so a hand behind it has a negative z
// and needs a yaw near zero to face it.
TEST_F(Creature, TheHandMountsTheRunnerOnlyFromBehind) {
    e->actor.type = 16;
    col.sphereCount = 3;
    const struct {
        const char* what;
        Vec3 hand;
        float handYaw;
        int8_t ballState;
        bool holding, mounts;
    } cases[] = {
        {"behind, facing it", {0, 0, -15}, 0.0f, kBallFree, false, true},
        {"in front, facing it", {0, 0, 15}, kPiF, kBallFree, false, false},
        {"behind, turned away", {0, 0, -15}, kPiF, kBallFree, false, false},
        {"behind, too far", {0, 0, -20}, 0.0f, kBallFree, false, false},
        {"behind, holding the ball", {0, 0, -15}, 0.0f, kBallFree, true, false},
        {"behind, the ball popped", {0, 0, -15}, 0.0f, kBallPopped, false, false},
    };
    for (const auto& c : cases) {
        // A mount leaves the rider block, the hand's holder and the wait set, so all are put back
        // before the next row; otherwise the first row's success would carry over.
        gPlayerBlock = PlayerBlock{};
        gHand.holder = nullptr;
        gHand.position = c.hand;
        gHand.angles.y = c.handYaw;
        gBallState = c.ballState;
        gBall.holder = c.holding ? &gHand : nullptr;
        e->wait = 0;
        Think(NmeType16Think);
        EXPECT_EQ(gPlayerBlock.ridden == &e->actor, c.mounts) << c.what;
        if (c.mounts) {
            EXPECT_EQ(gHand.holder, &e->actor);
            // The seat is the last of the runner's three collision spheres, index 2, which is why
            // the sphere count is raised above.
            EXPECT_EQ(gPlayerBlock.rideSphere, 2);
            EXPECT_EQ(e->wait, 30000);
        }
    }
}

TEST_F(Creature, TheRunnerKeepsItsSpeedAndRaisesDustOnlyOnItsStrides) {
    e->actor.type = 16;
    gHand.position = {0.0f, 0.0f, 500.0f};  // nowhere near to mount
    e->actor.prevVelocity = {0.0f, 0.0f, 5.0f};
    e->actor.velocity = {3.0f, 0.0f, 0.0f};
    Play(3, 75.0f);
    Think(NmeType16Think);
    // The length comes from the velocity of the tick before, 5, and the direction from the new
    // one: 3 along x becomes 5 along x. The heading then turns to +x, a quarter turn from +z.
    EXPECT_FLOAT_EQ(e->actor.velocity.x, 5.0f);  // turned, not slowed
    EXPECT_NEAR(e->actor.targetAngles.y, kPiF / 2.0f, 1e-5f);
    // The frames pin the edges of the strides: 80 still raises dust and 81 does not, 91 does and
    // 92 does not. A rise in the number of effects in use is enough; how many puffs there are is
    // left open.
    const struct {
        float frame;
        bool dust;
    } cases[] = {{75, true}, {80, true}, {81, false}, {82, true}, {86, false}, {88, true}, {91, true}, {92, false}};
    for (const auto& c : cases) {
        int before = 0, after = 0;
        for (const Effect& fx : gEffectPool) before += fx.inUse;
        Play(3, c.frame);
        Think(NmeType16Think);
        for (const Effect& fx : gEffectPool) after += fx.inUse;
        EXPECT_EQ(after > before, c.dust) << c.frame;
    }
}

TEST_F(Creature, TheSorcererCastsNoSpellOnAGuardedBall) {
    e->actor.type = 18;
    e->current.kind = kNmePlayAnim;
    e->current.operand.word = 0;
    const struct {
        const char* what;
        int8_t kind;
        int32_t override;
        uint8_t flash;
        bool cast;
    } cases[] = {{"a plain ball", kBallRubber, 0, 0, true},
                 {"the crystal ball", kBallCrystal, 0, 0, false},
                 {"a ball already overridden", kBallRubber, 300, 0, false},
                 {"a ball in its damage flash", kBallRubber, 0, 5, false}};
    for (const auto& c : cases) {
        gBallKind = c.kind;
        gBallOverride = c.override;
        gBallDamageFlash = c.flash;
        // Timer 12 is cleared before each row, so the rows differ in the ball's kind, override and
        // flash alone.
        gPlayerStats.powerUpTimers[12] = 0;
        e->actor.position = {0.0f, 45.0f, -47.0f};  // its casting hand right on the ball
        gBall.position = {0.0f, 0.0f, 0.0f};
        gHand.position = {0.0f, 0.0f, 1000.0f};  // straight ahead: it does not turn away
        Play(7, 181.0f);
        int before = 0, after = 0;
        for (const Effect& fx : gEffectPool) before += fx.inUse && fx.kind == 11;
        Think(NmeType18Think);
        for (const Effect& fx : gEffectPool) after += fx.inUse && fx.kind == 11;
        const bool cast = after > before;  // its sparkles round the ball
        EXPECT_EQ(cast, c.cast) << c.what;
    }
}

TEST_F(Creature, TheSorcererCatchesAShotComingAtItAndBatsItBackAtTheHand) {
    e->actor.type = 18;
    NMEInstruction two[2] = {stand, stand};
    e->normal[0] = &two[0], e->normal[1] = &two[1];
    e->normalCount = 2;
    gHand.position = {0.0f, 0.0f, 500.0f};  // straight ahead
    InitProjectiles();
    Projectile* shot = NewProjectile(7);
    ASSERT_NE(shot, nullptr);
    // The behaviour is handed the creature and no shot, so the shot must be in the projectile list
    // to be found.
    LinkProjectile(shot);
    const struct {
        const char* what;
        float z, vz, frame;
        bool caught;
    } swings[] = {{"moving away at the swing", 20.0f, 1.0f, 345.0f, false},
                  {"coming at it, far", 40.0f, -1.0f, 346.0f, false},
                  {"coming at it, near", 20.0f, -1.0f, 346.0f, true}};
    // One shot serves all three rows, with target, age, place and speed set anew. A catch shows as
    // age -2 with the shot stopped dead. The last row leaves it caught, which the return stroke
    // below relies on.
    for (const auto& c : swings) {
        shot->target = &e->actor;
        shot->age = 5;
        shot->body.position = {0.0f, 0.0f, c.z};
        shot->body.velocity = {0.0f, 0.0f, c.vz};
        Play(4, c.frame);
        Think(NmeType18Think);
        EXPECT_EQ(shot->age == -2, c.caught) << c.what;
        EXPECT_EQ(shot->body.velocity.z == 0.0f, c.caught) << c.what;
    }
    // The swing comes round: the shot goes back along its facing, at the hand, its own now.
    shot->body.position = {0.0f, 0.0f, 10.0f};
    Play(4, 351.0f);
    e->attackFrames = 3;
    Think(NmeType18Think);
    EXPECT_EQ(shot->target, &gHand);
    EXPECT_EQ(shot->body.holder, &e->actor);
    EXPECT_EQ(shot->body.countdown, 100);
    EXPECT_EQ(shot->age, 0);
    EXPECT_GT(shot->body.velocity.z, 0.0f);
    EXPECT_EQ(e->attackFrames, 0u);
    EXPECT_EQ(e->coolDown, 50);
    EXPECT_EQ(e->index, 1);
    // Four ticks have been counted by now, so a 2 here shows that the behaviour set the counter
    // itself when it moved to instruction 1.
    EXPECT_EQ(e->framesInInstruction, 2u);
    FreeAllProjectiles();
}

// The song: eight notes of the level's cheat code, fifteen ticks each, over by tick 119.
struct HubCreature : Creature {
    ModelNode root{}, head{};
    ObjectModel model{};
    void SetUp() override {
        Creature::SetUp();
        e->actor.type = 31;
        gLevel = 0;
        // The name sits on the child and not on the root, so the search has to go down the tree.
        // Level 0 is hub part 2, whose head is HubChick3.
        head.hash = NameHash("HubChick3");
        root.child = &head;
        model.root = &root;
        e->actor.model = &model;
        gActivePad = 0;
        gPads[0] = Pad{};
        gFrameCount = 0;
        NmeType31Think(e);  // the level's first tick finds the head
        gFrameCount = 1;
    }
    void PressB() { gPads[0].pressed[kButB] = 1, gPads[0].held[kButB] = 1; }
    // One tick; a squawk is due only on ticks whose count is a multiple of 20, so skip those.
    void Tick() {
        if (gFrameCount % 20 == 0) gFrameCount++;
        NmeType31Think(e);
        // A press lasts for the one tick that follows PressB; the latch and held fields are left
        // for the behaviour to change.
        gPads[0].pressed[kButB] = 0;
        gFrameCount++;
    }
};

TEST_F(HubCreature, PressingBNearItRefillsTheHandAndStartsTheSong) {
    ASSERT_EQ(stats.liftNode, &head);
    gPlayerStats.energy = 1;
    // The hand is tried at 81 and at 79 with the same press, so distance alone decides whether the
    // song starts.
    gHand.position = {0.0f, 0.0f, 81.0f};  // just too far
    PressB();
    Tick();
    EXPECT_EQ(NmeSongTick(e), 0);
    gHand.position = {0.0f, 0.0f, 79.0f};
    PressB();
    Tick();
    EXPECT_EQ(NmeSongTick(e), 1);
    EXPECT_EQ(gPlayerStats.energy, 3);
    EXPECT_EQ(gPads[0].ticksSincePress[kButB], 999999u);  // the hand never sees the press
    EXPECT_EQ(gPads[0].latch[kButB], 1);
    EXPECT_EQ(gPads[0].held[kButB], 0);
}

TEST_F(HubCreature, EachNoteSoundsFromTick15NPlus3To15NPlus14AndTheSongEndsOnTick119) {
    gHand.position = {0.0f, 0.0f, 10.0f};
    PressB();
    Tick();
    const uint8_t* code = gCheatTable[7].code;  // the first hub part sings the seventh code
    const int16_t samples[4] = {73, 111, 110, 109};
    int notes = 0;
    // The press above was song tick 1, so the loop starts at 2. Notes start at ticks 3, 18 and so
    // on to 108, where (108 - 3) / 15 gives note 7, the eighth. The song counts its own calls, not
    // frames: Tick skips frame counts 20, 40 and so on, and the song's tick still equals m.
    for (int m = 2; m <= 119; m++) {
        Tick();
        SCOPED_TRACE(m);
        const int n = (m - 3) / 15, step = m % 15;
        // Tick 119 is left out because the song ends on it and its tick reads 0 again. It is also
        // step 14 of its group, so the last note is silenced in the same call.
        if (m < 119) {
            ASSERT_EQ(NmeSongTick(e), m);
        }
        if (step == 2) {
            EXPECT_EQ(stats.liftHeight, 20.0f);  // the head up before each note
        }
        if (step == 3) {
            notes++;
            EXPECT_EQ(e->loopA.sample, samples[code[n]]);
            EXPECT_EQ(e->loopA.pitch, 128);
            EXPECT_GT(e->loopA.baseVolume, 0);
            EXPECT_EQ(stats.liftHeight, 0.0f);
        }
        if (step == 14) {
            EXPECT_EQ(e->loopA.baseVolume, 0);  // the note is over
        }
        // Pressing B again while it sings changes nothing.
        if (m == 60) {
            PressB();
            gPlayerStats.energy = 2;
        }
    }
    EXPECT_EQ(notes, 8);
    EXPECT_EQ(NmeSongTick(e), 0);
    EXPECT_EQ(gPlayerStats.energy, 2);
}

TEST_F(HubCreature, TheLastHubPartSingsACodeNoOtherPartSings) {
    const int32_t fixed[7] = {7, 10, 11, 13, 20, 21, 5};
    for (int level = 0; level < 7; level++) EXPECT_EQ(NmeSongEntry(level), fixed[level]) << level;
    // The entry for part 7 may change from call to call, so many are taken; each has to lie inside
    // the cheat table and miss all seven fixed entries.
    for (int draw = 0; draw < 300; draw++) {
        const int32_t entry = NmeSongEntry(7);
        EXPECT_GE(entry, 0);
        EXPECT_LT(entry, kCheats);
        for (int32_t f : fixed) EXPECT_NE(entry, f);
    }
}

TEST_F(HubCreature, ASquawkInTheOuterHubRaisesTheHeadForOneTick) {
    gLevel = 5;  // hub part 0
    head.hash = NameHash("HubChick1");
    // SetUp has already found the other head on level 0, so the load tick is run again for the new
    // level and name.
    gFrameCount = 0;
    NmeType31Think(e);
    ASSERT_EQ(stats.liftNode, &head);
    bool squawked = false;
    for (int t = 0; t < 4000 && !squawked; t++) {
        // The count jumps from one multiple of 20 to the next, since a squawk can come on no other
        // tick. It does not come on each of them, hence up to 4000 tries.
        gFrameCount = (uint32_t)(20 * (t + 1));
        NmeType31Think(e);
        squawked = stats.liftHeight == 20.0f;
    }
    ASSERT_TRUE(squawked);
    // The next count is not a multiple of 20, so no new squawk can hold the head up.
    gFrameCount++;
    NmeType31Think(e);
    EXPECT_EQ(stats.liftHeight, 0.0f);
}

TEST_F(HubCreature, AModelWithoutTheHeadSingsWithoutRaisingAnything) {
    // SetUp had found the head, so this second load tick must also drop the pointer kept from the
    // first.
    head.hash = 0;
    gFrameCount = 0;
    NmeType31Think(e);
    EXPECT_EQ(stats.liftNode, nullptr);
    gFrameCount = 1;
    gHand.position = {0.0f, 0.0f, 10.0f};
    PressB();
    Tick();
    for (int t = 0; t < 5; t++) Tick();
    EXPECT_EQ(stats.liftHeight, 0.0f);
    EXPECT_GT(NmeSongTick(e), 0);
}

// The mask keeps one bit for each kind of part, 1 for the collision record and 8 for the stats. It
// outlives the change of type, so the second behaviour adds its bit to the first one's and the
// result is 9.
TEST_F(Creature, ABehaviourMissingAPartItNeedsWaitsAndSaysSoOnce) {
    e->actor.type = 33;
    e->actor.col = nullptr;
    Think(NmeType33Think, 3);
    EXPECT_EQ(e->partsLogged, 1);  // its collision record, noted once
    e->actor.type = 31;
    e->actor.stats = nullptr;
    gFrameCount = 0;
    Think(NmeType31Think, 3);
    EXPECT_EQ(e->partsLogged, 1 | 8);
}

}  // namespace
