// The camera shake's timing and range rules, the blast's radius and push, the weather's batches
// and layers, and the blur trail's ring.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/gamestate.h"
#include "core/maths.h"
#include "core/snapshot.h"
#include "core/view.h"
#include "world/actors.h"
#include "world/effects.h"
#include "world/worldfx.h"
#include "world/world_fixture.h"
#include "level/level.h"
#include "player/ball.h"

namespace {

// Base fixture for these tests. Both the look-at actor and the follow point sit at the origin, so
// the x a test gives an event is also its distance from either of them.
struct WorldFxTest : WorldTest {
    // Read when the fixture is constructed, before SetUp overwrites the global, so TearDown can
    // put the real level back.
    uint8_t savedLevel = gLevel;
    Actor lookAt{};
    Vec3 follow{};
    void SetUp() override {
        WorldTest::SetUp();
        gLevel = kLevelAssaultCourse;
        gDemoMode = 0;
        gFrameCount = 0;
        gCameraShake = {};
        gCameraUp = gCameraUpBase;
        follow = {0, 0, 0};
        gCameraFollowPoint = &follow;
        gShakeLookAt = &lookAt;
        SeedRandom();
    }
    void TearDown() override {
        gLevel = savedLevel;
        gCameraShake = {};
        gCameraUp = gCameraUpBase;
        // Both pointers aim at members of this fixture, so they must be cleared before it is
        // destroyed or later code would follow dangling addresses.
        gCameraFollowPoint = nullptr;
        gShakeLookAt = nullptr;
        gCameraEye.velocity = {0, 0, 0};
    }
};

TEST_F(WorldFxTest, AHalvedShakeLastsHalfItsTicksAndItsSineSpansThem) {
    CameraShakeStart(14, 80, 30, 1, kShakeHalf);
    // Half of 14 is 7, and the expected count is one more. The single cycle has to fit these 8
    // ticks, not the 14 asked for, hence a period of 8 over a full turn.
    EXPECT_EQ(gCameraShake.ticksLeft, 8);
    EXPECT_FLOAT_EQ(gCameraShake.period, 8.0f / 6.283185308f);
    // The cap of 100 turns a shake that never counts down into a failed check instead of an
    // endless loop. The frame count advances with each update because the wave is sampled by
    // frame.
    int ticks = 0;
    while (gCameraShake.ticksLeft > 0 && ticks < 100) CameraShakeUpdate(), gFrameCount++, ticks++;
    EXPECT_EQ(ticks, 8);
}

TEST_F(WorldFxTest, AShakeStartsAtItsTroughAndRollsTheView) {
    // Starting on a frame other than 0 shows that the phase is worked out from the current frame;
    // a fixed phase would begin elsewhere on the wave.
    gFrameCount = 17;
    CameraShakeStart(20, 400, 0, 1, kShakeRoll | kShakeBounce);
    // Maps the sine from -1..1 to 0..1, so the trough reads as 0 and the crest as 1.
    const float s = (SinWave(gCameraShake.period, (float)gCameraShake.phase, 17) + 1.0f) / 2.0f;
    EXPECT_LT(s, 0.01f) << "it begins at the trough";
    // Six ticks carry the 20-tick cycle well away from its trough, where the roll would be too
    // small to tell from none.
    for (int i = 0; i < 6; i++) CameraShakeUpdate(), gFrameCount++;
    EXPECT_NE(gCameraUp.x, 0.0f) << "the view rolled about z";
    // A rotation keeps the up vector's length. That x and y alone make up 1 also shows that
    // nothing leaked into z.
    EXPECT_NEAR(gCameraUp.x * gCameraUp.x + gCameraUp.y * gCameraUp.y, 1.0f, 1e-5f);
}

TEST_F(WorldFxTest, ShakesThatWouldDivideByNothingAndDemoShakesAreRefused) {
    // No cycles would divide the period by zero, and no ticks or negative ticks leave nothing to
    // run. One tick with the halving flag must still start, although 1 / 2 is 0 in whole numbers.
    // Demo mode 2 refuses a shake that is otherwise valid.
    struct Case {
        int16_t ticks, cycles;
        uint32_t flags;
        int32_t demo;
        bool starts;
    } cases[] = {{10, 0, 0, 0, false}, {0, 2, 0, 0, false}, {-4, 2, 0, 0, false},
                 {10, 2, 0, 2, false}, {1, 1, kShakeHalf, 0, true}, {10, 2, 0, 0, true}};
    for (const Case& c : cases) {
        // Cleared for each case, so a nonzero tick count can only come from this case's own call.
        gCameraShake = {};
        gDemoMode = c.demo;
        CameraShakeStart(c.ticks, 50, 10, c.cycles, c.flags);
        EXPECT_EQ(gCameraShake.ticksLeft != 0, c.starts) << c.ticks << " ticks " << c.cycles << " cycles";
        EXPECT_FALSE(std::isnan(gCameraShake.period));
    }
    gDemoMode = 0;
    EXPECT_TRUE(log.Contains("CameraShakeStart: a shake of 10 ticks and 0 cycles refused"));
}

TEST_F(WorldFxTest, AShakeAtAPointScalesWithItsDistance) {
    // On the assault course the strengths are a fifth of range less distance: at 100, (500 - 100)
    // / 5 = 80 and (250 - 100) / 5 = 30; at 500 nothing is left and no shake starts. The boss
    // level expects the whole difference, 400 and 150, and at 500 still a tenth of each range, 50
    // and 25.
    struct Case {
        uint8_t level;
        float distance;
        bool starts;
        int16_t a1, a0;
    } cases[] = {
        {kLevelAssaultCourse, 100.0f, true, 80, 30}, {kLevelAssaultCourse, 500.0f, false, 0, 0},
        {kLevelSpaceBoss1, 500.0f, true, 50, 25},    {kLevelSpaceBoss1, 100.0f, true, 400, 150},
        {kLevelAssaultCourse, 400.0f, true, 20, 0},  // beyond range 2 the trough rests at 0
    };
    for (const Case& c : cases) {
        gCameraShake = {};
        gLevel = c.level;
        const Vec3 p = {c.distance, 0, 0};
        CameraShakeAt(&p, 14, 500.0f, 250.0f, 1, 3);
        EXPECT_EQ(gCameraShake.ticksLeft != 0, c.starts) << int(c.level) << " at " << c.distance;
        // A case that must not start has no strengths to compare.
        if (!c.starts) continue;
        EXPECT_EQ(gCameraShake.a1, c.a1) << int(c.level) << " at " << c.distance;
        EXPECT_EQ(gCameraShake.a0, c.a0) << int(c.level) << " at " << c.distance;
    }
}

// The new event's distance is weighed against the running crest, not strength against strength. At
// 20 and 80 the new crests would be 96 and 84, both stronger than 80, yet they are dropped, the
// equal distance included. At 300 the weaker crest of (500 - 300) / 5 = 40 takes over.
TEST_F(WorldFxTest, ARunningShakeOutweighsEventsCloserThanItsCrest) {
    const Vec3 near = {100, 0, 0};
    CameraShakeAt(&near, 14, 500.0f, 250.0f, 1, 0);
    ASSERT_EQ(gCameraShake.a1, 80);
    for (float d : {20.0f, 80.0f}) {
        const Vec3 p = {d, 0, 0};
        CameraShakeAt(&p, 14, 500.0f, 250.0f, 1, 0);
        EXPECT_EQ(gCameraShake.a1, 80) << "an event at " << d << " is dropped";
    }
    const Vec3 far = {300, 0, 0};
    CameraShakeAt(&far, 14, 500.0f, 250.0f, 1, 0);
    EXPECT_EQ(gCameraShake.a1, 40) << "a farther event replaces it";
}

TEST_F(WorldFxTest, TheJoltMovesOnlyAGroundedPlayerWithMass) {
    ActCol col{};
    ActBeh beh{};
    beh.mass = 2.0f;
    col.onGround = 1;
    gHand.col = &col;
    gHand.beh = &beh;
    gHand.velocity = {0, 0, 0};
    CameraShakeStart(40, 900, 900, 2, kShakeJoltPlayer);
    // Sums absolute speeds after every tick, so jolts in opposite directions cannot cancel out and
    // hide the movement.
    float moved = 0.0f;
    for (int i = 0; i < 20; i++) {
        CameraShakeUpdate();
        gFrameCount++;
        moved += fabsf(gHand.velocity.x) + fabsf(gHand.velocity.z);
    }
    EXPECT_GT(moved, 0.0f);
    EXPECT_EQ(gHand.velocity.y, 0.0f) << "only x or z";
    beh.mass = 0.0f;  // no mass: no division, no jolt
    gHand.velocity = {0, 0, 0};
    // Only 20 of the 40 ticks are spent, so the shake is still running and the stillness comes
    // from the missing mass.
    for (int i = 0; i < 10; i++) CameraShakeUpdate();
    EXPECT_EQ(gHand.velocity.x, 0.0f);
    EXPECT_EQ(gHand.velocity.z, 0.0f);
    // The hand must let go of these two records, which are locals of this test and vanish when it
    // returns.
    gHand.col = nullptr;
    gHand.beh = nullptr;
}

TEST_F(WorldFxTest, ActorWithinRadiusGivesTheUnnormalisedOffset) {
    Actor a{};
    a.position = {3, 4, 0};
    // The offset 3, 4, 0 is 5 long, so a radius of exactly 5 counts as within. The offset and
    // distance are filled in even when the answer is no, as the 4.99 case checks.
    struct Case {
        float radius;
        bool within;
    } cases[] = {{5.0f, true}, {4.99f, false}, {100.0f, true}};
    for (const Case& c : cases) {
        Vec3 off;
        float d;
        const Vec3 origin = {0, 0, 0};
        EXPECT_EQ(ActorWithinRadius(&a, &origin, c.radius, &off, &d), c.within) << c.radius;
        EXPECT_EQ(off.x, 3.0f);
        EXPECT_EQ(off.y, 4.0f);
        EXPECT_FLOAT_EQ(d, 5.0f);
    }
}

TEST_F(WorldFxTest, ABlurRingOverwritesItsOldestSegment) {
    ResetBlurs();
    // The list links the trail itself, so it needs an address that outlives the call. Being static
    // it also keeps old contents, hence the clearing before use.
    static Blur blur;
    blur = {};
    LinkBlur(&blur);
    LinkBlur(&blur);  // once only
    EXPECT_EQ(gBlurList.count, 1u);
    const Vec3 a = {0, 0, 0}, b = {0, 10, 0};
    InitBlur(&blur, &a, &b, 200, 100, 5, 6);
    // InitBlur lays down the first segment, so one add fewer than the ring's size fills it and
    // brings the next slot back to 0.
    for (int i = 1; i < kBlurSegments; i++) {
        const Vec3 s = {(float)i, 0, 0};
        AddBlurSegment(&blur, &s, &b);
    }
    EXPECT_EQ(blur.nextSlot, 0);
    const Vec3 sixteenth = {99, 0, 0};
    // Replaces only slot 0, the oldest, at the full starting alpha; slot 1 keeps the x of 1 it was
    // given in the loop.
    AddBlurSegment(&blur, &sixteenth, &b);
    EXPECT_EQ(blur.segments[0].start[0], 99.0f);
    EXPECT_EQ(blur.segments[0].a, 200);
    EXPECT_EQ(blur.segments[1].start[0], 1.0f);
    static Blur second;
    second = {};
    LinkBlur(&second);
    EXPECT_EQ(gBlurList.head.next, &blur) << "a new trail goes behind the first";
    EXPECT_EQ(blur.next, &second);
    UnlinkBlur(&blur);
    // Unlinking a trail that is no longer in the list must leave the count and the remaining trail
    // alone.
    UnlinkBlur(&blur);
    EXPECT_EQ(gBlurList.count, 1u);
    EXPECT_EQ(gBlurList.head.next, &second);
    ResetBlurs();
}

TEST_F(WorldFxTest, ATrailIsPublishedNewestFirstFadingWithAge) {
    ResetBlurs();
    static Blur blur, fresh;
    static RenderSnapshot stage;
    blur = {};
    fresh = {};
    LinkBlur(&blur);
    LinkBlur(&fresh);  // linked, never started: nothing to draw
    const Vec3 tip = {0, 0, 0}, inner = {0, 8, 0};
    InitBlur(&blur, &tip, &inner, 255, 40, 20, 20);
    for (int i = 1; i < 20; i++) {  // round the ring once and on
        const Vec3 s = {(float)i, 0, 0};
        AddBlurSegment(&blur, &s, &inner);
    }
    stage.blurCount = 0;
    PublishBlurs(&stage);
    ASSERT_EQ(stage.blurCount, 2u);
    const BlurDraw& d = stage.blurs[0];
    ASSERT_EQ(d.count, kBlurSegments);
    // k is the age in segments, 0 being the newest. With x running from 0 to 19, the start is 19 -
    // k. Each alpha drops by 20 per step and stops at 0: at k = 12, 255 - 240 = 15, while at k =
    // 14 the sum would be -25 and must not wrap round to a bright value.
    struct Case {
        int k;
        float x;
        uint8_t a, b;
    } cases[] = {{0, 19, 255, 40}, {1, 18, 235, 20}, {2, 17, 215, 0}, {12, 7, 15, 0}, {14, 5, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.start[c.k][0], c.x) << c.k;
        EXPECT_EQ(d.a[c.k], c.a) << c.k;
        EXPECT_EQ(d.b[c.k], c.b) << c.k;
    }
    EXPECT_EQ(stage.blurs[1].count, 0) << "a cleared trail has no segment";
    ResetBlurs();
}

// The weather's screen particles, recorded.
struct Particle {
    int32_t x;
    int16_t kind;
    int32_t scale;
    uint8_t alpha;
    float vx, vy;
    int16_t life;
};
std::vector<Particle> gParticles;
// How many particles the recording pool accepts before it answers null, as a full pool does.
size_t gParticleRoom = 1000;

// Swaps the two screen particle hooks for recorders and puts the saved ones back afterwards. The
// recorders capture nothing, so what they record has to live in the globals above.
struct WeatherTest : WorldFxTest {
    decltype(gAddScreenParticle) savedAdd = gAddScreenParticle;
    decltype(gSetScreenParticle) savedSet = gSetScreenParticle;
    void SetUp() override {
        WorldFxTest::SetUp();
        gParticles.clear();
        gParticleRoom = 1000;
        gAddScreenParticle = [](int32_t x, int32_t, float, float, int16_t kind, bool) -> ScreenParticle* {
            if (gParticles.size() >= gParticleRoom) return nullptr;
            gParticles.push_back({x, kind, 0, 0, 0, 0, 0});
            // The caller gets a disguised pointer to the record, which the set hook casts back. A
            // later push_back may move the vector's storage, so each particle must be set before
            // the next one is added.
            return reinterpret_cast<ScreenParticle*>(&gParticles.back());
        };
        gSetScreenParticle = [](ScreenParticle* p, int32_t scale, uint8_t alpha, float vx, float vy, int16_t life) {
            Particle* q = reinterpret_cast<Particle*>(p);
            q->scale = scale, q->alpha = alpha, q->vx = vx, q->vy = vy, q->life = life;
        };
    }
    void TearDown() override {
        gAddScreenParticle = savedAdd;
        gSetScreenParticle = savedSet;
        WeatherOff();
        gWeather.flash = 0;
        WorldFxTest::TearDown();
    }
    // Adds 64 to the accumulator a tick and emits 5 drops a batch, with one alpha for each of the
    // three layers; the final -1 means no end.
    static void Rain() { WeatherSet(kWeatherRain, 64, 5, 120, 80, 60, -8, -30, 7, -1); }
};

TEST_F(WeatherTest, RainComesInBatchesOfFiveFromTheSecondTickThroughTheThreeLayers) {
    Rain();
    gWeather.flash = 1;  // no thunder draws in the way
    WeatherUpdate();
    EXPECT_TRUE(gParticles.empty()) << "64 does not exceed 64";
    gFrameCount = 2;
    WeatherUpdate();
    WeatherUpdate();
    // A batch costs 64 and needs more than 64 in hand. The first tick reaches just 64; the second
    // and third each reach 128, pay for one batch and leave 64, so two batches of five have come.
    ASSERT_EQ(gParticles.size(), 10u);
    const int32_t scales[3] = {1024, 768, 512};
    const uint8_t alphas[3] = {120, 80, 60};
    // The layer carries on from batch to batch: the first batch ends on layer 1, so the second
    // opens on layer 2.
    const int layers[10] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    for (size_t i = 0; i < gParticles.size(); i++) {
        const Particle& p = gParticles[i];
        const int l = layers[i];
        EXPECT_EQ(p.scale, scales[l]) << i;
        EXPECT_EQ(p.alpha, alphas[l]) << i;
        EXPECT_FLOAT_EQ(p.vx, -8.0f * (l == 0 ? 1.0f : l == 1 ? 0.75f : 0.5f)) << i;
        EXPECT_GE(p.life, 7);
        EXPECT_LE(p.life, 8);
        EXPECT_EQ(p.kind, kWeatherRain);
        EXPECT_LT(p.x, 350);
    }
}

TEST_F(WeatherTest, SettingTheWeatherStartsItsBatchesAndLayersAfresh) {
    Rain();
    // Values as left by a weather in mid-run, which the second call has to wipe.
    gWeather.accumulator = 100;
    gWeather.layer = 2;
    Rain();
    EXPECT_EQ(gWeather.accumulator, 0);
    EXPECT_EQ(gWeather.layer, 0);
}

TEST_F(WeatherTest, AFullParticlePoolEndsTheTicksEmissionAndKeepsTheRemainder) {
    WeatherSet(kWeatherSnow, 200, 3, 220, 150, 80, 0, -8, 100, -1);
    gParticleRoom = 2;
    WeatherUpdate();
    EXPECT_EQ(gParticles.size(), 2u);
    // 200 pays for three batches of 64 and leaves 8. The accumulator is drained that far even
    // though the pool refused the third particle, so no backlog builds up.
    EXPECT_EQ(gWeather.accumulator, 200 % 64);
}

TEST_F(WeatherTest, ALevelsWeatherAndItsDuration) {
    struct Case {
        uint8_t level;
        int16_t kind, duration;
    } cases[] = {{kLevelPrehist1, kWeatherSnow, -1}, {kLevelPrehistBoss, kWeatherSnow, -1},
                 {kLevelFear1, kWeatherRain, -1},    {kLevelFear3, kWeatherRain, -1},
                 {kLevelAssaultCourse, 0, 0}};
    for (const Case& c : cases) {
        gWeather = {};
        WeatherForLevel(c.level);
        EXPECT_EQ(gWeather.duration, c.duration) << int(c.level);
        // The kind means something only when a weather was set; a duration of 0 stands for none.
        if (c.duration) {
            EXPECT_EQ(gWeather.kind, c.kind) << int(c.level);
        }
    }
    WeatherSet(kWeatherSnow, 64, 1, 1, 1, 1, 0, 0, 1, 3);
    // Two updates more than the duration of 3 show that the count stops at 0. Going on to -1 would
    // turn it into a weather without end.
    for (int i = 0; i < 5; i++) WeatherUpdate();
    EXPECT_EQ(gWeather.duration, 0) << "a timed weather runs out";
}

}  // namespace

namespace {

struct BlastTest : WorldFxTest {
    Act_Stats stats{};
    ActCol handCol{}, ballCol{};
    void SetUp() override {
        WorldFxTest::SetUp();
        InstallWorldFxHooks();
        gHand = {};
        gBall = {};
        gHand.stats = &stats;
        gHand.col = &handCol;
        gBall.col = &ballCol;
        // Both start grounded, so a test can tell being thrown off the ground from merely being
        // pushed.
        handCol.onGround = ballCol.onGround = 1;
        gBallState = kBallFree;
    }
    void TearDown() override {
        // The globals hold pointers to this fixture's members and must drop them before it goes
        // away.
        gHand = {};
        gBall = {};
        gBallState = kBallFree;
        WorldFxTest::TearDown();
    }
};

TEST_F(BlastTest, AtItsCentreTheHandIsOnlyThrownUpAndTheBallIsPushedByItsOffset) {
    const Vec3 at = {0, 0, 0};
    gBall.position = {10, 0, 0};
    // A nonzero start shows that the blast replaces the hand's velocity and does not add to it: x
    // and z must end at exactly 0.
    gHand.velocity = {3, -2, 1};
    Blast(&at, 20.0f, 50.0f, nullptr, 1000.0f, 0.1f);
    EXPECT_EQ(gHand.velocity.x, 0.0f);
    EXPECT_EQ(gHand.velocity.z, 0.0f);
    // The blast also bursts the ball, and the burst slows the hand to 0.4 and lifts the ball by 0.5.
    EXPECT_FLOAT_EQ(gHand.velocity.y, 8.0f * 0.4f);
    EXPECT_TRUE(gHand.flags & 0x1000000u) << "thrown beyond the speed limits";
    EXPECT_FLOAT_EQ(gHand.targetAngles.x, 1.5707964f);
    EXPECT_EQ(handCol.onGround, 0);
    // The push is offset times the depth inside the push radius times the force: 10 * (50 - 10) *
    // 0.1 = 40.
    EXPECT_FLOAT_EQ(gBall.velocity.x, 10.0f * 40.0f * 0.1f);
    EXPECT_EQ(gBall.velocity.y, 8.5f);
    EXPECT_EQ(gBallState, kBallPopped);
    EXPECT_EQ(ballCol.onGround, 0);
}

TEST_F(BlastTest, ADuckingHandIsPushedButKeepsItsStateAndPitch) {
    stats.handState = 8;
    gBall.position = {0, 0, 500};  // out of reach: only the hand is pushed
    const Vec3 at = {0, 0, -10};
    Blast(&at, 20.0f, 50.0f, nullptr, 1000.0f, 0.01f);
    // The hand lies 10 in front of the blast, so it gets 10 * (50 - 10) * 0.01 = 4 along z,
    // without being lifted.
    EXPECT_FLOAT_EQ(gHand.velocity.z, 10.0f * 40.0f * 0.01f);
    EXPECT_EQ(gHand.targetAngles.x, 0.0f);
    EXPECT_FALSE(gHand.flags & 0x2000u);
    EXPECT_EQ(handCol.onGround, 1);
}

TEST_F(BlastTest, BeyondThePushRadiusNothingMovesAndTheSpeedLimitHolds) {
    // At 100 the blast is outside the push radius of 50, so the hand's earlier velocity must
    // survive untouched.
    const Vec3 far = {0, 0, 100};
    gHand.velocity = {1, 2, 3};
    Blast(&far, 20.0f, 50.0f, nullptr, 1000.0f, 0.1f);
    EXPECT_EQ(gHand.velocity.z, 3.0f);
    EXPECT_EQ(gBall.velocity.z, 0.0f);
    const Vec3 near = {-10, 0, 0};
    // Unlimited, the push would be 10 * 40 * 1 = 400; the limit of 6 applies to the length of the
    // whole velocity, so x and y are measured together.
    Blast(&near, 5.0f, 50.0f, nullptr, 6.0f, 1.0f);
    EXPECT_NEAR(sqrtf(gBall.velocity.x * gBall.velocity.x + gBall.velocity.y * gBall.velocity.y), 6.0f, 1e-4f);
}

}  // namespace
