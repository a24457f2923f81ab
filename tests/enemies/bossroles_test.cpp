// Tests of the bosses' fixed roles: an arena without the enemies or platforms a boss reaches for
// logs each missing one once on its load tick, and the boss then goes on without it.
#include <gtest/gtest.h>

#include <string>

#include "core/components.h"
#include "core/model.h"
#include "enemies/enemies.h"
#include "enemies/flyingrobot.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "enemies/script_fixture.h"
#include "enemies/shrinkingboss.h"
#include "enemies/walkingrobot.h"
#include "support/log_capture.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"

namespace {

// The search resumes one character past the start of each hit, so overlapping hits count
// separately: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

struct EmptyArena : ScriptLevel {
    LogCapture log;
    ActBeh beh{};
    ActCol col{};
    Act_Stats stats{};
    AnimRange ranges[16]{};
    AnimState anim{};

    void SetUp() override {
        ScriptLevel::SetUp();
        ResetActorLists();
        InitProjectiles();
        // Three slots are blanked though one enemy is counted, so the places beside the boss hold
        // nothing left by an earlier test; the young one's test fills slot 1 itself.
        for (int i = 0; i < 3; i++) gNmeArray[i] = NmeRecord{};
        gNmeCount = 1;
        Actor* a = &gNmeArray[0].actor;
        a->lifeState = 1;
        a->beh = &beh;
        a->col = &col;
        a->stats = &stats;
        stats.health = 3;
        beh.radius = 80.0f;
        for (int i = 0; i < 16; i++) ranges[i] = {(int16_t)(i * 10), (int16_t)(i * 10 + 200), 1.0f};
        anim.animCount = 16;
        anim.ranges = ranges;
        anim.current = -1;
        a->anim = &anim;
        a->scale = {0.5f, 0.5f, 0.5f};
    }
    // The records point at members of this fixture, which ends with its test, so they are blanked
    // before the base class is torn down.
    void TearDown() override {
        for (int i = 0; i < 3; i++) gNmeArray[i] = NmeRecord{};
        gNmeCount = 0;
        ScriptLevel::TearDown();
    }
};

TEST_F(EmptyArena, EachMissingRoleIsLoggedOnceAndTheBossGoesOnWithoutIt) {
    const struct {
        int16_t type;
        void (*level)();
        void (*think)(NmeRecord*);
        const char* line;
        size_t lines;
    } cases[] = {
        {38, WalkingRobotLevel, NmeType38Think, "walking robot: no platform", 3},
        {39, FlyingRobotLevel, NmeType39Think, "flying robot: no platform", 4},
        {40, ShrinkingBossLevel, NmeType40Think, "is not one of its young", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The three bosses share one record and one log, so the log is emptied here to keep each
        // count to its own case.
        log.Clear();
        gNmeArray[0].actor.type = c.type;
        PlayAnim(&gNmeArray[0].actor, 6, 1, 0, 0.0f);  // the big creature dazed: a slam wakes the young
        // Tick 0 is the load tick; the 39 ticks after it would push the count past the expected
        // number if a message were repeated.
        for (uint32_t t = 0; t < 40; t++) {
            gFrameCount = t;
            c.level();
            gNmeArray[0].flags |= kNmeTouched;
            c.think(&gNmeArray[0]);
            gNmeArray[0].flags &= ~kNmeTouched;
        }
        EXPECT_EQ(Count(log.Text(), c.line), c.lines);
    }
}

TEST_F(EmptyArena, AYoungOneWithoutItsPartnerCatchesAlone) {
    gNmeCount = 2;
    NmeRecord& young = gNmeArray[1];
    // The copy takes the boss's pointers as well, so both actors share one animation state, and
    // setting anim.frame below sets the young one's frame.
    young.actor = gNmeArray[0].actor;
    young.actor.type = 41;
    young.normalCount = 0;
    PlayAnim(&young.actor, 10, 0, 0, 0.0f);
    anim.frame = 20.0f;  // early in its catch
    gFrameCount = 600;
    NmeType41Think(&young);
    EXPECT_EQ(gBall.holder, &young.actor);
    gBall.holder = nullptr;
}

// The debris the bosses trail: its sprites grow by the first scale and end by the second.
TEST_F(EmptyArena, DebrisScalesItsTrailsStartAndEnd) {
    Projectile* plain = NewProjectile(6);
    ASSERT_NE(plain, nullptr);
    MoveProjectile(plain, nullptr, 0);
    const SpriteAnim base = plain->trail[0].anim;
    const uint16_t width = plain->trail[0].width;
    // A zero size would pass whatever the scale, since three times nothing is still nothing.
    ASSERT_GT(base.sizeStart * base.sizeEnd * width, 0);
    const Vec3 at = {0.0f, 100.0f, 0.0f}, still = {0.0f, 0.0f, 0.0f};
    const int32_t before = gProjectileCount;
    SpawnDebris(&at, &still, 6, 3.0f, 2.0f);
    ASSERT_EQ(gProjectileCount, before + 1);
    const Sprite& s = gProjectileList.next->trail[0];
    // Width and start size take the scale 3 and the end size takes 2, so a base of 10 gives 30, 30
    // and 20 and swapped scales would show. The cast drops any fraction.
    EXPECT_EQ(s.width, (uint16_t)(width * 3.0f));
    EXPECT_EQ(s.anim.sizeStart, (uint16_t)(base.sizeStart * 3.0f));
    EXPECT_EQ(s.anim.sizeEnd, (uint16_t)(base.sizeEnd * 2.0f));
}

}  // namespace
