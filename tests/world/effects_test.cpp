// The effect pool: its limits, kinds chaining into their next kinds, score numbers, the emitters
// and the puff, on frame sets stood in by fake texture records.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "core/gamestate.h"
#include "core/maths.h"
#include "core/view.h"
#include "world/effects.h"
#include "world/worldfx.h"
#include "world/world_fixture.h"

namespace {

// Frames for the sets the tests spawn from; the others stay empty.
struct EffectsTest : WorldTest {
    // Deques, because growing one at the end leaves its existing elements where they are. The sets
    // keep raw pointers to the records and to the tables, which a vector could move.
    std::deque<FakeTexture> textures;
    std::deque<std::vector<TextureRecord*>> tables;
    uint8_t savedLevel = gLevel;
    // Static because the move hook is a lambda without captures and cannot reach the fixture
    // object.
    static inline int sMoves = 0;

    // Gives the first set of that name, if it has no fixed count, n fake frames. The set merely
    // borrows the table, which lives as long as the fixture.
    void Frames(const char* name, int n, uint16_t size = 32) {
        for (TextureSet& set : gEffectTextureSets) {
            if (strcmp(set.name, name) != 0 || set.fixedCount) continue;
            tables.emplace_back();
            for (int i = 0; i < n; i++) tables.back().push_back(textures.emplace_back(size, size).record());
            set.frames = tables.back().data();
            set.count = (uint16_t)n;
            return;
        }
    }
    void SetUp() override {
        WorldTest::SetUp();
        gLevel = kLevelAssaultCourse;
        gDemoMode = 0;
        gFrameCount = 0;
        gCameraEye.position = {0, 0, 0};
        gCameraEye.angles = {0, 0, 0};
        SeedRandom();
        // Has to run before Frames, since it would empty the sets again.
        EffectsLoadTextures();  // no bank: every set is empty
        for (const char* n : {"smoke", "ai_spl", "bstar", "photon", "traj", "puff", "star", "bubble", "popb"})
            Frames(n, 3);
        Frames("score", 10);
        sMoves = 0;
        gEffectMoveHook = [](Actor*) { sMoves++; };
    }
    void TearDown() override {
        gEffectMoveHook = nullptr;
        gLevel = savedLevel;
        // The fake tables go away with the fixture, so no set may keep a pointer to them. Sets of
        // fixed length keep their count, which belongs to the set and not to the frames found.
        for (TextureSet& s : gEffectTextureSets) s.frames = nullptr, s.count = s.fixedCount ? s.count : 0;
        for (Effect& e : gEffectPool) e.inUse = 0;
    }
    // A negative kind counts the effects of all kinds.
    static int InUse(int kind = -1) {
        int n = 0;
        for (const Effect& e : gEffectPool) n += e.inUse && (kind < 0 || e.kind == kind);
        return n;
    }
    // One tick as the game runs it: the sprites' animation, then the effects.
    static void Tick() {
        UpdateAnimatedSprites();
        EffectsUpdate();
        gFrameCount++;
    }
};

const Vec3 kAhead = {0, 0, 100};
const Vec3 kStill = {0, 0, 0};

// Kind 0 has frames here, so each spawned effect also lists a sprite. The refused spawn must leave
// that count at the pool size.
TEST_F(EffectsTest, ThePoolHoldsOneHundredAndTwentyAndTheTwentyFirstMoreIsRefused) {
    for (int i = 0; i < kEffectPoolSize; i++) ASSERT_NE(EffectSpawn(0, &kAhead, &kStill, nullptr, nullptr), nullptr) << i;
    EXPECT_EQ(EffectSpawn(0, &kAhead, &kStill, nullptr, nullptr), nullptr);
    EXPECT_EQ(gSprites.count, (uint32_t)kEffectPoolSize);
    EXPECT_EQ(gActorList.count, 0) << "effects stay off the active list";
}

// The range limit of 1500 is exclusive: 1499 spawns and 1500 does not. kLevelSpaceBoss2 has no
// such limit at 5000. Kinds run from 0 to 32, and one outside that is refused with a log line.
TEST_F(EffectsTest, SpawnRefusesFarPointsOutsideLevelFortyAndBadKinds) {
    struct Case {
        uint8_t level;
        float z;
        int32_t kind;
        bool spawns;
    } cases[] = {
        {kLevelAssaultCourse, 1499.0f, 0, true},  {kLevelAssaultCourse, 1500.0f, 0, false},
        {kLevelSpaceBoss2, 5000.0f, 0, true},     {kLevelAssaultCourse, 10.0f, -1, false},
        {kLevelAssaultCourse, 10.0f, 33, false},  {kLevelAssaultCourse, 10.0f, 32, true},
    };
    for (const Case& c : cases) {
        gLevel = c.level;
        const Vec3 p = {0, 0, c.z};
        Effect* e = EffectSpawn(c.kind, &p, &kStill, nullptr, nullptr);
        EXPECT_EQ(e != nullptr, c.spawns) << "level " << int(c.level) << " z " << c.z << " kind " << c.kind;
        if (e) EffectEnd(e);
    }
    EXPECT_TRUE(log.Contains("EffectSpawn: no effect of kind -1"));
    EXPECT_TRUE(log.Contains("EffectSpawn: no effect of kind 33"));
}

// Kind 25 is turned into the common score kind, and the number asked for survives as the digit 2,
// which picks frame 2 of the score set. The offset of -16 is half the 32-pixel width of the fake
// frame.
TEST_F(EffectsTest, AScoreNumberShowsItsDigitAndRises) {
    Effect* e = EffectSpawn(25, &kAhead, &kStill, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, kEffectScoreKind);
    EXPECT_EQ(e->scoreDigit, 2);
    EXPECT_EQ(e->sprite.texture, gEffectTextureSets[10].frames[2]);
    EXPECT_EQ(e->actor.velocity.y, 1.0f);
    EXPECT_EQ(e->life, 40);
    EXPECT_EQ(e->actor.countdown, 40);
    EXPECT_EQ(e->sprite.offsetX, -16);
    EXPECT_NE(e->sprite.next, nullptr) << "its sprite is listed";
}

// The change of kind happens in the same pool entry, so the pointer e stays good and now describes
// a kind 5 effect. The loop is capped at 60 ticks in case the change does not come.
TEST_F(EffectsTest, APhotonEndsAsAStillStarInItsPlace) {
    const Vec3 up = {1, 2, 3};
    Effect* e = EffectSpawn(8, &kAhead, &up, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->actor.col, nullptr) << "a photon collides";
    EXPECT_EQ(e->actor.col->spheres[0].radius, 7.0f);
    for (int t = 0; t < 60 && e->kind == 8; t++) {
        // The hook installed here counts calls without moving anything, so the test moves the
        // photon itself.
        e->actor.position.x += 1.0f;  // where the physics took it
        Tick();
    }
    ASSERT_EQ(e->kind, 5);
    EXPECT_TRUE(e->inUse);
    EXPECT_EQ(e->actor.velocity.x, 0.0f);
    EXPECT_EQ(e->actor.velocity.y, 0.0f);
    const Vec3 at = e->actor.position;
    const int moves = sMoves;
    Tick();
    EXPECT_EQ(sMoves, moves) << "kind 5 never moves";
    EXPECT_EQ(e->actor.position.x, at.x);
}

// A photon normally goes on as kind 5. At a distance of 4000 that spawn is over the 1500 limit and
// refused, so the entry has to be released in full: sprite unlisted and components gone.
TEST_F(EffectsTest, ANextKindRefusedInPlaceEndsTheEffect) {
    Effect* e = EffectSpawn(8, &kAhead, &kStill, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    e->actor.position = {0, 0, 4000};  // it flew out of range
    EffectEnd(e);
    EXPECT_FALSE(e->inUse);
    EXPECT_EQ(e->sprite.next, nullptr);
    EXPECT_EQ(e->actor.col, nullptr) << "its components went";
    EXPECT_EQ(gSprites.count, 0u);
}

TEST_F(EffectsTest, TheHandForgetsItsPreviewOnlyWhenThatEffectEnds) {
    Effect* held = nullptr;
    // The hook holds the address of the hand's reference, so ending an effect can compare the
    // reference with itself and clear it. Here it points at a local, which is why it is reset
    // before the test returns.
    gHandEffect = &held;
    Effect* preview = EffectSpawn(15, &kAhead, &kStill, nullptr, nullptr);
    Effect* other = EffectSpawn(15, &kAhead, &kStill, nullptr, nullptr);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(other, nullptr);
    held = preview;
    EffectEnd(other);
    EXPECT_EQ(held, preview) << "another effect ending leaves the reference";
    EffectEnd(preview);
    EXPECT_EQ(held, nullptr);
    gHandEffect = nullptr;
}

// The puff has frames and is gone within its life. Kind 6 has none here, so no sprite is listed
// and the countdown alone ends it: still in use after life - 1 ticks, released on the next.
TEST_F(EffectsTest, AnEffectEndsWithItsSpriteAnimationOrItsCountdown) {
    Effect* puff = EffectSpawn(21, &kAhead, &kStill, nullptr, nullptr);
    ASSERT_NE(puff, nullptr);
    const int life = puff->life;
    for (int t = 0; t < life; t++) Tick();
    EXPECT_FALSE(puff->inUse);
    EXPECT_EQ(gSprites.count, 0u);
    // Without frames an effect still moves and counts down.
    Effect* plain = EffectSpawn(6, &kAhead, &kStill, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->sprite.texture, nullptr);
    EXPECT_EQ(plain->sprite.next, nullptr);
    const int plainLife = plain->life;
    for (int t = 0; t < plainLife - 1; t++) Tick();
    EXPECT_TRUE(plain->inUse);
    Tick();
    EXPECT_FALSE(plain->inUse);
}

// Ending leaves four smoke effects, or one if the launched flag is set. The flag is added after
// the spawn, so it is read when the debris ends.
TEST_F(EffectsTest, DebrisShrinksAndEndsInSmoke) {
    struct Case {
        uint32_t extraFlags;
        int smokes;
    } cases[] = {{0, 4}, {kEffectLaunched, 1}};
    for (const Case& c : cases) {
        Effect* e = EffectSpawn(4, &kAhead, &kStill, nullptr, nullptr);
        ASSERT_NE(e, nullptr);
        e->actor.flags |= c.extraFlags;
        const int life = e->life;
        Tick();
        EXPECT_FLOAT_EQ(e->actor.scale.x, 0.94f);
        // Starts at 1 because one tick has already been run for the scale check.
        for (int t = 1; t < life; t++) Tick();
        EXPECT_FALSE(e->inUse);
        EXPECT_EQ(InUse(0), c.smokes) << "flags " << c.extraFlags;
        // Clears the smoke, so the next case counts from zero.
        for (Effect& f : gEffectPool)
            if (f.inUse) EffectEnd(&f);
    }
}

// The colour is changed after the spawn, so the trail has to take it from the live sprite at the
// moment it is dropped. One tick leaves one trail effect.
TEST_F(EffectsTest, TheTrajectoryLeavesATrailOfItsColour) {
    Effect* e = EffectSpawn(13, &kAhead, &kStill, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->actor.shad, nullptr);
    EXPECT_NE(e->actor.stats, nullptr);
    e->sprite.r = 10, e->sprite.g = 20, e->sprite.b = 30;
    Tick();
    ASSERT_EQ(InUse(22), 1);
    for (const Effect& f : gEffectPool)
        if (f.inUse && f.kind == 22) {
            EXPECT_EQ(f.sprite.g, 20);
        }
}

TEST_F(EffectsTest, RingsSpawnTheirCountAndStarsFlyUp) {
    EffectSmokeRing(&kAhead, 5, 2.0f);
    EXPECT_EQ(InUse(0), 5);
    EffectSplashRing(&kAhead, 4, 1.0f);
    EXPECT_EQ(InUse(3), 4);
    EffectSmokeStar(&kAhead, 10.0f);
    // Five smokes from the ring are still alive, so the star added five more.
    EXPECT_EQ(InUse(0), 10);
    EffectRingOfKind(&kAhead, 3, 19);
    ASSERT_EQ(InUse(19), 3);
    for (const Effect& f : gEffectPool) {
        if (!f.inUse) continue;
        if (f.kind == 19) {
            EXPECT_EQ(f.actor.velocity.y, 8.0f);
            EXPECT_FALSE(f.actor.flags & kEffectStill) << "a ringed star moves";
            EXPECT_EQ(f.sprite.anim.sizeStart, 128);
            // The horizontal speed is 8 whatever the direction, the same as the upward speed.
            EXPECT_NEAR(hypotf(f.actor.velocity.x, f.actor.velocity.z), 8.0f, 1e-4f);
        }
        if (f.kind == 0) {
            EXPECT_GT(f.actor.velocity.y + 1.0f, 0.0f);
        }
    }
    EffectPuffsToCamera(&kAhead);
    EXPECT_EQ(InUse(21), 6);
}

// The colour is drawn at random, so each puff is matched against whole colour triples, not against
// one expected value. The width is still 0 because no animation tick has run since the spawn.
TEST_F(EffectsTest, APuffTakesOneOfTheFiveColoursAndGrowsFromNothing) {
    const uint8_t colours[5][3] = {{253, 173, 41}, {255, 210, 5}, {254, 141, 30}, {251, 227, 21}, {255, 106, 17}};
    for (int i = 0; i < 8; i++) SpawnPuff(&kAhead, &kStill, 2.5f);
    for (const Effect& f : gEffectPool) {
        if (!f.inUse) continue;
        bool known = false;
        for (const auto& c : colours) known |= f.sprite.r == c[0] && f.sprite.g == c[1] && f.sprite.b == c[2];
        EXPECT_TRUE(known);
        EXPECT_EQ(f.sprite.width, 0);
        EXPECT_EQ(f.sprite.anim.sizeStart, 120);
    }
    EXPECT_EQ(InUse(21), 8);
}

// Uses a photon because ending one normally leaves a kind 5 effect behind. Freeing the level must
// leave no follow-on effect in the pool.
TEST_F(EffectsTest, FreeingTheLevelEndsEveryEffectAndItsFrameTables) {
    ASSERT_NE(EffectSpawn(8, &kAhead, &kStill, nullptr, nullptr), nullptr);
    EffectsFree();
    EXPECT_EQ(InUse(), 0);
    for (const Effect& e : gEffectPool) EXPECT_EQ(e.actor.col, nullptr);
    for (const TextureSet& s : gEffectTextureSets) EXPECT_EQ(s.frames, nullptr);
}

}  // namespace
