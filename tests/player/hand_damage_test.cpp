// The hand's hurts, knock-outs and lives, its fall damage, the control lock, its set-up per kind
// of level, and the spikes that hurt it.
#include "core/jalloc.h"
#include "player/damage.h"
#include "player/hand_fixture.h"
#include "world/platforms.h"

namespace {

struct HandDamage : HandWorld {
    void Ticks(int n) {
        for (int i = 0; i < n; i++) UpdateHand();
    }
};

// Energy starts at 3. A damage of 0 counts as 1, and a negative one empties the energy and starts
// the 80-tick knock-out with no blinking. Cheat bit 6 keeps the energy at 3, but the hand is still
// thrown into HS_HURT and blinks.
TEST_F(HandDamage, AHurtTakesEnergyAndKnocksTheHandBack) {
    const struct {
        const char* name;
        int16_t damage;
        uint32_t cheats;
        int32_t energyAfter;
        int16_t state;
        int32_t blink;
    } cases[] = {
        {"one energy", 1, 0, 2, HS_HURT, 60},
        {"a damage of 0 takes one", 0, 0, 2, HS_HURT, 60},
        {"two energy", 2, 0, 1, HS_HURT, 60},
        {"the infinite-energy cheat still flinches", 1, 1u << 6, 3, HS_HURT, 60},
        {"a negative damage knocks the hand out", -1, 0, 0, HS_HURT, 0},
    };
    for (const auto& c : cases) {
        // The framework has already called SetUp once and calls TearDown again after the loop, so
        // both must bear being run twice in a row.
        SetUp();
        gCheatMask = c.cheats;
        HurtHand(0, c.damage);
        EXPECT_EQ(gPlayerStats.energy, c.energyAfter) << c.name;
        EXPECT_EQ(gHand.stats->handState, c.state) << c.name;
        EXPECT_EQ(gPlayerStats.blinkTicks, c.blink) << c.name;
        // The check is a lower bound because the lock keeps the longest request made, and the
        // cases do not all ask for the same length.
        EXPECT_GE(gPlayerControlLock, 20u) << c.name;
        if (c.damage >= 0) {
            EXPECT_FLOAT_EQ(gHand.velocity.y, 9.0f) << c.name;
            EXPECT_EQ(gPlayerBlock.dyingTicks, 0) << c.name;
        } else {
            EXPECT_EQ(gPlayerBlock.dyingTicks, 80) << c.name;
            // The hurt state is held as long as the knock-out lasts, so no other state can replace
            // it before the life is lost.
            EXPECT_EQ(gHandStateHold, 80) << c.name;
        }
        TearDown();
    }
}

TEST_F(HandDamage, ABlinkingHandIsNotHurtAgain) {
    HurtHand(0, 1);
    ASSERT_EQ(gPlayerStats.energy, 2);
    // 59 of the 60 blinking ticks leave one to go, so the next hurt is still ignored and the
    // energy stays at 2.
    Ticks(59);
    HurtHand(0, 1);
    EXPECT_EQ(gPlayerStats.energy, 2);
    // One tick more ends the blinking, which also shows that the ignored hurt did not start the 60
    // ticks again.
    Ticks(1);
    EXPECT_EQ(gPlayerStats.blinkTicks, 0);
    HurtHand(0, 1);
    EXPECT_EQ(gPlayerStats.energy, 1);
}

// The life is not taken by HurtHand but by the update that brings dyingTicks to 0: 3 lives remain
// after 79 ticks, and the 80th takes one and refills the energy to 3.
TEST_F(HandDamage, AKnockOutLastsEightyTicksThenCostsALife) {
    HurtHand(0, -1);
    Ticks(79);
    EXPECT_EQ(gPlayerStats.lives, 3);
    EXPECT_EQ(gHand.stats->handState, HS_HURT);
    Ticks(1);
    EXPECT_EQ(gPlayerStats.lives, 2);
    EXPECT_EQ(gPlayerStats.energy, 3);
    EXPECT_EQ(gPlayerBlock.dyingTicks, 0);
}

TEST_F(HandDamage, TheRobotOnlyBlinksAndAKnockOutCostsALifeAtOnce) {
    gLevel = kLevelSpaceBoss2;
    HurtHand(0, 1);
    EXPECT_EQ(gPlayerStats.blinkTicks, 5);
    EXPECT_NE(gHand.stats->handState, HS_HURT);
    // The blink is cleared by hand because a blinking hand ignores hurts, and the knock-out below
    // would have no effect.
    gPlayerStats.blinkTicks = 0;
    HurtHand(0, -1);
    EXPECT_EQ(gPlayerStats.lives, 2);
    EXPECT_EQ(gPlayerBlock.dyingTicks, 0);
}

// Lives may stand at 0 while the last one is played. Losing that one gives -1, pauses the game and
// leaves the energy at 0. Cheat bit 3 keeps the count but still refills the energy, and a bonus
// level keeps the lives and requests state 5.
TEST_F(HandDamage, LivesRunOutIntoTheGameOverAndBonusLevelsEndInstead) {
    const struct {
        const char* name;
        uint8_t level;
        int32_t lives;
        uint32_t cheats;
        int32_t livesAfter;
        uint8_t paused;
        int requested;
    } cases[] = {
        {"a life lost", 9, 3, 0, 2, 0, -1},
        {"the last life", 9, 0, 0, -1, 1, -1},
        {"the infinite-lives cheat", 9, 1, 1u << 3, 1, 0, -1},
        {"a bonus level ends", kLevelFearBonus, 2, 0, 2, 0, 5},
    };
    // Static, so the lambda below can write to it without a capture. It is set to -1 before each
    // case, which stands for no request made.
    static int sRequested;
    for (const auto& c : cases) {
        SetUp();
        sRequested = -1;
        gRequestStateHook = [](int code, int, int) { sRequested = code; };
        gLevel = c.level;
        gCheatMask = c.cheats;
        gPlayerStats.lives = c.lives;
        // Starting from 0 makes a refill to 3 visible.
        gPlayerStats.energy = 0;
        LoseLife();
        EXPECT_EQ(gPlayerStats.lives, c.livesAfter) << c.name;
        EXPECT_EQ(gPaused, c.paused) << c.name;
        EXPECT_EQ(sRequested, c.requested) << c.name;
        EXPECT_EQ(gPlayerStats.energy, c.livesAfter == -1 ? 0 : 3) << c.name;
        TearDown();
    }
}

// Up to 8 ticks of falling cost nothing, 9 to 16 cost one energy, and from 17 on the hand is
// knocked out. The last case repeats the 17 over a platform with a bounce boost and loses nothing.
TEST_F(HandDamage, FallDamageGrowsWithTheFallAndBouncyPlatformsSpareIt) {
    const struct {
        int16_t fallTicks;
        bool bouncy;
        int32_t energy;
        bool knockedOut;
    } cases[] = {
        {8, false, 3, false}, {9, false, 2, false}, {16, false, 2, false}, {17, false, 0, true}, {17, true, 3, false},
    };
    Platform pad{};
    pad.bounceBoost = 1.5f;
    for (const auto& c : cases) {
        SetUp();
        gPlayerBlock.fallTicks = c.fallTicks;
        // The landing is staged by hand: a downward speed of 15 before this tick and a drop of 0
        // now, so a single UpdateHand sees the end of the fall.
        gHand.prevVelocity.y = -15.0f;
        handCol.platformNow = c.bouncy ? &pad : nullptr;
        handShad.drop = 0.0f;
        UpdateHand();
        EXPECT_EQ(gPlayerStats.energy, c.energy) << c.fallTicks << (c.bouncy ? " bouncy" : "");
        EXPECT_EQ(gPlayerBlock.dyingTicks != 0, c.knockedOut) << c.fallTicks;
        TearDown();
    }
}

TEST_F(HandDamage, FallingOutOfTheWorldKnocksTheHandOut) {
    InAir();
    // A negative drop means that there is no floor below, the same answer FindFloor gives. The
    // knock-out therefore has to come without a landing.
    handShad.drop = -1.0f;
    gPlayerBlock.fallTicks = 17;
    gHand.prevVelocity.y = -20.0f;
    UpdateHand();
    EXPECT_EQ(gPlayerStats.energy, 0);
    EXPECT_EQ(gPlayerBlock.dyingTicks, 79);  // the knock-out's first tick has run
}

// A request counts only when it is longer than what is left: 8 after 20 changes nothing, 65 raises
// it. This way a short lock cannot cut a longer one off.
TEST_F(HandDamage, TheControlLockOnlyRisesAndOnlyInALevel) {
    LockPlayerControl(20);
    EXPECT_EQ(gPlayerControlLock, 20u);
    LockPlayerControl(8);
    EXPECT_EQ(gPlayerControlLock, 20u);
    LockPlayerControl(65);
    EXPECT_EQ(gPlayerControlLock, 65u);
    gPlayerControlLock = 0;
    gGameState = GS_MENU;
    LockPlayerControl(20);
    EXPECT_EQ(gPlayerControlLock, 0u);
}

TEST_F(HandDamage, TheSetUpFollowsTheKindOfLevel) {
    const struct {
        uint8_t level;
        float radius;
        float mass;
        int16_t state;
        uint16_t rideState;
        float drag;
    } cases[] = {
        {9, 13.0f, 10.0f, HS_IDLE, 0, 0.6f},
        {kLevelCarnivalBonus, 6.5f, 10.0f, HS_IDLE, 0, 0.6f},
        {kLevelSpaceBoss2, 180.0f, 999999.0f, HS_POSE, 5, 0.92f},
    };
    for (const auto& c : cases) {
        SetUp();
        // The level is set after SetUp and before InitHand, because InitHand picks radius, mass,
        // state and drag by it.
        gLevel = c.level;
        InitHand(1);
        EXPECT_FLOAT_EQ(handCol.spheres[0].radius, c.radius) << (int)c.level;
        EXPECT_FLOAT_EQ(handBeh.mass, c.mass) << (int)c.level;
        EXPECT_EQ(gHand.stats->handState, c.state) << (int)c.level;
        EXPECT_EQ(gPlayerBlock.rideState, c.rideState) << (int)c.level;
        EXPECT_FLOAT_EQ(gHandGroundDrag, c.drag) << (int)c.level;
        EXPECT_EQ(gPlayerStats.spellKind, 15) << (int)c.level;
        TearDown();
    }
    // This SetUp has no TearDown of its own here, as the framework's call after the test closes
    // it.
    SetUp();
    gLevel = kLevelCarnivalBonus;
    InitHand(1);
    Stand();
    // Entering the state gives the upward speed at once, so it can be read without a tick in
    // between.
    SetHandState(HS_JUMP);
    EXPECT_FLOAT_EQ(gHand.velocity.y, 3.5f);  // the small hand's jump
}

TEST_F(HandDamage, TheStrongHandsRadiusGrowsWithItsScale) {
    // While this timer runs, a scale of 0 gives 13 * 1.4 = 18.2, and a scale of 0.05 gives the
    // plain 13.
    gPlayerStats.powerUpTimers[4] = 100;  // hercules
    float r = 0.0f;
    gHand.scale = {0.0f, 0.0f, 0.0f};
    SetHandRadius(&r, 13.0f);
    EXPECT_NEAR(r, 18.2f, 1e-4f);
    gHand.scale = {0.05f, 0.05f, 0.05f};
    SetHandRadius(&r, 13.0f);
    EXPECT_NEAR(r, 13.0f, 1e-4f);
}

struct Spikes : HandDamage {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    Platform spike{};
    void SetUp() override {
        HandDamage::SetUp();
        // The pool has to be ready before NewDamagePoint takes a point from it.
        JallocInit(pool.data(), (uint32_t)pool.size());
        ResetDamagePoints();
        spike.actor.position = {30.0f, 13.0f, 0.0f};
        ASSERT_NE(NewDamagePoint(&spike), nullptr);
        AddActor(&gHand);
    }
    void TearDown() override {
        // gHand is a global that outlives the fixture, so it is taken out of the actor list before
        // the next SetUp links it again.
        RemoveActor(&gHand);
        ResetDamagePoints();
        HandDamage::TearDown();
    }
};

// On the ground a speed of 1.5 is still too slow to be hurt and 2 is enough, while in the air even
// a speed of 0 hurts. The spike is at x 30: with a damage radius of 20 it reaches a hand at 0 but
// not one at -5, and with 15 it does not reach 0 either.
TEST_F(Spikes, AMovingHandNearASpikeIsHurtAStillOneIsNot) {
    const struct {
        const char* name;
        float x;
        float speed;
        bool onGround;
        int32_t radius;
        int32_t energy;
    } cases[] = {
        {"standing beside it", 0.0f, 0.0f, true, 20, 3},
        {"creeping beside it", 0.0f, 1.5f, true, 20, 3},
        {"walking into it", 0.0f, 2.0f, true, 20, 2},
        {"jumping over it", 0.0f, 0.0f, false, 20, 2},
        {"walking outside its reach", -5.0f, 2.0f, true, 20, 3},
        {"the fear bonus level's smaller reach", 0.0f, 2.0f, true, 15, 3},
    };
    for (const auto& c : cases) {
        SetUp();
        gDamageRadius = c.radius;
        gHand.position.x = c.x;
        gHand.velocity.x = c.speed;
        handCol.onGround = c.onGround ? 1 : 0;
        UpdateDamagePoints();
        EXPECT_EQ(gPlayerStats.energy, c.energy) << c.name;
        TearDown();
    }
    // The radius is a global that the cases change, so it is put back for the tests that follow.
    gDamageRadius = 20;
}

TEST_F(Spikes, APointIsLinkedOnce) {
    // SetUp has already linked this point through NewDamagePoint. Linking it a second time would
    // spoil the list's pointers, so AddDamagePoint must leave the list as it is.
    DamagePoint* p = gDamagePointList.head.next;
    AddDamagePoint(p);
    EXPECT_EQ(gDamagePointList.count, 1u);
}

}  // namespace

namespace {

struct HandPlatforms : HandWorld {};

// A wait of -1 or -2 means waiting for the hand and becomes 1, while a wait of 20 is left alone. A
// slam dive also sets stop flag 2 and clears 0x800.
TEST_F(HandPlatforms, APlatformWaitingForTheHandStartsUnderIt) {
    const struct {
        int16_t wait;
        int16_t state;
        int16_t waitAfter;
        bool slammed;
    } cases[] = {{-1, HS_IDLE, 1, false}, {-2, HS_IDLE, 1, false}, {-1, HS_SLAM_DIVE, 1, true}, {20, HS_IDLE, 20, false}};
    for (const auto& c : cases) {
        Platform p{};
        Plat_Path path{};
        path.wait = c.wait;
        p.path = &path;
        // The flag is set beforehand so that the slam case can show it being cleared and the
        // others show it kept.
        p.pathStopFlags = 0x800;
        handCol.platformNow = &p;
        State(c.state);
        TriggerPlatformsUnderHand();
        EXPECT_EQ(path.wait, c.waitAfter) << c.wait;
        EXPECT_EQ((p.pathStopFlags & 2) != 0, c.slammed) << c.wait;
        EXPECT_EQ((p.pathStopFlags & 0x800) == 0, c.slammed) << c.wait;
        // p is gone at the end of each pass, so the hand must not keep pointing at it.
        handCol.platformNow = nullptr;
    }
}

}  // namespace
