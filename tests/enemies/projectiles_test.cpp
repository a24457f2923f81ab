// Shots: bursts and their muzzles, the list's counters, the life and homing rules of the update,
// the bomb's and the boulder's timing, what hits do to the hand, and what a restart removes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/progress.h"
#include "core/view.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/playerblock.h"
#include "player/water.h"
#include "render/texbank.h"
#include "support/log_capture.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/effects.h"
#include "world/worldfx.h"

namespace {

// Each test gets a new copy of this fixture, so a fresh pool and fresh models. The global tables
// it changes are copied aside in SetUp and put back in TearDown, which lets a test overwrite a row
// of gProjectileTypes without spoiling the next one.
struct Shots : testing::Test {
    // The allocator works inside these 4 MiB, so the buffer has to outlive every shot made from
    // it. As a member it goes only after TearDown has freed the shots.
    std::vector<uint8_t> pool = std::vector<uint8_t>(4u << 20);
    TextureRecord frame{};
    TextureRecord* frames[1] = {&frame};
    TextureSet savedSets[kEffectTextureSets];
    ProjectileType savedTypes[kProjectileTypes];
    ObjectModel* savedStandard[kStandardModels];
    // A model with one animation of 40 frames, for the shots that carry one.
    ModelNode node{};
    Mesh mesh{};
    AnimRange range{0, 40, 1.0f};
    AnimState anim{};
    ObjectModel model{};
    ObjectModel explosion{};

    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        memcpy(savedSets, gEffectTextureSets, sizeof savedSets);
        memcpy(savedTypes, gProjectileTypes, sizeof savedTypes);
        memcpy(savedStandard, gStandardModels, sizeof savedStandard);
        frame.width = frame.height = 32;
        // Each set shares the one 32 by 32 frame, so sprite shots can be made without loading
        // textures. Only frames and count change; the set's name stays as it was.
        for (TextureSet& s : gEffectTextureSets) {
            s.frames = frames;
            s.count = 1;
        }
        node.mesh = &mesh;
        anim.animCount = 1;
        anim.ranges = &range;
        model.root = &node;
        model.defaultAnim = &anim;
        explosion.root = &node;
        // Rows without sprites draw a model instead, and a shot with nothing to draw is ended by
        // the update. Hence each such row needs a model here.
        for (ProjectileType& t : gProjectileTypes)
            if (t.partCount == 0) t.model = &model;
        // This model is a separate object from the one above, although both share a node, so the
        // bomb's test can tell by address that the swap took place.
        gStandardModels[kModelExplosion] = &explosion;
        ResetActorLists();
        InitSpriteList();
        InitWaterList();
        InitProjectiles();
        gProjectileCountA = gProjectileCountB = 0;
        for (Effect& e : gEffectPool) memset(&e, 0, sizeof e);
        memset(&gHand, 0, sizeof gHand);
        memset(&gBall, 0, sizeof gBall);
        // Hand and ball wait 1000 units off on x and z, out of the way of shots placed near the
        // origin. A test that wants a contact has to move them in itself.
        for (Actor* a : {&gHand, &gBall}) {
            a->rotation = {0, 0, 0, 1};
            a->scale = {0.05f, 0.05f, 0.05f};
            a->position = {1000.0f, 0.0f, 1000.0f};
        }
        memset(&gPlayerBlock, 0, sizeof gPlayerBlock);
        memset(&gPlayerStats, 0, sizeof gPlayerStats);
        gHandTongue = nullptr;
        gCameraEye.position = {0.0f, 0.0f, -100.0f};
        gCameraFollowPoint = &gHand.position;
        gCamera.followVelocity = &gHand.velocity;
        gLevel = kLevelAssaultCourse;
        gFrameCount = 0;
        gBallAway = 0;
        // Reseeding makes the random numbers the same whatever tests ran before.
        SeedRandom();
    }
    void TearDown() override {
        // The shots go first, while their pool, their models and the changed type rows are all
        // still there.
        FreeAllProjectiles();
        memcpy(gEffectTextureSets, savedSets, sizeof savedSets);
        memcpy(gProjectileTypes, savedTypes, sizeof savedTypes);
        memcpy(gStandardModels, savedStandard, sizeof savedStandard);
        ResetActorLists();
        InitSpriteList();
        for (Effect& e : gEffectPool) memset(&e, 0, sizeof e);
        gLevel = 0;
    }

    // A shot placed, set up with no shooter and linked, at rest unless a velocity is given.
    static Projectile* Place(int16_t type, Vec3 at, Vec3 v = {0, 0, 0}) {
        Projectile* p = NewProjectile(type);
        // Both positions are set alike so the shot does not appear to have travelled before its
        // first update. Position and velocity are filled in before MoveProjectile, which does the
        // set-up that a shooter would otherwise take part in.
        p->body.position = p->body.prevPosition = at;
        p->body.velocity = v;
        MoveProjectile(p, nullptr, 0);
        return LinkProjectile(p);
    }
    static std::vector<Projectile*> Listed() {
        std::vector<Projectile*> out;
        // The list is a ring whose head is gProjectileList itself, so the walk ends on coming back
        // to it. New shots are linked at the head and therefore come out first.
        for (Projectile* p = gProjectileList.next; p != &gProjectileList; p = p->next) out.push_back(p);
        return out;
    }
    static int EffectsInUse() {
        int n = 0;
        // This adds up the flags, so it is a count as long as inUse holds 0 or 1.
        for (const Effect& e : gEffectPool) n += e.inUse;
        return n;
    }
    // It stands at the origin, unturned, with null stats. Muzzle offsets and velocities can thus
    // be compared with plain numbers. Shots keep the shooter's address as their holder, so the
    // caller must keep the returned copy in a variable.
    static Actor Shooter() {
        Actor s{};
        s.rotation = {0, 0, 0, 1};
        s.scale = {0.05f, 0.05f, 0.05f};
        return s;
    }
};

void ExpectVec(const Vec3& v, const Vec3& want) {
    EXPECT_FLOAT_EQ(v.x, want.x);
    EXPECT_FLOAT_EQ(v.y, want.y);
    EXPECT_FLOAT_EQ(v.z, want.z);
}

// With null stats the shooter is not taken for an enemy, so no burst mode applies. Type 1 still
// makes its four shots, one to each corner, while type 27 makes just one of its two.
TEST_F(Shots, AShooterThatIsNoEnemyFiresOneShotButTheFourCornerSpell) {
    struct Case {
        int16_t type;
        std::vector<Vec3> velocity, position;  // in firing order
    } cases[] = {
        {1, {{-1, 8, 1}, {1, 8, 1}, {-1, 8, -1}, {1, 8, -1}}, {{9, 15, 6}, {-9, 15, 6}, {9, 15, -6}, {-9, 15, -6}}},
        {27, {{0, -20, 80}}, {{0, 10, 100}}},  // a two-shot kind: only its first shot
        {7, {{0, 0, 8}}, {{0, -14, 36}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FreeAllProjectiles();
        Actor s = Shooter();
        ASSERT_NE(FireProjectiles(&s, c.type, 0), nullptr);
        std::vector<Projectile*> made = Listed();
        ASSERT_EQ(made.size(), c.velocity.size());
        EXPECT_EQ(gProjectileCount, (int32_t)c.velocity.size());
        for (size_t i = 0; i < made.size(); i++) {
            // With four shots made, the first one fired is made[3] and the last is made[0].
            const Projectile* p = made[made.size() - 1 - i];  // linked at the head
            ExpectVec(p->body.velocity, c.velocity[i]);
            ExpectVec(p->body.position, c.position[i]);
            EXPECT_EQ(p->body.holder, &s);
            EXPECT_EQ(p->carriedKind, kNoShotKind);
        }
    }
}

// Firing moves castSpell into the shot's carriedKind and spellArg into its amount, then clears
// castSpell. The colour comes from lastSpell instead: 4 gives the first sprite pure red although
// the spell carried is 2.
TEST_F(Shots, TheHandsShotCarriesTheSpellBeingCastColouredByTheLastOne) {
    gPlayerStats.castSpell = 2;
    gPlayerStats.lastSpell = 4;
    gPlayerBlock.spellArg = 300;
    Projectile* p = FireProjectiles(&gHand, 2, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->carriedKind, 2);
    EXPECT_EQ(p->amount, 300);
    EXPECT_EQ(gPlayerStats.castSpell, kNoShotKind);  // cast once
    EXPECT_EQ(p->trail[0].r, 255);
    EXPECT_EQ(p->trail[0].g, 0);
    EXPECT_EQ(p->trail[0].b, 0);
    EXPECT_EQ(p->trail[1].g, 255);  // the second sprite keeps its own colour
    // Nothing was cast in between, so this second shot finds castSpell cleared and carries no
    // spell.
    p = FireProjectiles(&gHand, 2, 0);
    EXPECT_EQ(p->carriedKind, kNoShotKind);
}

// The index is read and written back, and first to last is an inclusive range. Mode 1 fires the
// shot at the index and steps on with a wrap: index 1 of 2 fires shot 1 and leaves 0. An index
// outside the range counts as 0, so 3 of 2 fires shot 0 and leaves 1. Mode 2 fires 0 to count - 1,
// and mode 0 leaves the index alone.
TEST(EnemyBursts, ShotsInTurnAllAtOnceOrTheSameOne) {
    struct Case {
        int32_t mode;
        int16_t index;
        int32_t count;
        int32_t first, last;
        int16_t next;
    } cases[] = {
        {1, 0, 2, 0, 0, 1}, {1, 1, 2, 1, 1, 0},    // alternating muzzles
        {2, 0, 3, 0, 2, 0},                         // the whole fan at once
        {0, 1, 2, 1, 1, 1},                         // the same shot every time
        {1, 3, 2, 0, 0, 1}, {1, -2, 2, 0, 0, 1},    // left past this kind's shots by another kind
        {1, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " index " << c.index << " count " << c.count);
        int16_t index = c.index;
        // Starting from -1, which is no valid shot, shows that both results are really written.
        int32_t first = -1, last = -1;
        EnemyBurstShots(c.mode, &index, c.count, &first, &last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(index, c.next);
    }
}

TEST_F(Shots, TheMuzzleFlashIsSpawnedOncePerBurst) {
    Actor s = Shooter();
    FireProjectiles(&s, 1, 0);
    EXPECT_EQ(EffectsInUse(), 0);
    // The last argument asks for the flash. Type 1 fires four shots here, so a flash for each shot
    // would leave eight effects rather than two.
    FireProjectiles(&s, 1, 1);
    EXPECT_EQ(EffectsInUse(), 2);  // a glow and a sparkle for four shots
}

// Types 11 and 25 are counted in A, 12 and 28 in B, and type 3 in neither. Linking or freeing a
// second time must change nothing, or a counter would reach 2 or fall to -1.
TEST_F(Shots, CountersFollowLinkingAndFreeingEvenTwice) {
    struct Case {
        int16_t type;
        int32_t a, b;
    } cases[] = {{11, 1, 0}, {25, 1, 0}, {12, 0, 1}, {28, 0, 1}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Projectile* p = Place(c.type, {0, 0, 0});
        LinkProjectile(p);  // already linked: nothing more
        EXPECT_EQ(gProjectileCount, 1);
        EXPECT_EQ(gProjectileCountA, c.a);
        EXPECT_EQ(gProjectileCountB, c.b);
        FreeProjectile(p);
        FreeProjectile(p);
        EXPECT_EQ(gProjectileCount, 0);
        EXPECT_EQ(gProjectileCountA, 0);
        EXPECT_EQ(gProjectileCountB, 0);
        // An empty ring is a head that points at itself.
        EXPECT_EQ(gProjectileList.next, &gProjectileList);
    }
}

// Vents fire for ever: once the pool runs low no more shots are made, said once, instead of
// ending the game through the pool's out-of-memory exit; shots come again as room returns.
TEST_F(Shots, NoShotIsMadeWhenThePoolRunsLowAndShotsComeBackWithRoom) {
    LogCapture log;
    std::vector<void*> filler;
    while (JallocSpareBlocks() > 60) filler.push_back(JallocStatic(16, 1, "Filler"));
    // The loop above stops once 60 or fewer blocks are spare, and from there on NewProjectile
    // returns null, so a caller has to be ready for that.
    EXPECT_EQ(NewProjectile(3), nullptr);
    EXPECT_EQ(NewProjectile(3), nullptr);
    const std::string text = log.Text(), line = "NewProjectile: the memory pool has no room for another shot";
    EXPECT_NE(text.find(line), std::string::npos);
    // The first and the last find agree when the line occurs once. They would also agree if it
    // were absent, which is why its presence is checked before.
    EXPECT_EQ(text.find(line), text.rfind(line));  // said once
    EXPECT_NE(gGameState, GS_ERROR);
    // The ten newest blocks are given back, last one first, which lifts the spare count over the
    // limit again. The rest of the filler goes away with the fixture's pool.
    for (int i = 0; i < 10; i++) Jfree(&filler[filler.size() - 1 - size_t(i)]);
    Projectile* p = Place(3, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    FreeProjectile(p);
}

// The callbacks are plain function pointers, so the lambdas given to them cannot capture anything
// and have to count in globals.
int gTicks = 0, gDeaths = 0;

TEST_F(Shots, ALifeOfOneEndsInTheFirstUpdateAfterOneTick) {
    gTicks = gDeaths = 0;
    // The comma counts the tick and then returns 0, which keeps the shot alive. A return of 1
    // would end it by itself and hide what the countdown does.
    gProjectileTypes[4].onTick = [](Projectile*) -> int32_t { return gTicks++, 0; };
    gProjectileTypes[4].onDeath = [](Actor*) { gDeaths++; };
    Projectile* p = Place(4, {0, 0, 0});
    p->body.countdown = 1;
    UpdateProjectiles();
    EXPECT_EQ(gTicks, 1);
    EXPECT_EQ(gDeaths, 1);
    EXPECT_EQ(gProjectileCount, 0);
    EXPECT_EQ(gSprites.count, 0u);  // its trail sprites went with it
}

TEST_F(Shots, AShotWithNothingToDrawEndsThroughItsDeathCallback) {
    gDeaths = 0;
    // SetUp gives a model to each row without sprites, so it is taken away again before the shot
    // is placed.
    gProjectileTypes[20].model = nullptr;
    gProjectileTypes[20].onDeath = [](Actor*) { gDeaths++; };
    Place(20, {0, 0, 0});
    UpdateProjectiles();
    EXPECT_EQ(gDeaths, 1);
    EXPECT_EQ(gProjectileCount, 0);
}

TEST_F(Shots, TheSpellHomesAtOnceButCannotHitBeforeItsDelay) {
    Projectile* p = Place(1, {0, 0, 0}, {0, 0, 5});
    p->target = &gHand;
    gHand.position = {100.0f, 0.0f, 0.0f};
    UpdateProjectiles();
    EXPECT_GT(p->body.velocity.x, 0.0f);  // turned toward the hand on its first tick
    // The update above is already the first one. The loop's limit of 100 keeps a shot that never
    // hits from hanging the test.
    int updates = 1;
    while (gProjectileCount == 1 && updates < 100) {
        // Stopping the shot and putting the hand on top of it before each update keeps them in
        // contact throughout, so its age is the one thing that can hold the hit back.
        p->body.velocity = {0, 0, 0};
        gHand.position = p->body.position;
        UpdateProjectiles();
        updates++;
    }
    EXPECT_EQ(updates, 41);  // the hit comes as its age passes 40
}

// The age goes up before it is tested: a bomb set to 49 is 50 within the update and turns, while
// one set to 48 is 49 and flies straight on.
TEST_F(Shots, TheSpiderBombHitsAtAnyAgeButHomesOnlyFromFifty) {
    struct Case {
        int16_t age;
        bool turns;
    } cases[] = {{10, false}, {48, false}, {49, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        FreeAllProjectiles();
        Projectile* p = Place(28, {0, 0, 0}, {0, 0, 5});
        p->target = &gHand;
        p->age = c.age;
        gHand.position = {1000.0f, 0.0f, 0.0f};
        UpdateProjectiles();
        // The shot starts along z alone, so a sideways speed can only come from homing. The hand
        // is 1000 units off, too far for a hit to end the shot first.
        EXPECT_EQ(p->body.velocity.x > 0.01f, c.turns);
    }
    FreeAllProjectiles();
    Projectile* p = Place(28, {0, 0, 0});
    p->target = &gHand;
    gHand.position = {0.0f, 0.0f, 0.0f};
    UpdateProjectiles();
    // Counter B holds the bomb but not the fragments, so it drops to 0 while the whole count shows
    // the two pieces left.
    EXPECT_EQ(gProjectileCountB, 0);  // hit on its first tick
    EXPECT_EQ(gProjectileCount, 2);   // its two fragments
}

TEST_F(Shots, TheTracerSteersButNeverHits) {
    Projectile* p = Place(29, {0, 0, 0}, {0, 0, 5});
    // The target given here is the hand's position and not the hand itself. Although that point is
    // moved onto the shot before each of the 390 updates, the shot must still be there at the end.
    p->target = &gHand.position;
    for (int i = 0; i < 390; i++) {
        gHand.position = p->body.position;
        UpdateProjectiles();
    }
    EXPECT_EQ(gProjectileCount, 1);
}

// The animation runs at 0.6 down to a life of 180, then gains 0.03 for each tick below it: 150
// gives 0.6 + 30 * 0.03 = 1.5, and 101 gives 0.6 + 79 * 0.03 = 2.97. At 100 the bomb goes off.
TEST_F(Shots, TheBombsFuseQuickensUntilItBlowsUp) {
    struct Case {
        int16_t life;
        float speed;
    } cases[] = {{200, 0.6f}, {180, 0.6f}, {150, 1.5f}, {101, 2.97f}};
    Projectile* p = Place(15, {0, 0, 0});
    ASSERT_NE(p->body.anim, nullptr);
    for (const Case& c : cases) {
        p->body.countdown = c.life;
        // The callback is called directly, so no update lowers the countdown and each case is
        // tested at exactly the life set.
        EXPECT_EQ(gProjectileTypes[15].onTick(p), 0);
        EXPECT_NEAR(p->body.anim->speed, c.speed, 1e-5f) << c.life;
        EXPECT_EQ(p->body.model, &model);
    }
    gHand.position = {0.0f, 0.0f, 0.0f};  // right on the bomb
    // The hand shares the bomb's position, so there is no direction to throw it in, and dividing
    // by that zero distance would give velocities that are not finite. The ball is a hundredth off
    // on x, which is enough to give it a direction.
    gBall.position = {0.01f, 0.0f, 0.0f};
    gBallState = 2;  // already burst: the hand does not stop to mourn it, and is thrown
    p->body.countdown = 100;
    gProjectileTypes[15].onTick(p);
    EXPECT_EQ(p->body.model, &explosion);
    EXPECT_EQ(p->body.flags & 0x19u, 0u);
    EXPECT_TRUE(std::isfinite(gHand.velocity.x) && std::isfinite(gHand.velocity.z));
    EXPECT_GE(gHand.velocity.y, 5.0f);  // thrown straight up
    EXPECT_GT(gBall.velocity.x, 0.0f);  // thrown away from the bomb
    // SetUp does not touch gBallState, so it has to be put back here or later tests would start
    // with a burst ball.
    gBallState = 0;
}

// Four things must hold together: an age over 20, ground now, no ground the tick before, and a
// fall of at least 8. Each case that returns 0 misses just one of them, such as age 20 or a speed
// of -7.9.
TEST_F(Shots, ABoulderShattersOnlyOnAHardLandingAfterItsStart) {
    struct Case {
        int16_t age;
        uint8_t ground, before;
        float startVy;
        int32_t ends;
    } cases[] = {
        {21, 1, 0, -8.0f, 1}, {21, 1, 0, -7.9f, 0},  // soft: it keeps rolling
        {20, 1, 0, -12.0f, 0}, {30, 1, 1, -12.0f, 0}, {30, 0, 0, -12.0f, 0},
    };
    // One boulder serves all the cases, because a return of 1 only asks the update to end the shot
    // and the callback itself does not free it.
    Projectile* p = Place(19, {0, 0, 0});
    ASSERT_NE(p->body.col, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << " " << c.startVy);
        p->age = c.age;
        p->body.col->onGround = c.ground;
        p->body.col->onGroundBefore = c.before;
        p->body.prevVelocity.y = c.startVy;
        EXPECT_EQ(gProjectileTypes[19].onTick(p), c.ends);
    }
    // The rolling sound gains 20 a tick on the ground, from 100 to 120, and fades in the air. It
    // stops at 0, as the 5 shows, instead of going negative.
    p->loop.baseVolume = 100;
    p->body.col->onGround = 1;
    gProjectileTypes[19].onTick(p);
    EXPECT_EQ(p->loop.baseVolume, 120);
    p->body.col->onGround = 0;
    p->loop.baseVolume = 5;
    gProjectileTypes[19].onTick(p);
    EXPECT_EQ(p->loop.baseVolume, 0);
}

// Kinds 0, 1 and 2 each add 600 ticks to the counter of the same index. Other kinds, and a shot
// that carries none, touch no counter but still use the shot up.
TEST_F(Shots, WhatAHitOnTheHandDoesByTheKindItCarries) {
    struct Case {
        int8_t kind;
        int16_t stunned, dying, frog;
    } cases[] = {{0, 600, 0, 0}, {1, 0, 600, 0}, {2, 0, 0, 600}, {5, 0, 0, 0}, {kNoShotKind, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The counters add up from hit to hit, so they are cleared before each case.
        memset(gPlayerBlock.hitEffectTicks, 0, sizeof gPlayerBlock.hitEffectTicks);
        Projectile* p = Place(7, {0, 0, 0});
        p->carriedKind = c.kind;
        ProjectileHit(p, &gHand);
        EXPECT_EQ(gPlayerBlock.hitEffectTicks[0], c.stunned);
        EXPECT_EQ(gPlayerBlock.hitEffectTicks[1], c.dying);
        EXPECT_EQ(gPlayerBlock.hitEffectTicks[2], c.frog);
        EXPECT_EQ(gProjectileCount, 0);
    }
    // The big bubble lives on after a hit; a holder without stats is no enemy and gets nothing.
    Projectile* bubble = Place(11, {0, 0, 0});
    ProjectileHit(bubble, &gHand);
    EXPECT_EQ(gProjectileCount, 1);
    Actor plain{};
    Projectile* p = Place(7, {0, 0, 0});
    p->carriedKind = 0;
    memset(gPlayerBlock.hitEffectTicks, 0, sizeof gPlayerBlock.hitEffectTicks);
    ProjectileHit(p, &plain);
    EXPECT_EQ(gPlayerBlock.hitEffectTicks[0], 0);
    // The one shot left is the bubble, so the shot that hit the plain actor was used up even
    // though it had no effect.
    EXPECT_EQ(gProjectileCount, 1);
}

// The sum is held at 32767, the most an int16_t can hold: 32200 + 600 would be 32800 and wrap to a
// negative count.
TEST_F(Shots, HitEffectCountersSaturateAndTheFrogSpellCutsPowerUps) {
    struct Case {
        int16_t before, after;
    } cases[] = {{0, 600}, {32000, 32600}, {32200, 32767}, {32767, 32767}};
    for (const Case& c : cases) {
        gPlayerBlock.hitEffectTicks[0] = c.before;
        ApplyHitEffect(0);
        EXPECT_EQ(gPlayerBlock.hitEffectTicks[0], c.after) << c.before;
    }
    ApplyHitEffect(3);  // no such kind: refused
    for (int32_t& t : gPlayerStats.powerUpTimers) t = 100;
    gPlayerStats.powerUpTimers[5] = 30;
    gBall.holder = &gHand;
    ApplyHitEffect(2);
    EXPECT_EQ(gBall.holder, nullptr);
    for (int i = 0; i < 15; i++) {
        if (i == 4) continue;  // ended by its own owner
        // The frog spell lowers a timer to 40 but never raises one: 100 becomes 40, while the 30
        // in slot 5 stays. Slots 7 to 12 are left alone and keep their 100.
        const int32_t want = i == 5 ? 30 : (i >= 7 && i <= 12) ? 100 : 40;
        EXPECT_EQ(gPlayerStats.powerUpTimers[i], want) << i;
    }
}

// A contact sets the countdown to 1, so the shot ends on its next update. Where the hit is
// skipped, the update just takes one tick off the life of 80 and leaves 79. The countdown is
// checked because type 26 also brings sparks, which would blur a count of shots.
TEST_F(Shots, ContactHitsOnTheHandAreSkippedInTheSpaceBossLevel) {
    struct Case {
        uint8_t level;
        int16_t life;
    } cases[] = {{kLevelAssaultCourse, 1}, {kLevelSpaceBoss2, 79}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.level);
        FreeAllProjectiles();
        gLevel = c.level;
        gHand.position = {0.0f, 0.0f, 0.0f};
        Projectile* p = Place(26, {0, 0, 0});
        p->body.velocity = {0, 0, 0};
        p->target = nullptr;
        UpdateProjectiles();
        EXPECT_EQ(p->body.countdown, c.life);
    }
}

// In most levels only shots aimed at the hand or the ball go, and one with another target or none
// stays. In the prehistoric boss's level the target makes no difference.
TEST_F(Shots, ARestartRemovesTheShotsAimedAtTheHandOrTheBall) {
    Actor other{};
    struct Case {
        uint8_t level;
        void* target;
        bool removed;
    } cases[] = {
        {kLevelAssaultCourse, &gHand, true}, {kLevelAssaultCourse, &gBall, true},
        {kLevelAssaultCourse, &other, false}, {kLevelAssaultCourse, nullptr, false},
        {kLevelPrehistBoss, &other, true},   {kLevelPrehistBoss, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.level << " " << c.target);
        FreeAllProjectiles();
        gLevel = c.level;
        Projectile* p = Place(4, {0, 0, 0});
        p->target = c.target;
        RemovePlayerProjectiles();
        EXPECT_EQ(gProjectileCount, c.removed ? 0 : 1);
    }
}

const Projectile* gForgotten = nullptr;

TEST_F(Shots, FreeingAShotLetsGoOfEverythingThatPointsAtIt) {
    // The hook is not taken off again here, so it must not depend on anything that dies with the
    // test. It captures nothing and writes to a global.
    AddProjectileForgetHook([](const Projectile* p) { gForgotten = p; });
    Projectile* p = Place(18, {0, 0, 0});
    Actor* a = &p->body;
    gPlayerBlock.ridden = a;
    gPlayerBlock.rideState = 3;
    gHand.holder = a;
    gBall.holder = a;
    gCameraFollowPoint = &a->position;
    gCamera.followVelocity = &a->velocity;
    gCamera.savedFollow = &a->position;
    gHandTongue = p;
    // The rider, both holders, the camera and the tongue all hold addresses inside this shot. Any
    // that was left would point into freed memory, so each is cleared or, for the camera, turned
    // back to the hand.
    FreeProjectile(p);
    EXPECT_EQ(gPlayerBlock.ridden, nullptr);
    EXPECT_EQ(gPlayerBlock.rideState, 0);
    EXPECT_EQ(gHand.flags & 0x10u, 0x10u);  // it stands on the world again
    EXPECT_EQ(gHand.holder, nullptr);
    EXPECT_EQ(gBall.holder, nullptr);
    EXPECT_EQ(gCameraFollowPoint, &gHand.position);
    EXPECT_EQ(gCamera.followVelocity, &gHand.velocity);
    EXPECT_EQ(gCamera.savedFollow, &gHand.position);
    EXPECT_EQ(gHandTongue, nullptr);
    EXPECT_EQ(gForgotten, p);
}

TEST_F(Shots, WithoutAShooterTheShootersKindsStandUnturnedAndSmall) {
    struct Case {
        int16_t type;
        float scale;
    } cases[] = {{10, 0.05f}, {11, 0.015f}, {12, 0.015f}, {14, 0.05f}, {15, 0.2f}, {16, 0.05f}, {26, 0.2f}, {27, 0.3f}, {28, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Projectile* p = Place(c.type, {0, 0, 0});
        EXPECT_FLOAT_EQ(p->body.scale.x, c.scale);
        const Quat& q = p->body.rotation;
        // The rotation must be a unit quaternion even with no shooter to copy it from. One left at
        // all zeros would fail here.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        EXPECT_TRUE(p->body.flags & 0x4000u);
    }
}

TEST_F(Shots, AimFollowsTheTargetBits) {
    struct Case {
        int16_t type;
        void* target;
    } cases[] = {{0, &gBall}, {7, &gHand}, {2, nullptr}};  // no enemy to seek: straight on
    for (const Case& c : cases) {
        Projectile* p = Place(c.type, {0, 0, 0});
        AimProjectile(p);
        EXPECT_EQ(p->target, c.target) << c.type;
    }
}

// The strength is tested before it is lowered, so a missile at 0 is ended and one at 1 merely
// drops to 0. Strength 2 therefore takes three ball shots: to 1, to 0, then the end.
TEST_F(Shots, ABallShotWearsDownTheFirstBossShotInReach) {
    struct Case {
        int8_t strength;
        int8_t left;
        int16_t life;  // 1: it ends this tick
    } cases[] = {{2, 1, 80}, {1, 0, 80}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.strength);
        FreeAllProjectiles();
        Projectile* missile = Place(26, {0, 0, 0});
        missile->body.stats->health = c.strength;
        missile->body.countdown = 80;
        // The shot is 10 units from the missile and not on top of it, so it is the reach that
        // finds it. The three sparks placed along with the missile must not be taken for it.
        Projectile* shot = Place(25, {10, 0, 0}, {4, 0, 0});
        EXPECT_EQ(gProjectileTypes[25].onTick(shot), 1);  // the ball shot ends either way
        EXPECT_EQ(missile->body.stats->health, c.left);
        EXPECT_EQ(missile->body.countdown, c.life);
    }
    FreeAllProjectiles();
    Projectile* alone = Place(25, {0, 0, 0});
    EXPECT_EQ(gProjectileTypes[25].onTick(alone), 0);  // nothing in reach
}

TEST_F(Shots, AMissileLeavesWithThreeSparksThatSpareTheHand) {
    Place(26, {0, 0, 0});
    std::vector<Projectile*> all = Listed();
    // One missile and three sparks. They are told apart by type, since nothing here promises their
    // order in the list.
    ASSERT_EQ(all.size(), 4u);
    int sparks = 0;
    for (const Projectile* p : all) {
        if (p->type != 4) continue;
        sparks++;
        EXPECT_EQ(p->body.flags & kShotHurtsHand, 0u);
        EXPECT_GE(p->trail[0].anim.sizeStart, 312);
        EXPECT_EQ(p->trail[0].anim.sizeEnd, p->trail[1].anim.sizeEnd);
    }
    EXPECT_EQ(sparks, 3);
}

TEST_F(Shots, ASnowballSwallowsTheHandAndGivesItBackWhenItBursts) {
    Projectile* p = Place(18, {0, 0, 0});
    // The bit is set first so that its clearing below can be seen; SetUp leaves the hand's flags
    // at zero.
    gHand.flags = 0x10;
    // The touch flag is set by hand in place of a real collision. The callback reads it and takes
    // the hand in on the same tick.
    p->body.flags |= kShotHandTouched;
    EXPECT_EQ(gProjectileTypes[18].onTick(p), 0);
    EXPECT_EQ(gPlayerBlock.ridden, &p->body);
    EXPECT_EQ(gHand.holder, &p->body);
    EXPECT_EQ(gPlayerBlock.rideState, 3);
    EXPECT_EQ(gCameraFollowPoint, &p->body.position);
    EXPECT_EQ(gHand.flags & 0x10u, 0u);  // carried inside, off the world
    p->body.countdown = 1;
    UpdateProjectiles();  // its life runs out: it bursts
    EXPECT_EQ(gProjectileCount, 0);
    EXPECT_EQ(gPlayerBlock.ridden, nullptr);
    EXPECT_EQ(gHand.holder, nullptr);
    EXPECT_EQ(gCameraFollowPoint, &gHand.position);
}

TEST_F(Shots, TrailsTakeTheColourOfWhatTheShotCarries) {
    struct Case {
        int8_t kind;
        uint8_t r, g, b;
    } cases[] = {{kNoShotKind, 255, 255, 255}, {7, 64, 64, 128}, {13, 255, 32, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FreeAllProjectiles();
        // The search below goes by effect kind alone, so a trail left by the case before could be
        // mistaken for this one.
        for (Effect& e : gEffectPool) memset(&e, 0, sizeof e);
        Projectile* p = Place(0, {0, 0, 0}, {0, 0, 1});
        // The kind is changed after placing but before the update, since the trail takes its
        // colour when the update makes it.
        p->carriedKind = c.kind;
        UpdateProjectiles();
        const Effect* trail = nullptr;
        for (const Effect& e : gEffectPool)
            if (e.inUse && e.kind == 10) trail = &e;
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->sprite.r, c.r);
        EXPECT_EQ(trail->sprite.g, c.g);
        EXPECT_EQ(trail->sprite.b, c.b);
    }
}

TEST_F(Shots, TheBigBubbleHoldsTheHandUntilThreeSlamsBurstIt) {
    Act_Stats handStats{};
    gHand.stats = &handStats;
    gHand.radius = 5.0f;
    gHand.position = {0.0f, 0.0f, 0.0f};
    Projectile* p = Place(11, {0, 0, 0});
    ASSERT_EQ(p->body.stats->health, 3);
    gProjectileTypes[11].onTick(p);
    EXPECT_TRUE(gPlayerBlock.jetFlags & 1);  // the hand is inside
    EXPECT_EQ(p->target, nullptr);
    // Clearing the bit as well as the target keeps the bubble from aiming at the hand again while
    // it holds it.
    EXPECT_EQ(p->targetBits & kAimHand, 0);
    for (int slam = 1; slam <= 3; slam++) {
        SCOPED_TRACE(slam);
        gPlayerBlock.jetFlags = 0;
        // State 19 at tick 0 is what the bubble counts as a slam. Both are set again each round,
        // and the bubble is put back around the hand, so that each callback sees a new one.
        handStats.handState = 19;
        gPlayerBlock.ticksInState = 0;
        p->body.position = gHand.position;
        gProjectileTypes[11].onTick(p);
        EXPECT_EQ(p->body.stats->health, 3 - slam);
        // At the third slam the strength reaches 0 and the countdown is set to 1, which leaves the
        // actual bursting to the next update.
        EXPECT_EQ(p->body.countdown == 1, slam == 3);  // the third slam bursts it
    }
    // The stats are a local of this test, so the global hand must let go of them before it
    // returns.
    gHand.stats = nullptr;
}

// This needs no fixture, as it reads the table the game itself uses. That works because the
// fixture restores each row it changes.
TEST(ProjectileTable, EveryRowIsWholeAndItsSpritesUseTheirSets) {
    struct Case {
        int type;
        const char* sets[2];
    } sprites[] = {
        {0, {"sfair", "fardus"}}, {1, {"sfair", "fardus"}}, {2, {"sfair", "fardus"}}, {3, {"photon", nullptr}},
        {4, {"firea", "fireb"}},  {5, {"smk", nullptr}},     {6, {"firea", "fireb"}}, {7, {"sfair", "fardus"}},
        {8, {"photon", nullptr}}, {9, {"egg", nullptr}},     {13, {"tear", nullptr}}, {17, {"smk", nullptr}},
        {21, {"balls", nullptr}}, {29, {"traj", nullptr}},
    };
    for (const Case& c : sprites) {
        const ProjectileType& R = gProjectileTypes[c.type];
        for (int k = 0; k < 2; k++) {
            if (!c.sets[k]) {
                // The first missing name gives the expected number of sprites: row 3 names one
                // set, so the loop stops at k = 1 and partCount must be 1.
                EXPECT_EQ(R.partCount, k) << c.type;
                break;
            }
            ASSERT_NE(R.part[k].anim, nullptr) << c.type;
            EXPECT_STREQ(R.part[k].anim->frameSet->name, c.sets[k]) << c.type;
        }
    }
    for (int t = 0; t < kProjectileTypes; t++) {
        const ProjectileType& R = gProjectileTypes[t];
        // A row has either sprites or a model name, never both and never neither.
        EXPECT_EQ(R.partCount == 0, R.modelName[0] != '\0') << t;
        EXPECT_GE(R.shotCount, 1) << t;
        EXPECT_LE(R.shotCount, 4) << t;
        if (R.targetBits & (kAimBall | kAimHand | kAimEnemy)) {
            // Homing needs an acceleration to turn with, so a row that seeks a target may not
            // leave it at zero.
            EXPECT_NE(R.accel, 0.0f) << t;
        }
    }
}

}  // namespace
