// The hand's transition table, the entry conditions that matter, the search order, the frozen
// hand and the state hold.
#include <set>

#include "core/maths.h"
#include "player/hand_fixture.h"
#include "player/handlocal.h"
#include "level/levelfile.h"
#include <cmath>

namespace {

// The table as the game's design lists it: every allowed move, row by row.
const std::vector<std::pair<int, std::vector<int>>> kExpectedRows = {
    {0, {1, 2, 3, 7, 8, 20, 22, 24, 25, 29, 31, 32, 34, 42}},
    {1, {0, 2, 3, 7, 8, 20, 22, 24, 25, 29, 31, 32, 42}},
    {2, {3, 17, 18, 20, 24, 25, 31, 32, 42}},
    {3, {5, 9, 11, 14, 30}},
    {4, {17, 20}},
    {5, {6}},
    {6, {1, 3}},
    {7, {0, 1, 2, 3, 8, 13, 22, 24, 31, 42}},
    {8, {10, 21}},
    {9, {17}},
    {10, {0, 1}},
    {11, {4}},
    {12, {3}},
    {13, {0, 1, 7, 20}},
    {14, {9, 11, 15, 16}},
    {15, {3}},
    {16, {17}},
    {17, {0, 1, 2, 20, 25}},
    {18, {2, 19}},
    {19, {0, 1, 20}},
    {20, {2}},
    {21, {8, 10}},
    {22, {0, 1}}, {23, {0, 1}}, {26, {0, 1}}, {30, {0, 1}}, {32, {0, 1}}, {41, {0, 1}},
    {24, {23, 27}},
    {25, {26, 27}},
    {27, {0, 1, 17}}, {28, {0, 1, 17}},
    {29, {0, 1, 2, 3, 8, 20, 22}},
    {34, {3}},
    {35, {0, 1, 25}},
    {37, {38, 39, 44}},
    {38, {37}},
    {39, {37, 38}},
    {42, {1, 3, 32, 34}},
};

// Compares the whole table in both directions: a listed move must give 1 and an unlisted one 0. A
// state without a row in the list, such as 31, leaves the set empty, so nothing may follow from
// it.
TEST(HandTable, EveryRowAllowsExactlyItsListedStates) {
    int ones = 0;
    for (int from = 0; from < kHandStates; from++) {
        std::set<int> want;
        for (const auto& row : kExpectedRows)
            if (row.first == from) want.insert(row.second.begin(), row.second.end());
        for (int to = 0; to < kHandStates; to++) {
            EXPECT_EQ(HandStateAllowed((int16_t)from, (int16_t)to), want.count(to) ? 1 : 0) << from << " -> " << to;
            ones += HandStateAllowed((int16_t)from, (int16_t)to);
        }
    }
    // The rows add up to 129, beginning with 14 for state 0 and 13 for state 1. A move added to
    // the table needs both its row and this sum changed.
    EXPECT_EQ(ones, 129);
    // Entered only by a request or a state's own behaviour.
    for (int to : {12, 28, 33, 35, 36, 40, 41, 43})
        for (int from = 0; from < kHandStates; from++) EXPECT_EQ(HandStateAllowed((int16_t)from, (int16_t)to), 0) << from << " -> " << to;
    // An index outside the table, as the source or as the target, is answered with 0.
    EXPECT_EQ(HandStateAllowed(-1, 0), 0);
    EXPECT_EQ(HandStateAllowed(0, 45), 0);
}

struct HandConditions : HandWorld {};

struct ConditionCase {
    const char* name;
    int16_t current;
    int16_t next;
    uint16_t buttons;  // held this tick
    // A raw 10 counts as exactly 5 once the dead zone is off, which is neither idle nor walk; a
    // raw 11 is enough to walk.
    int8_t stickY;     // raw deflection; 5 is dead zone
    int zHeldTicks;    // Z held for this many ticks before, then the buttons of this tick
    bool onGround;
    float displacement;
    int expect;
};

TEST_F(HandConditions, TheEntryConditionsThatMatter) {
    const ConditionCase cases[] = {
        {"idle once the stick rests and the hand stops", HS_WALK, HS_IDLE, 0, 0, 0, true, 0.0f, 1},
        {"no idle while still sliding", HS_WALK, HS_IDLE, 0, 0, 0, true, 0.5f, 0},
        {"no idle in the air", HS_WALK, HS_IDLE, 0, 0, 0, false, 0.0f, 0},
        {"no idle with the stick at exactly 5", HS_WALK, HS_IDLE, 0, 10, 0, true, 0.0f, 0},
        {"no walk with the stick at exactly 5", HS_IDLE, HS_WALK, 0, 10, 0, true, 0.0f, 0},
        {"a walk just above 5", HS_IDLE, HS_WALK, 0, 11, 0, true, 0.0f, 1},
        {"a jump with A on the ground", HS_IDLE, HS_JUMP, kPadA, 0, 0, true, 0.0f, 1},
        {"no jump from the air", HS_IDLE, HS_JUMP, kPadA, 0, 0, false, 0.0f, 0},
        {"no duck with Z held three ticks", HS_IDLE, HS_DUCK, kPadZ, 0, 3, true, 0.0f, 0},
        {"a duck on Z's fourth held tick", HS_IDLE, HS_DUCK, kPadZ, 0, 4, true, 0.0f, 1},
        {"no duck after it", HS_IDLE, HS_DUCK, kPadZ, 0, 5, true, 0.0f, 0},
        {"a cartwheel when Z is let go after three", HS_IDLE, HS_CARTWHEEL, 0, 0, 3, true, 0.0f, 1},
        {"no cartwheel while Z is held", HS_IDLE, HS_CARTWHEEL, kPadZ, 0, 3, true, 0.0f, 0},
        {"a slam dive on a Z press in the air", HS_JUMP, HS_SLAM_DIVE, kPadZ, 0, 0, false, 0.0f, 1},
        {"a landing after more than one tick", HS_JUMP, HS_LAND, 0, 0, 0, true, 0.0f, 1},
        {"thinking of the ball with B and the ball far away", HS_IDLE, HS_BALL_LOST, kPadB, 0, 0, true, 0.0f, 1},
        {"no stand-up while Z is held", HS_DUCK, HS_STAND_UP, kPadZ, 0, 6, true, 0.0f, 0},
        {"a stand-up once Z is let go", HS_DUCK, HS_STAND_UP, 0, 0, 6, true, 0.0f, 1},
    };
    for (const ConditionCase& c : cases) {
        // Each case starts afresh, because the pad's held count and the state's ticks would carry
        // over into the next one. gtest runs its own SetUp and TearDown around the loop, so both
        // must bear being repeated.
        SetUp();
        State(c.current);
        // Two ticks satisfy the landing, which needs more than one tick in the jump.
        gPlayerBlock.ticksInState = 2;
        // The first reading is the press and the later ones count as held. Four readings here plus
        // kPadZ in the next call make the press and four held ticks, the one count at which the
        // duck is accepted; three or five are refused.
        for (int i = 0; i < c.zHeldTicks; i++) PadTick(kPadZ);
        PadTick(c.buttons, 0, c.stickY);
        if (!c.onGround) InAir();
        // Moves the previous position back along x, so the hand seems to have slid this far in the
        // last tick.
        gHand.prevPosition.x = gHand.position.x - c.displacement;
        EXPECT_EQ(HandStateCondition(c.next), c.expect) << c.name;
        TearDown();
    }
}

TEST_F(HandConditions, ASkidNeedsTheRunBehindItOrAFastTurn) {
    State(HS_WALK);
    PadTick(0);
    gPlayerBlock.lastGait = 2;
    gPlayerBlock.ticksInState = 10;
    EXPECT_EQ(HandStateCondition(HS_SKID), 0);
    // The run must have lasted more than ten ticks: 10 is refused and 11 passes with the same gait
    // and a resting stick. The sticky flag then rules the skid out, though the rest still holds.
    gPlayerBlock.ticksInState = 11;
    EXPECT_EQ(HandStateCondition(HS_SKID), 1);
    gHand.flags |= kActSticky;
    EXPECT_EQ(HandStateCondition(HS_SKID), 0);
}

TEST_F(HandConditions, AThrowWaitsForANewPressAfterALooseSlap) {
    // The pad reading is the same for both checks and no button is pressed; the previous state
    // alone decides. After a loose slap the throw is refused, after holding the ball it goes
    // ahead.
    State(HS_THROW_WINDUP, HS_SLAP_LOOSE);
    PadTick(0);
    EXPECT_EQ(HandStateCondition(HS_THROW), 0);
    State(HS_THROW_WINDUP, HS_HOLD_BALL);
    EXPECT_EQ(HandStateCondition(HS_THROW), 1);
}

TEST_F(HandConditions, TheLowestNumberedAllowedStateWins) {
    // Standing still with A held: the idle (0) is tried before the jump (2).
    State(HS_WALK);
    PadTick(kPadA);
    SearchHandStates();
    EXPECT_EQ(gHand.stats->handState, HS_IDLE);
    EXPECT_EQ(gHand.stats->prevHandState, HS_WALK);
    // From the idle the jump is the first that holds.
    PadTick(kPadA);
    // A is still held from the reading before, so the jump needs no new press. The walk (1) is
    // tried first and fails on the resting stick. The upward speed of 7 shows that the entry
    // effects ran within the same search.
    SearchHandStates();
    EXPECT_EQ(gHand.stats->handState, HS_JUMP);
    EXPECT_FLOAT_EQ(gHand.velocity.y, 7.0f);
}

TEST_F(HandConditions, AFrozenHandEntersNothingYetItsConditionsStillSound) {
    State(HS_HOLD_BALL);
    gHandTransitionsFrozen = 10000;
    gHandLastSample = -1;
    PadTick(kPadZ);
    // The condition for letting the ball go plays its sample while it is being checked, before the
    // freeze stops the change. Conditions thus have side effects, and calling one more often or in
    // another order can be heard.
    SearchHandStates();
    EXPECT_EQ(gHand.stats->handState, HS_HOLD_BALL);
    EXPECT_EQ(gHandLastSample, 168);
    gHandTransitionsFrozen = 0;
    // A reading without Z has to come between, so that the next one counts as a new press.
    PadTick(0);
    PadTick(kPadZ);
    SearchHandStates();
    EXPECT_EQ(gHand.stats->handState, HS_RELEASE_BALL);
}

TEST_F(HandConditions, AZPressLongerThanTheCartwheelDucksInstead) {
    // Z held: the duck comes on its fourth held tick through the real search.
    State(HS_IDLE);
    // Holds the loop index, which is 0 on the press itself. The fourth held tick is therefore
    // index 4, the fifth reading.
    int ducked = -1;
    for (int t = 0; t < 8 && ducked < 0; t++) {
        PadTick(kPadZ);
        SearchHandStates();
        if (gHand.stats->handState == HS_DUCK) ducked = t;
    }
    EXPECT_EQ(ducked, 4);
    // A hold in this range is 1000 plus an animation number, here animation 36, which the hand
    // must play out.
    EXPECT_EQ(gHandStateHold, 1036);
}

struct HandHold : HandWorld {};

// A small hold loses one each tick. One from 1000 up lasts while its animation plays, so 1036
// stays with animation 36 and drops to 0 when 37 plays or 36 runs out. 2000 waits for the ground,
// and the values just above it count down to 2000 first, even on the ground: 2003 becomes 2002
// there.
TEST_F(HandHold, EachKindOfHoldEndsItsOwnWay) {
    struct Case {
        int16_t hold;
        int anim;        // playing this tick, -1 none
        bool ended;      // an animation ran out this tick
        bool onGround;
        int16_t after;
    } cases[] = {
        {5, -1, false, false, 4},      {1, -1, false, false, 0},   {1036, 36, false, false, 1036},
        {1036, 37, false, false, 0},   {1036, 36, true, false, 0}, {2000, -1, false, false, 2000},
        {2000, -1, false, true, 0},    {2003, -1, false, true, 2002}, {2001, -1, false, false, 2000},
    };
    for (const Case& c : cases) {
        gHandStateHold = c.hold;
        handAnim.current = (int16_t)c.anim;
        handAnim.finished = c.ended ? 1u : 0u;
        handCol.onGround = c.onGround ? 1 : 0;
        CountDownHandHold();
        EXPECT_EQ(gHandStateHold, c.after) << c.hold << " anim " << c.anim;
    }
}

TEST_F(HandHold, TheGridLevelSnapsTheTargetYawToEightDirections) {
    gLevel = kLevelAtlantisBonus;
    const struct {
        float in, out;
    } cases[] = {{0.39f, 0.0f}, {0.40f, 0.785f}, {1.2f, 1.57f}, {3.14f, 3.14f}};
    for (const auto& c : cases) {
        SetUp();
        // SetUp puts the level back to 9, so it has to be set after it in each pass.
        gLevel = kLevelAtlantisBonus;
        State(HS_IDLE);
        gHand.targetAngles.y = c.in;
        gHandStateHold = 5;
        UpdateHand();
        EXPECT_NEAR(gHand.targetAngles.y, c.out, 1e-4f) << c.in;
        TearDown();
    }
}

TEST_F(HandHold, TheRowOfTheBubbleLetsTheHandWalkAwayOrTakeTheBallBack) {
    State(HS_BALL_LOST);
    // The stick is well past the dead zone, which rules out the idle and lets the walk hold.
    PadTick(0, 0, 60);
    SearchHandStates();
    EXPECT_EQ(gHand.stats->handState, HS_WALK);
}

}  // namespace

namespace {

struct HandSpecial : HandWorld {};

TEST_F(HandSpecial, ATongueWithoutAProjectileEndsAtOnce) {
    State(HS_FROG);
    // Entering the state this way leaves gHandTongue null. The next update must notice that and
    // return to the frog, or the hand would wait for a tongue that is not there.
    SetHandState(HS_FROG_Z);
    ASSERT_EQ(gHand.stats->handState, HS_FROG_Z);
    ASSERT_EQ(gHandTongue, nullptr);
    UpdateHandState();
    EXPECT_EQ(gHand.stats->handState, HS_FROG);
}

TEST_F(HandSpecial, ABubbleWithNothingToPointAtPointsAlongItsOffset) {
    // The fixture does not reset the ball's mode, so the test keeps the old value and puts it back
    // at the end.
    const int16_t mode = gBallMode;
    gBallMode = 2;  // the ball is in another level and no exit leads to it
    // With no camera yaw the offset stays (-12, 0, 0), whose direction is minus half of pi before
    // wrapping.
    gCameraYaw = 0.0f;
    State(HS_IDLE);
    SetHandState(HS_BALL_LOST);
    handAnim.current = 49;
    handAnim.frame = 490.0f;
    handAnim.speed = 0.6667f;
    // Starts well away from the expected angle, so a hand that does not turn fails the check.
    gHand.angles.y = gHand.targetAngles.y = 1.0f;
    PadTick(kPadB);
    UpdateHandState();
    // The offset beside the hand, (-12, 0, 0) turned by the camera's yaw.
    EXPECT_NEAR(gHand.angles.y, WrapAngle(std::atan2(-12.0f, 0.0f)), 1e-5f);
    gBallMode = mode;
}

TEST_F(HandSpecial, TheBallDroppingAwayFromUnderTheHandLeavesItInTheAir) {
    State(HS_ON_BALL, HS_JUMP);
    gPlayerBlock.ticksInState = 2;
    InAir();
    // The ball is 43 below the hand, which has no contact left. Leaving the ball must also clear
    // its holder, or it would still count as held by a hand that is off it.
    gBall.position = {0.0f, -30.0f, 0.0f};
    gBall.holder = &gHand;
    PadTick(0);
    UpdateHandState();
    EXPECT_EQ(gHand.stats->handState, HS_JUMP);
    EXPECT_EQ(gHand.stats->prevHandState, HS_ON_BALL);
    EXPECT_EQ(gBall.holder, nullptr);
}

TEST_F(HandSpecial, TheRotorKeepsItsClimbAndFallWithinBounds) {
    State(HS_ROTOR);
    gPlayerBlock.rotorLift = 0.5f;
    const struct {
        float vy, after;
    } cases[] = {{30.0f, 6.0f * 1.2f}, {-30.0f, -5.0f * 1.2f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        gHand.velocity.y = c.vy;
        PadTick(kPadB);
        UpdateRotor();
        // A speed within the bounds loses 2 %, so 1.0 becomes 0.98. Beyond them it ends on the
        // bound itself, 7.2 going up or -6.0 going down, with no loss taken off that.
        EXPECT_NEAR(gHand.velocity.y, c.after * (c.vy == 1.0f ? 0.98f : 1.0f), 1e-4f) << c.vy;
    }
}

}  // namespace

namespace {

struct HandCast : HandWorld {};

// Spell 15 stands for none. Asking for the cast can then end in another state: while locked it
// stays a cast without hold or animation, with gems missing it becomes the thinking bubble with
// its hint, and with every gem the cheer, held by animation 13. A real spell is cast even while
// the moves are locked.
TEST_F(HandCast, ACastWithNothingToCastOnlyChangesTheState) {
    const struct {
        const char* name;
        int32_t spell;
        int16_t unlocked;
        int32_t gems, total;
        int16_t state;
        int16_t hold;
        uint32_t hint;
    } cases[] = {
        {"no spell, locked", 15, 0, 0, 5, HS_CAST_SPELL, 0, 0},
        {"no spell, gems left: think of them", 15, 1, 2, 5, HS_BALL_LOST, 0, 1},
        {"no spell, every gem: the cheer", 15, 1, 5, 5, HS_POSE, 1013, 0},
        {"a held spell", 1, 0, 0, 5, HS_CAST_SPELL, 1047, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        gHandMovesUnlocked = c.unlocked;
        gPlayerStats.gems = c.gems;
        gGemTotal = (uint32_t)c.total;
        gPlayerStats.castSpell = c.spell;
        handAnim.current = -1;
        SetHandState(HS_CAST_SPELL);
        EXPECT_EQ(gHand.stats->handState, c.state) << c.name;
        EXPECT_EQ(gHandStateHold, c.hold) << c.name;
        EXPECT_EQ(gPlayerBlock.hintMode, c.hint) << c.name;
        if (c.spell == 15 && !c.unlocked) { EXPECT_EQ(handAnim.current, -1) << c.name; }
        TearDown();
    }
    // Neither SetUp nor TearDown touches these two, so they would leak into later tests.
    gHandMovesUnlocked = 0;
    gGemTotal = 0;
}

}  // namespace

namespace {

struct HandLedge : HandWorld {};

// The triangle lies flat with its right angle at the origin. From the hand at (5, 0, 5) to the
// probe at z -5 the line crosses the edge along x at (5, 0, 0), which becomes the grip point. The
// hand ends up at yaw pi, facing -z toward that edge. A probe at z 2 is still inside, so no edge
// lies between.
TEST_F(HandLedge, TheLedgeEdgeIsTheOneBetweenTheHandAndTheProbe) {
    CollisionTriangle t{};
    t.vertices[0] = {0.0f, 0.0f, 0.0f};
    t.vertices[1] = {10.0f, 0.0f, 0.0f};
    t.vertices[2] = {0.0f, 0.0f, 10.0f};
    const struct {
        const char* name;
        float probeZ;
        bool ignoreFirst;
        int32_t found;
    } cases[] = {
        {"the probe over the edge", -5.0f, false, 1},
        {"the probe on the triangle", 2.0f, false, 0},
        {"the edge between them ignored", -5.0f, true, 0},
    };
    for (const auto& c : cases) {
        // The mark sits in the edge's length and takes that edge out of the search, even though
        // the line crosses it.
        t.edgeLen[0] = c.ignoreFirst ? kIgnoredEdge : 10.0f;
        t.edgeLen[1] = t.edgeLen[2] = 10.0f;
        gHand.position = {5.0f, 0.0f, 5.0f};
        gHand.angles.y = gHand.targetAngles.y = 0.0f;
        Actor probe{};
        probe.position = {5.0f, 0.0f, c.probeZ};
        gLedgeEdge = -1;
        EXPECT_EQ(FindLedgeEdge(&probe, &t), c.found) << c.name;
        // The edge, angle and grip point are checked just for a found edge.
        if (!c.found) continue;
        EXPECT_EQ(gLedgeEdge, 0) << c.name;
        EXPECT_NEAR(gHand.angles.y, 3.14159265f, 1e-5f) << c.name;
        EXPECT_NEAR(gGripPoint.x, 5.0f, 1e-4f) << c.name;
        EXPECT_NEAR(gGripPoint.z, 0.0f, 1e-4f) << c.name;
    }
}

}  // namespace

namespace {

struct HandThrows : HandWorld {};

// The ball leaves the hand by its mass: a throw lobs it (up twice as fast as ahead), a slap sends
// it low and fast (ahead more than twice as fast as up); both are held to the ball's speed limit in
// all three axes, keeping their direction. A ball without a mass counts as 5; the hand weighs 10.
TEST_F(HandThrows, ThrowAndSlapSpeedsFollowTheBallsMass) {
    constexpr float kHeld = -1.0f;  // held to the limit of 14
    const struct {
        float mass;
        float throwAhead, throwUp;
        float slapAhead, slapUp;
    } cases[] = {
        {20.0f, 2.625f, 5.25f, 7.0f, 2.625f},
        {10.0f, 5.25f, 10.5f, kHeld, 0.0f},
        {5.0f, kHeld, 0.0f, kHeld, 0.0f},
        {0.0f, kHeld, 0.0f, kHeld, 0.0f},
        {2.0f, kHeld, 0.0f, kHeld, 0.0f},
    };
    for (const auto& c : cases) {
        for (const bool slap : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mass " << c.mass << (slap ? " slap" : " throw"));
            // Closes the previous pass, or gtest's own SetUp in the first one; gtest's TearDown
            // closes the last.
            TearDown();
            SetUp();
            handBeh.mass = 10.0f;
            // A copy, so that the shared motion table keeps its values for other tests.
            ActBeh ballBeh = gActBehTable[0];
            ballBeh.mass = c.mass;
            ballBeh.speedCap = 14.0f;
            gBall.beh = &ballBeh;
            gBall.holder = &gHand;
            gHand.angles.y = 0.0f;  // facing +z
            State(slap ? HS_SLAP : HS_THROW);
            // With one tick of delay left, the single update below lets the ball go.
            gPlayerBlock.actionDelay = 1;
            UpdateHandState();
            EXPECT_NEAR(gBall.velocity.x, 0.0f, 1e-4f);
            const float ahead = gBall.velocity.z, up = gBall.velocity.y;
            const float wantAhead = slap ? c.slapAhead : c.throwAhead, wantUp = slap ? c.slapUp : c.throwUp;
            if (wantAhead == kHeld) {
                EXPECT_NEAR(sqrtf(ahead * ahead + up * up), 14.0f, 1e-3f);
            } else {
                EXPECT_NEAR(ahead, wantAhead, 1e-3f);
                EXPECT_NEAR(up, wantUp, 1e-3f);
            }
            // Checked in the held cases too, where it shows that the cut kept the direction: 14 to
            // 5.25 is about 2.67 to 1.
            if (slap) {
                EXPECT_GT(ahead, 2.0f * up) << "a slap goes low";
            } else {
                EXPECT_GT(up, ahead) << "a throw goes high";
            }
            // ballBeh ends with this pass, so the pointer must not outlive it into the next
            // TearDown.
            gBall.beh = nullptr;
        }
    }
}

}  // namespace
