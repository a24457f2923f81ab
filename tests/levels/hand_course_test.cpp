// The hand on the assault course through the real tick, played by recorded pad input: it walks,
// stands, jumps and lands, ducks and stands up, cartwheels, runs into the spike, and loses a
// life to it; hurt, it pops the HUD's energy icons.
#include <cstring>
#include <vector>

#include "core/jalloc.h"
#include "core/pads.h"
#include "core/progress.h"
#include "frontend/hud.h"
#include "levels/demo_world.h"
#include "player/damage.h"
#include "player/hand.h"
#include "tools/lib/moowrite.h"
#include "world/platforms.h"

namespace {

struct HandCourse : DemoLevelWorld {
    FakeClock clock;
    std::vector<int16_t> states;  // the hand's state after each tick

    void TearDown() override {
        StopDemo();
        gDemoMode = 0;
        DemoLevelWorld::TearDown();
    }
    // Starts the course with the recorded changes as the pad's input.
    void Start(const std::vector<MooChange>& changes) {
        gPlayerStats = PlayerStats{};  // as a new game starts it
        gPlayerStats.lives = 5;
        gPlayerStats.energy = 3;
        gDemoMode = 2;
        stnewlevel(9);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        WithoutGreeting();
        // The recorded presses come after the course's opening, as a player's would.
        std::vector<MooChange> shifted = changes;
        for (MooChange& c : shifted) c.tick = (uint16_t)(c.tick + kCourseOpeningTicks);
        const std::vector<uint16_t> words = MooWords(shifted);
        auto* record = static_cast<uint16_t*>(Jalloc((int32_t)(words.size() * 2), 1, "DemoRec"));
        ASSERT_NE(record, nullptr);
        std::memcpy(record, words.data(), words.size() * 2);
        gDemoBuffer = record;
        gDemoWords = (uint32_t)words.size();
        ASSERT_EQ(RunLockstep(&clock, kCourseOpeningTicks), kCourseOpeningTicks);
    }
    void Run(int ticks) {
        for (int i = 0; i < ticks; i++) {
            ASSERT_EQ(RunLockstep(&clock, 1), 1);
            states.push_back(gHand.stats->handState);
        }
    }
    // The states in the order they came, each run of one state counted once.
    std::vector<int16_t> Visited(size_t from = 0) const {
        std::vector<int16_t> v;
        for (size_t i = from; i < states.size(); i++)
            if (v.empty() || v.back() != states[i]) v.push_back(states[i]);
        return v;
    }
    Platform* Spike() {
        DamagePoint* p = gDamagePointList.head.next;
        return p != &gDamagePointList.head ? p->owner : nullptr;
    }
};

TEST_F(HandCourse, TheRecordedPadWalksJumpsDucksAndCartwheels) {
    // Back toward the pool from the post, away from the pressure plate and the steps, so nothing
    // of the course takes the controls or stops the hand while it plays.
    Start({
        {20, kPadDDown},  // the stick back, a short walk
        {27, 0},
        {60, kPadA},      // a jump
        {63, 0},
        {100, kPadZ},     // a long press: the duck
        {110, 0},
        {140, kPadZ},     // a tap: the cartwheel
        {142, 0},
        {2000, 0},
    });
    const Vec3 post = gHand.position;
    Run(140);
    const Vec3 beforeCartwheel = gHand.position;
    EXPECT_GT(post.z - beforeCartwheel.z, 20.0f) << "the walk took the hand away from its post";
    Run(60);
    const std::vector<int16_t> v = Visited();
    const std::vector<int16_t> want = {HS_IDLE, HS_WALK,     HS_IDLE, HS_JUMP,      HS_LAND, HS_IDLE,
                                       HS_DUCK, HS_STAND_UP, HS_IDLE, HS_CARTWHEEL, HS_IDLE};
    EXPECT_EQ(v, want) << ::testing::PrintToString(v);
    EXPECT_GT(beforeCartwheel.z - gHand.position.z, 50.0f) << "the cartwheel carried the hand on";
    EXPECT_NEAR(gHand.position.y, post.y, 1.0f) << "it ends standing on the run's floor";
    EXPECT_EQ(gPlayerStats.energy, 3);
}

TEST_F(HandCourse, TheSpikeHurtsTheHandUntilALifeIsLost) {
    Start({{2000, 0}});
    Run(20);
    Platform* spike = Spike();
    ASSERT_NE(spike, nullptr);
    const int32_t lives = gPlayerStats.lives;
    // Thrown at the spike three times, each after the blinking is over.
    for (int hit = 0; hit < 3; hit++) {
        gHand.position = {spike->actor.position.x + 22.0f, gHand.position.y, spike->actor.position.z};
        gHand.velocity = {-3.0f, 0.0f, 0.0f};
        Run(1);
        EXPECT_EQ(gPlayerStats.energy, 2 - hit) << "hit " << hit;
        EXPECT_EQ(states.back(), HS_HURT) << "hit " << hit;
        gHand.position.x = 0.0f;  // back on the run, out of its reach
        Run(61);
    }
    // The third took the last energy: the hand lies knocked out for 80 ticks, then a life goes.
    EXPECT_EQ(gPlayerStats.lives, lives);
    Run(20);
    EXPECT_EQ(gPlayerStats.lives, lives - 1);
    EXPECT_EQ(gPlayerStats.energy, 3);
    EXPECT_EQ(gPlayerBlock.dyingTicks, 0);
    // With no restart point to put it back, the knock-out's hold lets it get up by itself.
    Run(90);
    EXPECT_NE(states.back(), HS_HURT);
}

// Played live rather than from a record: the HUD is not shown while a demo plays back.
struct HudCourse : CourseRun {};

TEST_F(HudCourse, AHurtHandPopsTheEnergyIconsThatThenEaseBack) {
    gPlayerStats = PlayerStats{};
    gPlayerStats.lives = 5;
    gPlayerStats.energy = 3;
    Start();
    PlayThroughOpening(&clock);
    DamagePoint* point = gDamagePointList.head.next;
    ASSERT_NE(point, &gDamagePointList.head);
    const Platform* spike = point->owner;
    EXPECT_NEAR(gHud[kHudEnergy].scale, 512, 16) << "settled at its size by the end of the opening";
    gHand.position = {spike->actor.position.x + 22.0f, gHand.position.y, spike->actor.position.z};
    gHand.velocity = {-3.0f, 0.0f, 0.0f};
    Tick();
    ASSERT_EQ(gPlayerStats.energy, 2);
    EXPECT_EQ(gHud[kHudEnergy].scale, 1024) << "the icons pop as the energy goes";
    // Drawing eases them back to their size.
    gHand.position.x = 0.0f;
    Tick(40);
    EXPECT_NEAR(gHud[kHudEnergy].scale, 512, 16);
}

}  // namespace
