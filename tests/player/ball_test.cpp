// The ball: its grip points by size, cracks and bursts by kind and difficulty with the grace time
// after a hit, the carry and dribble speeds, the kind change's crossfade over twenty ticks, the
// catapult's countdowns, and the steering relative to the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/gamestate.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/view.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/camera.h"
#include "player/catapult.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "player/steering.h"
#include "render/texbank.h"
#include "core/jalloc.h"
#include "support/log_capture.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/platforms.h"

namespace {

// Builds a bare hand and ball out of zeroed globals, wires them to component structs the fixture
// owns, and then drives the player code one tick or one hit at a time. Tests change state through
// calls such as DamageBall, SetBallKind or PlayerCameraControl and read the outcome from the same
// globals. Because that state outlives a test, SetUp and TearDown both reset it, and a test that
// touches globals outside their reach puts those back itself. Kind has to follow InitBall wherever
// a test needs a particular ball. CatapultWorld adds a platform with a catapult on top of this
// setup.
struct BallWorld : ::testing::Test {
    ActCol ballCol{}, handCol{};
    Act_Stats ballStats{}, handStats{};
    Act_Shad ballShad{};
    ActBeh handBeh{};
    int8_t keptLives = 0;
    // A burst ball sets the hand thinking about it: the bubble's sprites come from the pool.
    alignas(16) static inline uint8_t pool[1 << 16];
    void SetUp() override {
        JallocInit(pool, sizeof pool);
        // The lists are emptied before the actors are zeroed: wiping an actor that is still linked
        // would clear its activeLink while its neighbours went on pointing at it.
        ResetActorLists();
        gHand = {};
        gBall = {};
        for (Actor& p : gBallCrackPieces) p = {};
        gPlayerBlock = {};
        gPlayerStats = {};
        gCurrentSlot = 0;
        gRenderMode = 0;
        // The globals borrow the fixture's own structs, so these pointers are valid only while the
        // fixture lives; TearDown zeroes both actors to drop them.
        gHand.stats = &handStats;
        gHand.col = &handCol;
        gHand.beh = &handBeh;
        gHand.scale = {0.05f, 0.05f, 0.05f};
        handBeh = {};
        handBeh.mass = 1.0f;
        handBeh.accel = 0.5f;
        handBeh.speedCap = 20.0f;
        handBeh.runSpeed = 10.0f;
        gBall.col = &ballCol;
        gBall.stats = &ballStats;
        gBall.shad = &ballShad;
        // InitBall also takes the crack limit from the save slot's difficulty, so a test that
        // changes the difficulty must call it again. Here the slot still has the 0 that TearDown
        // leaves behind.
        InitBall();
        gControlMode = 1;
        gCameraYaw = 0.0f;
        gPads[0] = {};
        gActivePad = 0;
        gPlayerControlLock = 0;
    }
    void TearDown() override {
        ResetActorLists();
        gHand = {};
        gBall = {};
        gPlayerBlock = {};
        gPlayerStats = {};
        // The kind change test points these records into vectors local to that test, so they must
        // not survive into the next one.
        for (TextureRecord*& t : gBallTextureRecords) t = nullptr;
        gBallState = kBallFree;
        gBallKind = kBallRubber;
        gSaveSlots[0].difficulty = 0;
        JallocReset();
    }
    // A kind as the power-up code makes it: its row and the radius of its sphere.
    void Kind(int8_t kind) {
        // The row, the kind and the radius are set directly, without SetBallKind, so no crossfade
        // starts. The radius and its target are set together, which leaves the sphere already at
        // its final size.
        gBall.beh = &gActBehTable[kind];
        gBallKind = kind;
        ballCol.spheres[0].radius = ballCol.spheres[0].targetRadius = gActBehTable[kind].radius;
    }
    void Ticks(int n) {
        // One call of UpdateBallEffects is one tick for the grace time, the loss countdown, the
        // lumps and the crossfade alike.
        for (int i = 0; i < n; i++) UpdateBallEffects();
    }
};

TEST_F(BallWorld, TheHandGripsTheBallAtItsSizeBeyondTheStandardOne) {
    // The expected distance is the radius less 9, with a floor of -5: 25 gives 16, 6 gives -3, and
    // 2 would give -7 but is held at -5.
    struct Case {
        float radius, expectOut;
    } cases[] = {{25.0f, 16.0f}, {9.0f, 0.0f}, {6.0f, -3.0f}, {2.0f, -5.0f} /* never further in than 5 */};
    for (const Case& c : cases) {
        ballCol.spheres[0].radius = c.radius;
        // Equal present and previous positions mean the ball has not moved since the last tick,
        // which is the case where BallGripPoints returns true.
        gBall.position = gBall.prevPosition = {100.0f, 20.0f, 50.0f};
        gHand.angles.y = 0.0f;
        Vec3 grip, trailing;
        EXPECT_TRUE(BallGripPoints(&grip, &trailing)) << "a ball at rest is ahead of the hand";
        // The grip lies behind the ball, against the hand's facing.
        EXPECT_NEAR(gBall.position.z - grip.z, c.expectOut, 1e-3f) << c.radius;
        EXPECT_NEAR(grip.x, gBall.position.x, 1e-3f);
        // A ball rolling back toward the hand has run away from its grip.
        gBall.prevPosition.z = gBall.position.z + 3.0f;
        EXPECT_FALSE(BallGripPoints(&grip, &trailing)) << c.radius;
    }
}

TEST_F(BallWorld, HitsCrackTheBallUpToTheSlotsLimitAndTheNextBurstsIt) {
    struct Case {
        // The limit is 4 less the difficulty. On difficulty 0 four hits leave four cracks and the
        // fifth bursts the ball; on difficulty 2 the third does.
        uint8_t difficulty, limit;
    } cases[] = {{0, 4}, {1, 3}, {2, 2}};
    for (const Case& c : cases) {
        // The difficulty has to be in the slot before InitBall runs, since that is when the limit
        // is worked out.
        gSaveSlots[0].difficulty = c.difficulty;
        InitBall();
        Kind(kBallRubber);
        EXPECT_EQ(gBallCrackLimit, c.limit);
        for (int hit = 0; hit < c.limit; hit++) {
            DamageBall();
            EXPECT_EQ(gBallCracks, hit + 1);
            EXPECT_EQ(gBallState, kBallFree);
            EXPECT_NE(gBallCrackPieces[hit].activeLink.next, nullptr) << "the crack shows a piece";
            // Waiting out the full grace time makes the next DamageBall count; without it the loop
            // would stay at one crack.
            Ticks(60);
        }
        DamageBall();
        EXPECT_EQ(gBallState, kBallPopped) << int(c.difficulty);
        EXPECT_EQ(gBallLossCountdown, 60) << "a burst ball is lost a second later";
        DamageBall();
        PopBall();
        EXPECT_EQ(gBallLossCountdown, 60) << "nothing more happens to a burst ball";
        gBallState = kBallFree;
    }
}

TEST_F(BallWorld, AHitWithinSixtyTicksOfTheLastIsIgnored) {
    Kind(kBallRubber);
    DamageBall();
    ASSERT_EQ(gBallCracks, 1);
    Ticks(59);
    // The ignored hit must not start the grace time afresh. If it did, the hit after one more tick
    // would be ignored too and the count would stay at 1.
    DamageBall();
    EXPECT_EQ(gBallCracks, 1) << "still in the grace time";
    Ticks(1);
    DamageBall();
    EXPECT_EQ(gBallCracks, 2);
}

TEST_F(BallWorld, HardBallsNeverCrackAndTheCrystalBallShattersAtTheFirstHit) {
    struct Case {
        int8_t kind;
        int8_t stateAfterHit;
        int32_t lossAfterPop;  // ticks; shattering loses the ball sooner
    } cases[] = {{kBallBowling, kBallFree, 30}, {kBallBearing, kBallFree, 30}, {kBallCrystal, kBallPopped, 30},
                 {kBallPower, kBallFree, 60}, {kBallBeach, kBallFree, 60}};
    // Each kind goes through two rounds, first by hits and then by PopBall on a freshly
    // initialised ball, so the loss countdown is measured even for kinds that hits do not burst.
    for (const Case& c : cases) {
        InitBall();
        Kind(c.kind);
        // Six hits are enough to burst a ball that can crack: on difficulty 0 the limit is 4, so
        // the fifth would do it. A hard ball still free after six has really ignored them.
        for (int hit = 0; hit < 6; hit++) {
            DamageBall();
            if (gBallState == kBallPopped) break;
            Ticks(60);
        }
        if (c.kind == kBallBowling || c.kind == kBallBearing) {
            EXPECT_EQ(gBallCracks, 0) << int(c.kind);
            EXPECT_EQ(gBallState, kBallFree) << int(c.kind);
        }
        if (c.kind == kBallCrystal) {
            EXPECT_EQ(gBallCracks, 0);
            EXPECT_EQ(ballCol.spheres[0].radius, 0.0f) << "shattered";
            EXPECT_EQ(gBall.alpha, 0);
        }
        InitBall();
        Kind(c.kind);
        PopBall();
        EXPECT_EQ(gBallState, kBallPopped);
        EXPECT_EQ(gBallLossCountdown, c.lossAfterPop) << int(c.kind);
        Ticks(c.lossAfterPop - 1);
        EXPECT_EQ(gBallLossCountdown, 1);
        Ticks(1);
        EXPECT_EQ(gBallLossCountdown, 0) << "the life goes now";
    }
}

TEST_F(BallWorld, LumpsBulgeFullyAfterTwentyTicksAndFadeInTheirLastForty) {
    Kind(kBallRubber);
    gBall.scale = {0.05f, 0.05f, 0.05f};
    // The override runs for 500 ticks. The collider goes from one sphere to four, the ball's own
    // at index 0 and three lumps after it, and drops back to one at the end.
    SetBallOverride(500);
    EXPECT_EQ(ballCol.sphereCount, 4);
    EXPECT_NE(gBallCopies[0].activeLink.next, nullptr);
    Ticks(19);
    EXPECT_LT(gBallLumpFactor, 1.0f);
    Ticks(1);
    EXPECT_FLOAT_EQ(gBallLumpFactor, 1.0f);
    EXPECT_GT(ballCol.spheres[1].radius, 4.0f) << "bulging out";
    // After the first 20 ticks these 440 bring the elapsed time to 460, leaving exactly 40. The
    // factor is the remaining ticks over 40 from here on, so the next tick gives 39/40 = 0.975.
    Ticks(500 - 20 - 40);
    EXPECT_FLOAT_EQ(gBallLumpFactor, 1.0f) << "still full";
    Ticks(1);
    EXPECT_FLOAT_EQ(gBallLumpFactor, 0.975f);
    Ticks(39);
    EXPECT_EQ(gBallOverride, 0);
    EXPECT_EQ(ballCol.sphereCount, 1);
    EXPECT_EQ(gBallCopies[0].activeLink.next, nullptr) << "the lumps are gone";
}

TEST_F(BallWorld, ARunningBallPowerUpsIconCirclesTheBallAndShrinksAtItsEnd) {
    Kind(kBallRubber);
    gBall.position = {10.0f, 5.0f, -20.0f};
    gBallPowerUpIcon = {};
    // The icon is tied to its timer by its type: 1000 plus the timer's index, so 1007 follows
    // powerUpTimers[7].
    gBallPowerUpIcon.type = 1000 + 7;
    gBallPowerUpIcon.scale = {1.0f, 1.0f, 1.0f};
    gPlayerStats.powerUpTimers[7] = 100;
    for (int t = 0; t < 5; t++) {
        const float yaw = gBallPowerUpIcon.angles.y;
        Ticks(1);
        EXPECT_NEAR(VecDistXZ(&gBallPowerUpIcon.position, &gBall.position), 9.0f + 6.0f, 1e-3f);
        EXPECT_NEAR(AngleDiffAbs(gBallPowerUpIcon.angles.y, yaw), 0.3, 1e-5);
    }
    EXPECT_EQ(gBallPowerUpIcon.scale.x, 1.0f);
    // With the timer at 100 the icon kept its full size over five ticks; with 20 left a single
    // tick already takes the scale from 1 to 0.99.
    gPlayerStats.powerUpTimers[7] = 20;
    Ticks(1);
    EXPECT_FLOAT_EQ(gBallPowerUpIcon.scale.x, 0.99f) << "running out";
    // Neither SetUp nor TearDown resets the icon, so it is cleared here to keep it out of later
    // tests.
    gBallPowerUpIcon = {};
}

TEST_F(BallWorld, TheHandsSpeedsWithTheBallFollowTheKind) {
    const float dribble[7] = {8, 7, 8, 7, 6, 8, 5};
    for (int8_t k = 0; k < 7; k++) {
        gBallKind = k;
        EXPECT_EQ(BallDribbleSpeed(), dribble[k]) << int(k);
        EXPECT_EQ(BallCarrySpeed(), k == kBallCrystal ? 8.4f : 7.0f) << int(k);
        // The speed-up replaces the kind's speed instead of scaling it: the crystal ball also gets
        // 14, not twice its 8.4. The timer is cleared again so the next kind is first measured
        // without it.
        gPlayerStats.powerUpTimers[4] = 100;
        EXPECT_EQ(BallCarrySpeed(), 14.0f) << "the speed-up";
        gPlayerStats.powerUpTimers[4] = 0;
    }
}

TEST_F(BallWorld, TheHandHoldsTheBallOnlyInItsHoldingStatesAndNotWhileLettingGo) {
    gBall.holder = &gHand;
    for (int16_t s = 0; s < 45; s++) {
        handStats.handState = s;
        const bool holding = s == 3 || s == 5 || s == 11 || s == 12 || s == 14 || s == 15 || s == 16 || s == 30 ||
                             s == 33 || s == 43;
        EXPECT_EQ(HandHoldingBall(), holding) << s;
    }
    handStats.handState = 3;
    // A running letGoTicks overrides the hand's state: state 3 counted as holding in the loop
    // above, yet one tick is enough to make the answer false.
    gPlayerBlock.letGoTicks = 1;
    EXPECT_FALSE(HandHoldingBall());
    gPlayerBlock.letGoTicks = 0;
    // DropBall leaves handState alone here and relies on letGoTicks to end the hold, while gravity
    // is switched on for the ball.
    DropBall();
    EXPECT_EQ(gPlayerBlock.letGoTicks, 7);
    EXPECT_TRUE(gBall.flags & kActGravity);
}

// Two 16-colour kinds in the bank's form: 36-byte header, 256 texels, 256 big-endian colours.
struct KindTexture {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(36 + 256 + 512);
    TextureRecord* Record() { return reinterpret_cast<TextureRecord*>(bytes.data()); }
    explicit KindTexture(uint16_t colourBase) {
        TextureRecord* r = Record();
        r->width = r->height = 16;
        r->texelSize = 1;
        // The palette's place is a byte offset from the start of the record, here 292, just past
        // the header and the texels.
        r->paletteAt = 36 + 256;
        uint8_t* t = TextureTexels(r);
        for (int i = 0; i < 256; i++) t[i] = uint8_t(i % 16);
        // The index goes into the blue field and the base sets the red one, so the same index in
        // two kinds differs only in red. With the bases used below, colour 5 is 0x400B for the
        // rubber ball and 0x080B for the bowling ball.
        for (int i = 0; i < 16; i++) SetEntry(i, uint16_t((colourBase + (i << 1)) | 1));
    }
    void SetEntry(int i, uint16_t c) {
        // The high byte is written first whatever the host's byte order, and Entry puts the two
        // bytes together the same way.
        bytes[36 + 256 + 2 * i] = uint8_t(c >> 8);
        bytes[36 + 256 + 2 * i + 1] = uint8_t(c);
    }
    uint16_t Entry(int i) const { return uint16_t(bytes[36 + 256 + 2 * i] << 8 | bytes[36 + 256 + 2 * i + 1]); }
};

TEST_F(BallWorld, ABlendedColourGoesFromTheOldKindsToTheNewKindsAndStaysThereAboveOne) {
    const uint16_t red = uint16_t(31 << 11 | 1), blue = uint16_t(31 << 1 | 1);
    // The factor is the share of the first colour, and each channel is cut down to a whole number:
    // at 0.5 31 becomes 15, at 0.98 red is 30 and blue 0. From 0.99 the first colour is taken
    // whole, so the cut cannot leave it one step short.
    struct Case {
        float f;
        uint16_t expect;
    } cases[] = {{0.0f, blue},
                 {0.5f, uint16_t(15 << 11 | 15 << 1 | 1)},
                 {0.98f, uint16_t(30 << 11 | 0 << 1 | 1)},
                 {0.99f, red},
                 {1.0f, red},
                 {31.0f, red} /* the snowball's thickness passes far more than 2 */};
    for (const Case& c : cases) EXPECT_EQ(BlendBallColour(red, blue, c.f), c.expect) << c.f;
}

TEST_F(BallWorld, AKindChangeShowsTheOldLookAtOnceAndTheNewOneAfterTwentyTicks) {
    KindTexture rubber(0x4000), bowling(0x0800);
    gBallTextureRecords[kBallRubber] = rubber.Record();
    gBallTextureRecords[kBallBowling] = bowling.Record();
    // Palette row 0 keeps the bowling ball's own colours; the rows from 1 up hold the mixtures. A
    // texel that is colour 5 in both kinds therefore becomes 6 * 16 + 5 = 101.
    PrepareBallTextureBlend(kBallBowling);
    // Each texel names the old colour's row (colour + 1) and the new colour's column.
    EXPECT_EQ(TextureTexels(bowling.Record())[5], uint8_t(6 << 4 | 5));
    Kind(kBallBowling);
    // Kind has already set the bowling ball's row and radius. The kind itself is put back so that
    // SetBallKind sees a change and records the rubber ball as the previous kind.
    gBallKind = kBallRubber;
    SetBallKind(kBallBowling);
    EXPECT_EQ(gBallKind, kBallBowling);
    EXPECT_EQ(gBallPrevKind, kBallRubber);
    // Row 6, column 5: the rubber ball's colour 5 at first.
    EXPECT_EQ(bowling.Entry(6 * 16 + 5), rubber.Entry(5));
    Ticks(10);
    EXPECT_NE(bowling.Entry(6 * 16 + 5), rubber.Entry(5));
    EXPECT_NE(bowling.Entry(6 * 16 + 5), bowling.Entry(5)) << "half way";
    // This makes 21 ticks in all, one more than the crossfade needs, so the mixed entries have
    // reached the new colour.
    Ticks(11);
    EXPECT_EQ(bowling.Entry(6 * 16 + 5), bowling.Entry(5)) << "the bowling ball's own colour";
    for (int j = 1; j < 16; j++) EXPECT_EQ(bowling.Entry(j * 16 + 3), bowling.Entry(3)) << j;
}

// A catapult on a platform, with hand and ball both touching its cup. The fixture has its own
// larger pool, which hides the one in BallWorld.
struct CatapultWorld : BallWorld {
    Platform pad{};
    Plat_Spin spin{};
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    Plat_Cat* cat = nullptr;
    void SetUp() override {
        BallWorld::SetUp();
        // The allocator is moved to the larger pool after the base setup, which had just given it
        // the smaller one, and before the catapult is read.
        JallocInit(pool.data(), uint32_t(pool.size()));
        pad.spin = &spin;
        spin.axes[0] = 1;
        pad.actor.position = {0.0f, 0.0f, 0.0f};
        cat = ReadCatapult(Record(3).data(), 1);
        pad.catapult = cat;
        handCol.platformNow = &pad;
        static CollisionTriangle floor{};
        handCol.contactTriangle[0] = &floor;
        ballCol.contactTriangle[0] = &floor;
        // Both contact points lie within 3 units of the platform's centre in x and z, which counts
        // as being in the cup; the throwing test later moves them to 50, 50 to count as gone.
        handCol.contactPoint[0] = {0.0f, 10.0f, 1.0f};
        ballCol.contactPoint[0] = {2.0f, 10.0f, 2.0f};
        gHandStateHold = 0;
    }
    void TearDown() override {
        pad.catapult = nullptr;
        gPlayerBlock.catapult = nullptr;
        gHandStateHold = 0;
        // The base teardown comes last, once the pointers to the catapult are cleared, because it
        // resets the allocator.
        BallWorld::TearDown();
    }
    static std::vector<uint8_t> Record(int16_t delay) {
        std::vector<uint8_t> b(kCatapultRecordBytes);
        // The delay is stored low byte first, and the cast to unsigned keeps a negative one's
        // bits: -5 becomes FB FF.
        b[0] = uint8_t(delay), b[1] = uint8_t(uint16_t(delay) >> 8);
        const float f[6] = {0.0f, 10.0f, 0.0f, 12.0f, 14.0f, 0.3f};
        // The floats start at offset 2 and so are not aligned, hence memcpy. The fourth and fifth
        // come back as launchSpeed and launchLift, and the last is the arm's turning speed.
        for (int i = 0; i < 6; i++) memcpy(&b[2 + 4 * i], &f[i], 4);
        return b;
    }
};

TEST_F(CatapultWorld, TheFireDelayIsHeldToTwoTo988WhenRead) {
    // Values on each side of both bounds: 2 and 988 pass unchanged and unlogged, while 1 and 989
    // are moved to the nearest bound with a warning.
    struct Case {
        int16_t delay;
        int32_t held;
        bool logged;
    } cases[] = {{-5, 2, true}, {0, 2, true}, {1, 2, true}, {2, 2, false}, {300, 300, false}, {988, 988, false},
                 {989, 988, true}, {30000, 988, true}};
    for (const Case& c : cases) {
        LogCapture log;
        Plat_Cat* read = ReadCatapult(Record(c.delay).data(), 7);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->fireDelay, c.held) << c.delay;
        EXPECT_EQ(log.Contains("WARNING!! Platform 7 catapult fire delay"), c.logged) << c.delay;
        EXPECT_EQ(read->armed, 1);
        EXPECT_EQ(read->launchSpeed, 12.0f);
        EXPECT_EQ(read->launchLift, 14.0f);
    }
}

TEST_F(CatapultWorld, TheCupSettlesWaitsThrowsAndSwingsBackWithAndWithoutTheBall) {
    for (bool withBall : {false, true}) {
        SCOPED_TRACE(withBall ? "holding the ball" : "the hand alone");
        *cat = *ReadCatapult(Record(3).data(), 1);
        gPlayerBlock.catapult = nullptr;
        handStats.handState = withBall ? 3 : 1;
        gHand.flags = gBall.flags = 0;
        gHand.position = {0.0f, 10.0f, 1.0f};
        gBall.position = {2.0f, 10.0f, 2.0f};
        gHand.velocity = gBall.velocity = {1.0f, 0.0f, 1.0f};
        UpdateHandCatapult();
        ASSERT_EQ(gPlayerBlock.catapult, &pad) << "caught in the cup";
        // The hold covers the whole wait, the fire delay of 3 plus 11. That equals the calls up to
        // the throw: one to be caught, ten to settle, and three to count the delay down.
        EXPECT_EQ(gHandStateHold, 3 + 11);
        for (int t = 0; t < 10; t++) UpdateHandCatapult();
        EXPECT_EQ(cat->settle, 0);
        EXPECT_EQ(cat->fire, 3);
        EXPECT_EQ(spin.speed, -0.3f) << "the arm winds";
        UpdateHandCatapult();
        UpdateHandCatapult();
        EXPECT_EQ(cat->fire, 1);
        UpdateHandCatapult();
        EXPECT_EQ(cat->fire, -1) << "thrown";
        // When the hand holds the ball, only the ball is launched; otherwise the hand itself is.
        // The lift of 14 is vertical and the speed of 12 is purely horizontal.
        const Actor& flung = withBall ? gBall : gHand;
        EXPECT_EQ(flung.velocity.y, 14.0f);
        EXPECT_NEAR(sqrtf(flung.velocity.x * flung.velocity.x + flung.velocity.z * flung.velocity.z), 12.0f, 1e-4f);
        EXPECT_TRUE(flung.flags & kActNoLimit);
        if (withBall) { EXPECT_EQ(gHand.velocity.y, 0.0f) << "the hand stays at the cup"; }
        for (int t = 0; t < 6; t++) UpdateHandCatapult();
        EXPECT_EQ(gPlayerBlock.catapult, &pad) << "the arm still swings back";
        handCol.contactPoint[0] = {50.0f, 0.0f, 50.0f};  // what was thrown has left the cup
        ballCol.contactPoint[0] = {50.0f, 0.0f, 50.0f};
        UpdateHandCatapult();
        EXPECT_EQ(gPlayerBlock.catapult, nullptr) << "free again after seven ticks";
        EXPECT_EQ(cat->fire, 0);
        EXPECT_EQ(spin.speed, 0.0f);
        handCol.contactPoint[0] = {0.0f, 10.0f, 1.0f};
        ballCol.contactPoint[0] = {2.0f, 10.0f, 2.0f};
    }
}

TEST_F(BallWorld, TheStickSteersRelativeToTheCamera) {
    const float yaws[] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f, 0.7f};
    for (float camera : yaws) {
        gCameraYaw = camera;
        handStats.handState = 1;
        // Starting from rest makes the velocity after one call the push alone, so its direction
        // can be compared with the camera's yaw. Yaw 0 faces +z and grows toward +x, hence sine
        // for x and cosine for z.
        gHand.velocity = {0.0f, 0.0f, 0.0f};
        handCol.contactTriangle[0] = nullptr;  // in the air: the push is added as it is
        Pad& p = gPads[0];
        p.stickX = 0, p.stickY = 74, p.magnitude = 74.0f, p.angle = 0.0f;  // straight up
        PlayerCameraControl();
        EXPECT_NEAR(AngleDiffAbs(gHand.targetAngles.y, camera), 0.0, 1e-5) << camera;
        const float speed = sqrtf(gHand.velocity.x * gHand.velocity.x + gHand.velocity.z * gHand.velocity.z);
        ASSERT_GT(speed, 0.0f);
        EXPECT_NEAR(gHand.velocity.x / speed, sinf(camera), 1e-4f) << camera;
        EXPECT_NEAR(gHand.velocity.z / speed, cosf(camera), 1e-4f) << camera;
        EXPECT_FLOAT_EQ(gPlayerBlock.wantedDir.z, gHand.velocity.z);
        // Right on the stick turns the heading a quarter clockwise of the camera's.
        p.stickX = 74, p.stickY = 0, p.angle = 1.5707964f;
        PlayerCameraControl();
        // The stick's angle is taken away from the camera's yaw: at yaw 0 a push to the right
        // heads for -x. Comparing by AngleDiffAbs keeps a difference of a full turn from
        // mattering.
        EXPECT_NEAR(AngleDiffAbs(gHand.targetAngles.y, WrapAngle(camera - 1.5707964f)), 0.0, 1e-5) << camera;
    }
}

TEST_F(BallWorld, TheBallUnderAStandingHandRollsWithTheStickOnlyOnTheEasiestDifficulty) {
    struct Case {
        uint8_t difficulty;
        // With the camera at yaw 0, stick up means +z. On difficulty 0 the ball rolls that way; on
        // 1 and 2 it rolls the opposite way, toward -z.
        float sign;
    } cases[] = {{0, 1.0f}, {1, -1.0f}, {2, -1.0f}};
    for (const Case& c : cases) {
        gSaveSlots[0].difficulty = c.difficulty;
        Kind(kBallRubber);
        handStats.handState = 20;
        gBall.velocity = {0.0f, 0.0f, 0.0f};
        Pad& p = gPads[0];
        p.stickX = 0, p.stickY = 74, p.magnitude = 74.0f, p.angle = 0.0f;
        PlayerCameraControl();
        EXPECT_GT(gBall.velocity.z * c.sign, 0.0f) << int(c.difficulty);
    }
}

TEST_F(BallWorld, TheLookPitchStopsAtItsLimitsAndAPressTurnsTheViewBackWithoutJumping) {
    ActBeh eye{};
    eye.turnMode[1] = 2;  // fully entered
    gCameraEye = {};
    gCameraEye.beh = &eye;
    gControlMode = 0;
    gLookReturning = 0;
    // The pitch moves by stickY / 800 against the stick, and the allowed range runs through zero,
    // from 4.962389 up to a full turn and on to 0.6. So 0.55 + 0.0925 stops at 0.6, 5.0 - 0.0925
    // stops at 4.962389, and 6.2 + 0.0925 wraps to about 0.0093.
    struct Case {
        float target;
        int16_t stickY;
        float expect;
    } cases[] = {{0.55f, -74, 0.6f},        // would tip past the upward limit
                 {5.0f, 74, 4.962389f},     // would tip past the downward limit
                 {0.2f, 10, 0.2f - 10.0f / 800.0f},
                 {6.2f, -74, WrapAngle(6.2f + 74.0f / 800.0f)}};
    for (const Case& c : cases) {
        gCameraEye.targetAngles.x = c.target;
        gPads[0].stickY = c.stickY;
        PlayerCameraControl();
        EXPECT_NEAR(gCameraEye.targetAngles.x, c.expect, 1e-5f) << c.target << " " << c.stickY;
        EXPECT_EQ(gHand.alpha, 0) << "the hand is hidden while looking";
    }
    // The stick is centred so that the change of pitch below comes from the button alone.
    gPads[0].stickY = 0;
    gPads[0].pressed[kButA] = 1;
    PlayerCameraControl();
    EXPECT_EQ(gLookReturning, 1u);
    EXPECT_EQ(eye.maxTurn, 0.5f);
    EXPECT_EQ(gPads[0].pressed[kButA], 0) << "the press is used up: no jump";
    EXPECT_EQ(gPads[0].latch[kButA], 1);
    EXPECT_EQ(gCameraEye.targetAngles.x, 6.0f) << "turning back";
    gLookReturning = 0;
    gControlMode = 1;
    // The eye's beh points at a local of this test, and the fixture's teardown does not touch the
    // camera, so the pointer has to be dropped here.
    gCameraEye = {};
}

TEST_F(BallWorld, ThePauseOpensOnStartExceptDuringAFadeOrADemo) {
    struct Case {
        int16_t fade;
        int32_t demo;
        bool opens;
    } cases[] = {{0, 0, true}, {40, 0, false}, {0, 2, false}};
    for (const Case& c : cases) {
        gPauseMenuOpen = 0;
        gFadeLevel = c.fade;
        gDemoMode = c.demo;
        // The press is set again for each case, so an earlier call that used it up cannot decide
        // the result.
        gPads[0].pressed[kButStart] = 1;
        PlayerCameraControl();
        EXPECT_EQ(gPauseMenuOpen.load() != 0, c.opens) << c.fade << " " << c.demo;
    }
    // The fixture does not reset the pause, fade or demo globals, and a leftover value would
    // change whether Start opens the menu in a later test.
    gPauseMenuOpen = 0;
    gFadeLevel = 0;
    gDemoMode = 0;
    gPads[0].pressed[kButStart] = 0;
}

}  // namespace
