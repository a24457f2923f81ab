// Tests of gems and the score: pick-ups by the hand and the ball with their combos, energy and
// lives from gems, the last gem's bonus, score thresholds, and gems that fall, bounce and settle.
#include <cmath>

#include "level_fixture.h"
#include "core/progress.h"
#include "core/view.h"
#include "level/gems.h"
#include "player/ball.h"
#include "player/hand.h"
#include "world/actors.h"

namespace {

// Checks gem pick-ups and scoring by driving the game's own globals: the hand, the ball, the
// player's stats and the gem groups. Most tests build a level image with Row or a LevelWriter and
// parse it. They then put a collector within reach of a gem, run UpdateGemGroups one tick at a
// time, and compare score, combo, energy or lives. A few call the award, collect and score
// functions directly, with no gems placed. Since parsing adds to gGemTotal, a test that wants no
// last-gem bonus raises the total after its row is parsed.
struct GemTest : LevelTest {
    // The global hand points at this member for the length of a test, so TearDown has to clear the
    // pointer before the fixture is gone.
    Act_Stats handStats{};
    void SetUp() override {
        LevelTest::SetUp();
        gLevel = 9;
        gPlayerStats = PlayerStats{};
        gPlayerStats.lives = 5;
        gGemTotal = 0;
        gGemCombo = gGemComboTicks = 0;
        gDemoMode = 0;
        gBallKind = 0;
        gBallLossTimer = 0;
        CurrentSlot()->difficulty = kNormal;
        gHand.stats = &handStats;
        gHand.radius = 10.0f;
        gBall.radius = 9.0f;
        Away();
    }
    void TearDown() override {
        gHand.stats = nullptr;
        LevelTest::TearDown();
    }
    // Parks the hand and the ball 5000 units out on opposite sides, beyond reach of the rows near
    // the origin. It also clears the hand's holder, so a test that needs a rider must set the
    // holder after its last call to this.
    static void Away() {
        gHand.position = {5000.0f, 0.0f, 0.0f};
        gBall.position = {-5000.0f, 0.0f, 0.0f};
        gHand.holder = nullptr;
    }
    // One group of gems in a row along x, 100 apart, as the level file gives them.
    void Row(int n, uint8_t kind = kGemPlain, int16_t state = 1, int16_t id = 1, float y = 0.0f) {
        LevelWriter w("GEMS");
        w.Tag(kTagGemGroup);
        // State 1 gives gems that are present at once; state 0 gives a hidden group that waits for
        // ShowGemGroup.
        w.I16(id);
        w.I16(state);
        for (int i = 0; i < n; i++) {
            w.Tag(kTagGem);
            // At 100 apart, a collector standing on one gem cannot touch its neighbour: the ball's
            // reach is only 20.5 and the hand's radius is 10.
            w.Vec3(100.0f * (float)i, y, 0.0f);
            w.I16(kind);
            w.I16(1);  // floating: no floor below here
        }
        w.End();
        Parse(w.bytes);
    }
    static GemGroup* Group() { return gGemGroupList.head.next; }
    static Gem* GemAt(int i) {
        // There is no bounds check, so a group must have been parsed and i must be below its
        // member count.
        Gem* g = Group()->members.next;
        while (i-- > 0) g = g->next;
        return g;
    }
    static Vec3 PlaceOf(const Gem* g) { return {g->sprite.position[0], g->sprite.position[1], g->sprite.position[2]}; }
    // The collector stands on gem i for one tick; the score it earned.
    int32_t TakeWith(Actor* who, int i) {
        // Both collectors are sent off first, so only the one passed in can earn the score that is
        // returned.
        Away();
        who->position = PlaceOf(GemAt(i));
        // The radius is widened so that the result depends on the gem's own reach and not on the
        // group's extent.
        Group()->radius = 10000.0f;
        const int32_t before = gPlayerStats.score;
        UpdateGemGroups();
        return gPlayerStats.score - before;
    }
};

TEST(GemAwards, ComboStepsGivePointsAndPitches) {
    struct Case {
        int16_t combo;
        bool byHand;
        int32_t points, pitch;
    };
    // Pitch climbs by 8 a step from 128, so combo 6 gives 128 + 5 * 8 = 168. By hand both values
    // stop rising at step 4, which is why combo 5 still gives 100 and 152; the 500 points belong
    // to the ball at 6 and above.
    const Case cases[] = {
        {1, true, 10, 128},  {2, true, 20, 136},   {3, true, 50, 144},   {4, true, 100, 152},
        {5, true, 100, 152}, {2, false, 20, 136},  {4, false, 100, 152}, {6, false, 500, 168},
        {7, false, 500, 176},
    };
    for (const Case& c : cases) {
        const GemAward a = PlainGemAward(c.combo, c.byHand);
        EXPECT_EQ(a.points, c.points) << "combo " << c.combo << (c.byHand ? " by hand" : " by ball");
        EXPECT_EQ(a.pitch, c.pitch) << "combo " << c.combo;
    }
}

TEST_F(GemTest, PickUpsInARowRaiseTheCombo) {
    struct Case {
        const char* name;
        const char* collectors;  // h the hand, b the ball, one gem a tick
        int32_t ballKind;
        std::vector<int32_t> points;
        int16_t finalCombo;
    };
    // A hand pick-up adds one to the combo and holds at 5; a ball pick-up adds two and holds once
    // 6 is reached. Four by the ball therefore run 2, 4, 6, 6 for 20, 100, 500, 500, while five by
    // hand and then one by the ball reach 5 + 2 = 7. Ball kind 6 doubles the ball's points only.
    const Case cases[] = {
        {"hand", "hhhhhh", 0, {10, 20, 50, 100, 100, 100}, 5},
        {"ball", "bbbb", 0, {20, 100, 500, 500}, 6},
        {"hand then ball", "hhhhhb", 0, {10, 20, 50, 100, 100, 500}, 7},
        {"crystal ball doubles", "bbb", 6, {40, 200, 1000}, 6},
        {"crystal ball, hand does not double", "hh", 6, {10, 20}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        gGemCombo = gGemComboTicks = 0;
        gPlayerStats = PlayerStats{};
        gBallKind = c.ballKind;
        const int n = (int)strlen(c.collectors);
        Row(n);
        gGemTotal = 1000;  // none of them the last
        for (int i = 0; i < n; i++) {
            Actor* who = c.collectors[i] == 'h' ? &gHand : &gBall;
            EXPECT_EQ(TakeWith(who, i), c.points[(size_t)i]) << "gem " << i;
            EXPECT_EQ(GemAt(i)->state, kGemAbsent);
        }
        EXPECT_EQ(gGemCombo, c.finalCombo);
        EXPECT_EQ(gPlayerStats.gems, n);
    }
}

TEST_F(GemTest, TheComboLapsesAfterTwentyTicks) {
    Row(2);
    gGemTotal = 1000;
    EXPECT_EQ(TakeWith(&gHand, 0), 10);
    Away();
    // With the pick-up's own update these make twenty, and the combo still stands; the next update
    // clears it.
    for (int t = 0; t < 19; t++) UpdateGemGroups();
    EXPECT_EQ(gGemCombo, 1) << "still running after 20 ticks of the pick-up tick";
    UpdateGemGroups();
    EXPECT_EQ(gGemCombo, 0);
    // A running combo would have paid 20 here, so 10 shows that the count started again at one.
    EXPECT_EQ(TakeWith(&gHand, 1), 10);
}

TEST_F(GemTest, ReachOfTheHandAndTheBall) {
    Row(1);
    Group()->radius = 10000.0f;
    const Vec3 at = PlaceOf(GemAt(0));
    // The ball reaches 1.5 x its radius + 7: 20.5 for radius 9.
    gBall.position = {at.x + 20.4f, at.y, at.z};
    gBallLossTimer = 1;  // a lost ball collects nothing
    UpdateGemGroups();
    EXPECT_EQ(GemAt(0)->state, kGemPresent);
    gBallLossTimer = 0;
    // Just past the reach of 20.5, and with the loss timer cleared, so distance alone keeps the
    // gem in place.
    gBall.position = {at.x + 20.6f, at.y, at.z};
    UpdateGemGroups();
    EXPECT_EQ(GemAt(0)->state, kGemPresent);
    // The hand holding the ball leaves it to the ball.
    handStats.handState = HS_HOLD_BALL;
    gHand.position = at;
    UpdateGemGroups();
    EXPECT_EQ(GemAt(0)->state, kGemPresent);
    handStats.handState = 0;
    gBall.position = {at.x + 20.4f, at.y, at.z};
    UpdateGemGroups();
    EXPECT_EQ(GemAt(0)->state, kGemAbsent);
    // The count tells who took it: the hand adds one, while the ball would have made it 2.
    EXPECT_EQ(gGemCombo, 1) << "the ball could reach it, but the nearer hand takes it";
}

TEST_F(GemTest, EveryTenthGemRefillsEnergyAndTheDifficultysCountGivesALife) {
    struct Case {
        uint8_t difficulty;
        int gems;
        int32_t energyBefore, energyAfter, lives;
    };
    // Each tenth gem adds one energy up to 3, and a life comes at 40 gems on easy, 50 on normal
    // and 60 in time trial. The easy case starts at energy 1, reaches 3 at the twentieth gem and
    // stays there through the fortieth.
    const Case cases[] = {
        {kNormal, 9, 0, 0, 5}, {kNormal, 10, 0, 1, 5}, {kNormal, 30, 0, 3, 5},
        {kNormal, 40, 0, 3, 5}, {kEasy, 40, 1, 3, 6}, {kNormal, 50, 3, 3, 6},
        {kTimeTrial, 60, 2, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << (int)c.difficulty << ", " << c.gems << " gems");
        CurrentSlot()->difficulty = c.difficulty;
        gPlayerStats = PlayerStats{};
        gPlayerStats.lives = 5;
        gPlayerStats.energy = c.energyBefore;
        gGemTotal = 1000;
        const Vec3 at{0.0f, 0.0f, 0.0f};
        // Calling this directly leaves reach and combo out of it, so no group has to be parsed.
        for (int i = 0; i < c.gems; i++) CollectGem(&at, 128, kGemHandSample);
        EXPECT_EQ(gPlayerStats.energy, c.energyAfter);
        EXPECT_EQ(gPlayerStats.lives, c.lives);
    }
}

TEST_F(GemTest, EnergyAndLifeGems) {
    struct Case {
        uint8_t kind;
        int32_t gems, lives, totalPlaced;
    };
    // An energy gem counts towards both the level's total and the player's gems. A life gem counts
    // towards neither, so the two numbers stay comparable when the last gem is looked for. Either
    // kind also raises energy from 1 to 2.
    const Case cases[] = {{kGemEnergy, 1, 5, 1}, {kGemLife, 0, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.kind);
        Fresh();
        gGemTotal = 0;
        gPlayerStats = PlayerStats{};
        gPlayerStats.lives = 5;
        gPlayerStats.energy = 1;
        Row(1, c.kind);
        EXPECT_EQ(gGemTotal, (uint32_t)c.totalPlaced);
        gGemTotal = 100;  // not the last gem
        EXPECT_EQ(TakeWith(&gHand, 0), 500);
        EXPECT_EQ(gPlayerStats.energy, 2);
        EXPECT_EQ(gPlayerStats.gems, c.gems);
        EXPECT_EQ(gPlayerStats.lives, c.lives);
    }
}

TEST_F(GemTest, TheLastGemGivesItsBonusAndTheHandShowsOff) {
    struct Case {
        const char* name;
        uint8_t level;
        int16_t changedForm;
        bool rides;
        int16_t state;
        bool showsOff;
    };
    // The bonus is due in all of these cases; only the pose depends on the hand being free and on
    // the level.
    const Case cases[] = {
        {"free hand", 9, 0, false, 0, true},
        {"the carnival's bonus level", 19, 0, false, 0, false},
        {"a frog", 9, 1, false, 0, false},
        {"riding", 9, 0, true, 0, false},
        {"on the ball", 9, 0, false, HS_ON_BALL, false},
        {"flying the blades", 9, 0, false, HS_ROTOR, false},
    };
    Actor carrier{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        gLevel = c.level;
        gGemTotal = 0;
        gGemCombo = gGemComboTicks = 0;
        gPlayerStats = PlayerStats{};
        gHandStateHold = 0;
        gPlayerBlock.changedForm = c.changedForm;
        Row(2);
        ASSERT_EQ(gGemTotal, 2u);
        TakeWith(&gHand, 0);
        // State and holder are set after the first pick-up, because TakeWith calls Away, which
        // would clear the holder. For the same reason the second gem is taken without TakeWith.
        handStats.handState = c.state;
        gHand.holder = c.rides ? &carrier : nullptr;
        gHand.velocity = {4.0f, 2.0f, -6.0f};
        Group()->radius = 10000.0f;
        gHand.position = PlaceOf(GemAt(1));
        const int32_t before = gPlayerStats.score;
        UpdateGemGroups();
        // The second gem in a row pays 20, and the bonus for the last one adds 5000.
        EXPECT_EQ(gPlayerStats.score - before, 20 + 5000);
        EXPECT_EQ(handStats.handState == HS_POSE, c.showsOff);
        EXPECT_EQ(gHandStateHold == 1013, c.showsOff);
        // Going into the pose halves the hand's velocity, here from 4 to 2; otherwise it is left
        // alone.
        EXPECT_FLOAT_EQ(gHand.velocity.x, c.showsOff ? 2.0f : 4.0f);
        // The carrier is local to this test, so the global hand must not go on pointing at it.
        gHand.holder = nullptr;
    }
    gPlayerBlock.changedForm = 0;
    gHandStateHold = 0;
}

TEST_F(GemTest, ScoreThresholdsGiveOneLifeACrossing) {
    struct Case {
        int32_t from, add, lives;
        uint8_t difficulty;
    };
    // A life is given once per call, however many thresholds are passed: 9990 + 25000 = 34990 goes
    // past 10000, 20000 and 30000 for a single life. On easy 5000 is already enough. The last case
    // stops at 2147483647, which lies in the same ten thousand as its start, so it gives none.
    const Case cases[] = {
        {9990, 20, 1, kNormal},       {9990, 25000, 1, kNormal}, {10000, 9999, 0, kNormal},
        {0, 4999, 0, kEasy},          {0, 5000, 1, kEasy},       {14999, 1, 1, kTimeTrial},
        {2147483000, 5000, 0, kNormal},  // held at the top, never wrapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.add);
        CurrentSlot()->difficulty = c.difficulty;
        gPlayerStats.score = c.from;
        gPlayerStats.lives = 0;
        AddScore(c.add);
        EXPECT_EQ(gPlayerStats.lives, c.lives);
        // The sum is taken in 64 bits so that the expected value cannot overflow before it is held
        // at the top.
        EXPECT_EQ(gPlayerStats.score, (int32_t)std::min<int64_t>((int64_t)c.from + c.add, INT32_MAX));
    }
}

TEST_F(GemTest, ShownFromAboveTheGemsFallBounceAndSettle) {
    // A floor: the course's banks and its pad under the group.
    Row(2, kGemPlain, 0, 7);
    GemGroup* g = Group();
    // The gems lie at x 0 and 100, so each is 50 from the centre, and 30 is added to that largest
    // distance.
    EXPECT_EQ(g->radius, 30.0f + 50.0f);
    EXPECT_EQ(GemAt(0)->state, kGemAbsent);
    EXPECT_EQ(GemAt(0)->sprite.next, nullptr) << "hidden gems are not listed";
    ShowGemGroup(7, 200.0f);
    Gem* gem = GemAt(0);
    ASSERT_EQ(gem->state, kGemPresent);
    EXPECT_NE(gem->sprite.next, nullptr);
    EXPECT_EQ(gem->sprite.position[1], 200.0f);
    // Measured from a floor 200 below, the gem falls at up to 15 a tick and comes back up.
    for (int i = 0; i < 2; i++) {
        // Row writes its gems as floating, so the flag is cleared to let them fall. A drop of 200
        // from height 200 puts the floor at 0.
        GemAt(i)->floating = 0;
        GemAt(i)->floorDrop = 200.0f;
    }
    gGravity = 1.2f;
    float lowest = 1e9f, fastest = 0.0f;
    int bounces = 0, ticks = 0;
    float lastSpeed = 0.0f;
    // The limit of 400 ticks turns a gem that never settles into a failed assertion instead of an
    // endless loop.
    while (gem->state != kGemSettled && ticks < 400) {
        UpdateGemGroups();
        ticks++;
        lowest = std::min(lowest, gem->sprite.position[1]);
        // Falling speed is negative, so the fastest fall is the minimum.
        fastest = std::min(fastest, gem->speed);
        // A bounce is counted on the tick when the speed turns from falling or still to rising.
        if (gem->speed > 0.0f && lastSpeed <= 0.0f) bounces++;
        lastSpeed = gem->speed;
    }
    ASSERT_EQ(gem->state, kGemSettled) << "after " << ticks << " ticks";
    EXPECT_EQ(fastest, -15.0f);
    EXPECT_GE(bounces, 2);
    EXPECT_LT(std::fabs(gem->speed), 0.5f);
    EXPECT_NEAR(gem->floorDrop, 10.0f, 15.0f);
    // At 15 a tick, a gem can pass the floor by no more than one step before it is turned back.
    EXPECT_GE(lowest, 0.0f - 15.0f) << "never far through the floor";
    EXPECT_FLOAT_EQ(g->centre.y, GemAt(1)->sprite.position[1]) << "the group's centre follows its first mover";
    // Showing it again at height 0 changes nothing: it is no longer frozen.
    const float y = gem->sprite.position[1];
    ShowGemGroup(7, 0.0f);
    EXPECT_EQ(gem->sprite.position[1], y);
    gGravity = 1.2f;
}

TEST_F(GemTest, RecordsRefusedAndEmptyGroupsDropped) {
    LevelWriter w("GEMS");
    w.Tag(kTagGem);  // before any group
    w.Vec3(0, 0, 0);
    w.I16(0);
    w.I16(0);
    w.Tag(kTagGemGroup);  // a group without members goes in the pass after the records
    w.I16(1);
    w.I16(1);
    // This group receives one refused gem and one good one, which shows that a refusal does not
    // stop later gems from joining.
    w.Tag(kTagGemGroup);
    w.I16(2);
    w.I16(1);
    w.Tag(kTagGem);  // a kind past the table
    w.Vec3(0, 0, 0);
    w.I16(9);
    w.I16(0);
    w.Tag(kTagGem);
    w.Vec3(0, 0, 0);
    w.I16(0);
    w.I16(0);
    w.End();
    Parse(w.bytes);
    EXPECT_TRUE(log.Contains("Cannot have a GEM without a GEM_GROUP"));
    EXPECT_TRUE(log.Contains("Gem of kind 9 refused"));
    ASSERT_EQ(gGemGroupList.count, 1);
    EXPECT_EQ(Group()->id, 2);
    EXPECT_EQ(Group()->count, 1);
    EXPECT_EQ(Group()->radius, 31.0f) << "one member: the largest distance starts at 1";
    // Neither the gem without a group nor the one of unknown kind is counted; otherwise the last
    // gem could never be reached.
    EXPECT_EQ(gGemTotal, 1u);
}

}  // namespace
