// Buzzers and vents read from level records and stepped tick by tick: the beam's bolts by length,
// its touch, its wavering hum, its timing table and its waking by a puzzle; bubbling vents, vents
// whose on periods are empty, and the records out of place.
#include <string>

#include "core/view.h"
#include "enemies/projectiles.h"
#include "level/buzzers.h"
#include "level/puzzles.h"
#include "levels/level_fixture.h"
#include "render/lights.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/platforms.h"

namespace {

// These tests write hazard records into a byte stream, parse it as a level, then set the frame
// counter by hand and call the update functions, so each runs only the ticks it names. The
// fixture's helpers append one record each in the parser's field order, and `Run` closes the
// stream and loads it. A timing belongs to a vent or buzzer written before it, so call order
// matters. Tests that loop over cases call `Fresh` and take a new writer each time, because the
// old stream already has its end mark. Results are read from the hazard records, the bolt and
// effect pools, the fade level and the log.
struct HazardTest : LevelTest {
    LevelWriter w{"HAZARDS"};
    void SetUp() override {
        LevelTest::SetUp();
        ClearBolts();
        gCameraEye.position = {0.0f, 0.0f, 0.0f};
        gDrawDistance = 5000.0f;
    }
    // The tests write the frame counter and the level directly, so both go back to zero before the
    // base fixture is taken down.
    void TearDown() override {
        gFrameCount = 0;
        gLevel = 0;
        LevelTest::TearDown();
    }
    // The second and third shorts are platform tags, and 0 leaves the ends unattached, so `a` and
    // `b` are world positions here.
    void Buzzer(int16_t tag, int16_t flags, Vec3 a, Vec3 b, uint8_t spread = 0) {
        w.Tag(kTagBuzzer);
        w.I16(tag);
        w.I16(0);
        w.I16(0);
        w.I16(flags);
        // The casts give the braced list one element type; with `spread` left as a byte among ints
        // the loop would not compile.
        for (int16_t c : {(int16_t)100, (int16_t)150, (int16_t)255, (int16_t)spread}) w.I16(c);
        w.Vec3(a.x, a.y, a.z);
        w.Vec3(b.x, b.y, b.z);
        w.F32(1.0f);
        w.F32(1.0f);
    }
    void Vent(int16_t kind, int16_t tag) {
        w.Tag(kTagVent);
        w.I16(kind);
        w.I16(tag);
        w.I16(0);
        w.Vec3(0, 0, 50);
        w.Vec3(0, 0.5f, 0);
    }
    // `tag` is the record's kind, vent or buzzer, not the tag of a hazard. The off ticks come
    // before the on ticks, and an on count of -1 means on without end.
    void Timing(int16_t tag, int16_t off, int16_t on) {
        w.Tag(tag);
        w.I16(off);
        w.I16(on);
    }
    void Run() {
        w.End();
        Parse(w.bytes);
    }
    static int LiveBolts() {
        int n = 0;
        for (const Bolt& b : gBolts) n += b.life != 0;
        return n;
    }
    // The record's on byte after each of ticks 1..n, as a string of 0 and 1.
    template <typename T, typename Step>
    static std::string OnPattern(T* record, int n, Step step) {
        std::string s;
        for (int t = 1; t <= n; t++) {
            // The counter moves before the step, as in the tests that call the full update, so
            // character t of the string is the state after tick t.
            gFrameCount = (uint32_t)t;
            step(record);
            s += record->on ? '1' : '0';
        }
        return s;
    }
};

TEST_F(HazardTest, ABeamDrawsTwoBoltsWhoseSegmentsGrowWithItsLength) {
    struct Case {
        float length;
        int segments;
    };
    // The expected counts fit a tenth of the length, rounded down and held between 5 and 13: 95
    // gives 9, 5 is raised to 5 segments and 200 is cut from 20 to 13.
    const Case cases[] = {{5.0f, 5}, {30.0f, 5}, {95.0f, 9}, {130.0f, 13}, {200.0f, 13}, {1000.0f, 13}};
    for (const Case& c : cases) {
        EXPECT_EQ(BeamSegments(c.length), c.segments) << c.length;
        Fresh();
        ClearBolts();
        w = LevelWriter("HAZARDS");
        // The ends differ only in x, so the beam's length is exactly the case's length.
        Buzzer(1, 0, {0, 10, 20}, {c.length, 10, 20});
        Run();
        gFrameCount = 1;
        BuzzersUpdate();
        ASSERT_EQ(LiveBolts(), 2) << c.length;
        EXPECT_EQ(gBolts[0].segments, c.segments) << c.length;
        EXPECT_EQ(gBolts[1].segments, c.segments) << c.length;
    }
    // A negative length falls to the same minimum as a short beam.
    EXPECT_EQ(BeamSegments(-1.0f), 5);
}

TEST_F(HazardTest, ABeamTouchesWhatLiesAlongItWithinItsRadiusAndNothingPastItsEnds) {
    struct Case {
        const char* what;
        Vec3 at;
        float radius;
        bool touches;
    };
    const Vec3 a{0, 0, 0}, b{100, 0, 0};
    // The distance must be strictly less than the radius, so an actor exactly 1 away with radius 1
    // is missed, and so is one of radius 0 on the beam itself. The ends are cut square: at x =
    // -0.5 a radius of 5 would reach end A, yet nothing is touched.
    const Case cases[] = {
        {"at end A", {0, 0, 0}, 1.0f, true},         {"at end A without a radius", {0, 0, 0}, 0.0f, false},
        {"beside the middle", {50, 0.5f, 0}, 1.0f, true}, {"exactly its radius off", {50, 1.0f, 0}, 1.0f, false},
        {"just before A", {-0.5f, 0, 0}, 5.0f, false},  {"just past B", {100.5f, 0, 0}, 5.0f, false},
        {"at end B", {100, 0, 0}, 1.0f, true},
    };
    for (const Case& c : cases) {
        Actor actor{};
        actor.position = c.at;
        actor.radius = c.radius;
        EXPECT_EQ(BeamTouchesActor(&actor, &a, &b), c.touches) << c.what;
    }
    Actor actor{};
    actor.radius = 10.0f;
    // The actor sits right on the point with a radius of 10, but a beam without length has no
    // direction to measure along, so the answer has to be false.
    EXPECT_FALSE(BeamTouchesActor(&actor, &a, &a)) << "a beam of no length";
}

TEST_F(HazardTest, TheSecondBuzzerHumsWithTheFirstsWaverSixtyTicksLater) {
    Buzzer(1, 0, {0, 0, 0}, {50, 0, 0});
    Buzzer(2, 0, {0, 0, 10}, {50, 0, 10});
    Run();
    ASSERT_EQ(gBuzzerList.count, 2u);
    ::Buzzer* first = gBuzzerList.head.next;
    ::Buzzer* second = first->next;
    std::vector<int> a, b;
    for (uint32_t f = 1; f <= 300; f++) {
        gFrameCount = f;
        BuzzersUpdate();
        a.push_back(first->sound.pitch);
        b.push_back(second->sound.pitch);
    }
    int low = 999, high = 0;
    for (size_t i = 0; i < a.size(); i++) {
        low = std::min(low, a[i]);
        high = std::max(high, a[i]);
        // The second buzzer runs ahead: its pitch now is the one the first will have 60 ticks on.
        // Of the 300 samples only the first 240 have such a partner.
        if (i + 60 < a.size()) { EXPECT_EQ(b[i], a[i + 60]) << "tick " << i + 1; }
    }
    // The bounds keep the pitch within 10 of 128, and the two checks after them make sure it comes
    // near both limits, which a constant hum would fail.
    EXPECT_GE(low, 118);
    EXPECT_LE(high, 138);
    EXPECT_LT(low, 120) << "it wavers across its range";
    EXPECT_GT(high, 136);
}

TEST_F(HazardTest, ABuzzerFollowsItsTimingTableInALoop) {
    Buzzer(1, 0, {0, 0, 0}, {50, 0, 0});
    Timing(kTagBuzzerTiming, 3, 2);
    Timing(kTagBuzzerTiming, 1, 4);
    Run();
    ::Buzzer* z = FindBuzzer(nullptr, 1);
    ASSERT_TRUE(z);
    EXPECT_FALSE(z->on) << "a first entry with on ticks not -1 starts off";
    EXPECT_EQ(z->sound.baseVolume, 0) << "and silent";
    // The first off period counts down 3 and switches on at tick 3, so only two dark ticks show.
    // Then come 2 on, 1 off and 4 on, and the table starts over with 3 full off ticks, 10 to 12,
    // and on again at 13. The lambda supplies the second argument that `OnPattern` does not pass.
    EXPECT_EQ(OnPattern(z, 13, [](::Buzzer* b) { UpdateBuzzer(b, 0); }), "0011011110001");
}

TEST_F(HazardTest, ABuzzerThatWaitsForItsPuzzleStaysDarkUntilSwitchedOn) {
    Buzzer(3, kBuzzerStartsOff, {0, 0, 0}, {50, 0, 0});
    Run();
    ::Buzzer* z = FindBuzzer(nullptr, 3);
    ASSERT_TRUE(z);
    for (uint32_t f = 1; f <= 5; f++) {
        gFrameCount = f;
        BuzzersUpdate();
    }
    EXPECT_EQ(LiveBolts(), 0);
    EXPECT_EQ(z->sound.baseVolume, 0) << "silent";
    ::Action on{};
    on.kind = 7;
    on.flags = kActBuzzers;
    on.value = 1.0f;
    // The action finds the buzzer by its tag. Value 1 switches it on, and the copy made below with
    // value 0 switches it off again.
    on.target = 3;
    DoAction(&on);
    // Both flags are set by the action itself, before another tick has run.
    EXPECT_TRUE(z->active && z->on);
    gFrameCount = 6;
    BuzzersUpdate();
    EXPECT_EQ(LiveBolts(), 2);
    ::Action off = on;
    off.value = 0.0f;
    DoAction(&off);
    // The bolts drawn at tick 6 may still be alive, so they are cleared to make the count show
    // only what tick 7 draws.
    ClearBolts();
    gFrameCount = 7;
    BuzzersUpdate();
    EXPECT_EQ(LiveBolts(), 0);
    EXPECT_EQ(z->sound.baseVolume, 0);
}

TEST_F(HazardTest, ABubbleVentReleasesABubbleEveryOtherTickOnAverageAndNeverShoots) {
    Vent(kVentKindBubbles, 2);
    // No off ticks and an endless on period keep the vent open for the whole run.
    Timing(kTagVentTiming, 0, -1);
    Run();
    ::Vent* v = FindVent(nullptr, 2);
    ASSERT_TRUE(v && v->on && v->active);
    gLevel = kLevelSpaceBoss2;  // effects spawn wherever the eye is
    const int32_t shots = gProjectileCount;
    int bubbles = 0;
    for (uint32_t f = 1; f <= 2000; f++) {
        gFrameCount = f;
        VentsUpdate();
        for (Effect& e : gEffectPool) {
            if (!e.inUse) continue;
            bubbles += e.kind == 20;
            // Every effect is freed as soon as it is seen, so no bubble is counted twice and the
            // pool cannot fill up over 2000 ticks.
            e.inUse = 0;
        }
    }
    // One bubble every other tick gives about 1000. If each tick is an even chance the standard
    // deviation is about 22, so a margin of 100 leaves ample room for luck.
    EXPECT_GT(bubbles, 900);
    EXPECT_LT(bubbles, 1100);
    EXPECT_EQ(gProjectileCount, shots);
}

TEST_F(HazardTest, AVentSkipsEmptyOnPeriodsAndATableOfNothingButThemLeavesItOff) {
    struct Case {
        const char* what;
        int16_t on0, on1;
        const char* pattern;
    };
    // In the first case the vent opens at tick 2 straight into the second entry's 3 on ticks, then
    // rests 2 ticks and opens again at 7. The empty period adds no second rest, so the gap is 2
    // ticks and not 4.
    const Case cases[] = {
        {"an empty first period passes to the second", 0, 3, "0111001110"},
        {"every period empty", 0, 0, "0000000000"},
    };
    for (const Case& c : cases) {
        Fresh();
        log.Clear();
        w = LevelWriter("HAZARDS");
        Vent(kVentKindBubbles, 2);
        Timing(kTagVentTiming, 2, c.on0);
        Timing(kTagVentTiming, 2, c.on1);
        Run();
        ::Vent* v = FindVent(nullptr, 2);
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(OnPattern(v, 10, UpdateVent), c.pattern) << c.what;
    }
    // The log is cleared at the start of each case, so this looks only at the table whose periods
    // are all empty.
    EXPECT_TRUE(log.Contains("has no on ticks in its timing table")) << log.Text();
}

TEST_F(HazardTest, TimingsAndSettlingNeedTheirRecordAndTheTableHoldsSix) {
    // These two come before any vent or buzzer, so they are refused with a warning and leave
    // nothing behind for the vent that follows.
    Timing(kTagVentTiming, 1, 1);
    Timing(kTagBuzzerTiming, 1, 1);
    Vent(kVentKindBubbles, 4);
    // Seven timings are written for six places; the last one is dropped.
    for (int i = 0; i < kHazardTimings + 1; i++) Timing(kTagVentTiming, 10, 5);
    w.Tag(kTagSettleCount);
    w.I16(4);
    Run();
    EXPECT_TRUE(log.Contains("WARNING!! Cannot have a VENT_TIMING without a VENT"));
    EXPECT_TRUE(log.Contains("WARNING!! Cannot have a BUZZER_TIMING without a BUZZER"));
    EXPECT_TRUE(log.Contains("WARNING!! VENT 4 already holds 6 timings"));
    ::Vent* v = FindVent(nullptr, 4);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->entryCount, kHazardTimings);
    EXPECT_EQ(v->countdown, 10 - 4) << "the settle count ran its timing four ticks";
}

TEST_F(HazardTest, AFlashingBeamLightsTheScreenOnOddTicks) {
    Buzzer(1, kBuzzerFlash, {0, 0, 0}, {50, 0, 0});
    Run();
    for (uint32_t f : {2u, 3u, 4u, 5u}) {
        // The fade level is zeroed before each tick, or the 235 of an odd tick could still be
        // there on the even one after it.
        gFadeLevel = 0;
        gFrameCount = f;
        BuzzersUpdate();
        EXPECT_EQ(gFadeLevel, (f & 1) ? 235 : 0) << "tick " << f;
    }
    gFadeLevel = 0;
}

TEST_F(HazardTest, AnEndCarriedByAPlatformTurnsWithItAndStaysWhereItWasWhenThePlatformGoes) {
    w.Tag(kTagPlatformNoModel);
    w.Tag(kTagPlatformTag);
    w.I16(6);
    w.Tag(kTagPosition);
    w.Vec3(100, 0, 0);
    w.Tag(kTagBuzzer);
    w.I16(1);
    w.I16(6);  // end A rides platform 6
    w.I16(0);
    w.I16(0);
    for (int i = 0; i < 4; i++) w.I16(200);
    // End A is an offset from its platform, so it starts at (100, 0, 10) in the world, while end B
    // has no platform and stays at the origin.
    w.Vec3(0, 0, 10);
    w.Vec3(0, 0, 0);
    w.F32(1.0f);
    w.F32(1.0f);
    Run();
    ::Buzzer* z = FindBuzzer(nullptr, 1);
    ::Platform* p = FindPlatform(6);
    ASSERT_TRUE(z && p);
    ASSERT_EQ(z->platformA, p);
    EXPECT_FLOAT_EQ(z->soundPosition.x, 50.0f) << "the hum starts halfway between the ends";
    p->actor.rotation = {0.0f, 0.70710678f, 0.0f, 0.70710678f};  // a quarter turn about y
    gFrameCount = 1;
    BuzzersUpdate();
    ASSERT_EQ(LiveBolts(), 2);
    // The quarter turn swings the offset (0, 0, 10) to (10, 0, 0), which puts the end at (110, 0,
    // 0).
    EXPECT_NEAR(gBolts[0].from.x, 110.0f, 1e-4f) << "the end turned with its platform";
    EXPECT_NEAR(gBolts[0].from.z, 0.0f, 1e-4f);
    FreePlatform(p, false);
    EXPECT_EQ(z->platformA, nullptr);
    // Freeing the platform turns `endA` from an offset into a world position; had it stayed an
    // offset, the beam would jump to the origin's side.
    EXPECT_NEAR(z->endA.x, 110.0f, 1e-4f) << "left where it last was";
    ClearBolts();
    gFrameCount = 2;
    BuzzersUpdate();
    EXPECT_NEAR(gBolts[0].from.x, 110.0f, 1e-4f);
}

}  // namespace
