// Puzzles read from level records and run tick by tick: delays, limits, the need rules, platform
// conditions over absent tags, variable arithmetic, path actions and the warnings of records out
// of place.
#include <climits>
#include <set>

#include "level/buzzers.h"
#include "level/puzzles.h"
#include "world/ambient.h"
#include "core/components.h"
#include "levels/level_fixture.h"
#include "core/view.h"
#include "player/camera.h"
#include "player/playerblock.h"
#include "render/lights.h"
#include "world/actors.h"
#include "world/platforms.h"

namespace {

// Condition kinds as ConditionTrue sees them; in a level record they have kConditionCodeBase
// added. Conditions and actions are numbered apart: 18 is an equal variable as a condition, but a
// camera fly-to as an action.
constexpr int16_t kAlways = 25;
constexpr int16_t kVarEqual = 18;
constexpr int16_t kPlatformGone = 33;
constexpr int16_t kSetVar = 11, kAddVar = 12, kSubVar = 13, kPathSpeed = 0, kPathTarget = 3, kPathDirection = 37;

// Builds a level file in memory and parses it: the helpers append records to w, and Run closes and
// parses them. Conditions and actions belong to the last puzzle tag written before them, so the
// order of the calls matters. Some tests then step UpdatePuzzles, while others hand a single
// condition or action to ConditionTrue or DoAction. The helpers hide the types of the same names,
// which is why the tests write ::Platform, ::Condition and ::Action.
struct PuzzleTest : LevelTest {
    LevelWriter w{"PUZZLES"};

    void Condition(int16_t kind, int16_t index = 0, int16_t value = 0) {
        w.Tag(kTagCondition);
        w.I16((int16_t)(kind + kConditionCodeBase));
        if (kind == kAlways) {
            // This kind carries a block of 28 bytes in place of an index and a value, and the
            // writer has to match what the parser takes for it.
            w.Zeros(28);
            return;
        }
        w.I16(index);
        w.I16(value);
    }
    // What target means depends on the kind: a variable's index for the arithmetic, a platform's
    // tag for the path actions.
    void Action(int16_t kind, float value, int16_t target, int16_t delay, uint32_t flags = 0) {
        w.Tag(kTagAction);
        w.I16((int16_t)(kind + kActionCodeBase));
        w.F32(value);
        w.I16(target);
        w.I16(delay);
        w.U32(flags);
    }
    // Writes a platform without a model and, if asked, a path along x with its points 10 apart:
    // four points stand at 0, 10, 20 and 30.
    void Platform(int16_t tag, int points = 0) {
        w.Tag(kTagPlatformNoModel);
        w.Tag(kTagPlatformTag);
        w.I16(tag);
        for (int i = 0; i < points; i++) {
            w.Tag(kTagPathPoint);
            // The point's wait in ticks, which the arrival condition later compares with the
            // path's own wait.
            w.I16(1);
            w.Vec3((float)(10 * i), 0, 0);
        }
    }
    // Closes and parses the records but runs no tick. The writer is finished afterwards, so a test
    // that parses again needs a new one.
    void Run() {
        w.End();
        Parse(w.bytes);
    }
    // Doesn't check for an empty list, so a puzzle must have been parsed before.
    Puzzle* First() { return gPuzzleList.head.next; }
};

TEST_F(PuzzleTest, ActionsRunOnTheirDelaysOnceAndInFileOrder) {
    w.Tag(kTagPuzzle);
    w.Tag(kTagNumTimes);
    w.I16(1);
    Condition(kAlways);
    const int16_t delays[] = {0, 10, 20};
    // Each delay gets its own variable, and adding rather than setting makes a second run show as
    // 2.
    for (int i = 0; i < 3; i++) Action(kAddVar, 1.0f, (int16_t)i, delays[i]);
    Action(kSetVar, 1.0f, 9, 0);
    Action(kSetVar, 2.0f, 9, 0);
    Run();
    ASSERT_EQ(gPuzzleList.count, 1);
    int ranAt[3] = {-1, -1, -1};
    // Ticks count from 0, so a delay of 20 runs at tick 20; the rest of the 80 would show a run
    // too many.
    for (int tick = 0; tick < 80; tick++) {
        UpdatePuzzles();
        for (int i = 0; i < 3; i++)
            if (ranAt[i] < 0 && gPuzzleVars[i] == 1) ranAt[i] = tick;
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(ranAt[i], delays[i]) << "delay " << delays[i];
        EXPECT_EQ(gPuzzleVars[i], 1) << "delay " << delays[i] << " runs once";
    }
    EXPECT_EQ(gPuzzleVars[9], 2) << "the later action of the file runs last";
    EXPECT_EQ(First()->times, 0);
    EXPECT_EQ(First()->pending, 0);
}

// The puzzle fires on every tick, but an action still counting down keeps its countdown. Armed at
// tick 0, the delay of 30 runs at 30, is armed again at 31 and runs at 61, then at 92. If each
// firing armed it afresh, it would never run.
TEST_F(PuzzleTest, AnUnlimitedPuzzleReArmsOnlyIdleActionsAndNeverRunsOut) {
    w.Tag(kTagPuzzle);
    Condition(kAlways);
    Action(kAddVar, 1.0f, 0, 30);
    Action(kAddVar, 1.0f, 1, 0);
    Run();
    std::vector<int> runs;
    for (int tick = 0; tick < 100; tick++) {
        int before = gPuzzleVars[0];
        UpdatePuzzles();
        if (gPuzzleVars[0] != before) runs.push_back(tick);
    }
    EXPECT_EQ(runs, (std::vector<int>{30, 61, 92}));
    // Far past the 65535 firings a 16-bit count would allow.
    for (int tick = 100; tick < 70000; tick++) UpdatePuzzles();
    // A puzzle without a NUMTIMES record holds -1, and firing must not count it down.
    EXPECT_EQ(First()->times, -1);
    // The action without a delay ran on every one of the 70000 ticks, so the puzzle did fire each
    // time.
    EXPECT_EQ(gPuzzleVars[1], 70000);
}

// OR needs one condition that holds, ANY its count, AND all of them. Without conditions AND
// therefore fires and OR doesn't.
TEST_F(PuzzleTest, TheNeedRulesCountTheConditionsThatHold) {
    struct Case {
        const char* rule;
        int16_t tag, need;  // the rule's record, and ANY's count
        int conditions;     // variables 0.. must equal 1
        int set;            // how many of them are
        bool fires;
    };
    const Case cases[] = {
        {"OR, one of three", kTagOr, 0, 3, 1, true},  {"OR, none of three", kTagOr, 0, 3, 0, false},
        {"ANY 2, two of three", kTagAny, 2, 3, 2, true}, {"ANY 2, one of three", kTagAny, 2, 3, 1, false},
        {"AND, all three", kTagAnd, 0, 3, 3, true},     {"AND, two of three", kTagAnd, 0, 3, 2, false},
        {"AND, no conditions", kTagAnd, 0, 0, 0, true},  {"OR, no conditions", kTagOr, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Fresh();
        // Run closed the writer of the case before, so each case starts a new file.
        w = LevelWriter("PUZZLES");
        w.Tag(kTagPuzzle);
        w.Tag(c.tag);
        // Only ANY has a count in its record; writing one after AND or OR would put the next tag
        // out of place.
        if (c.tag == kTagAny) w.I16(c.need);
        for (int i = 0; i < c.conditions; i++) Condition(kVarEqual, (int16_t)i, 1);
        Action(kSetVar, 1.0f, 50, 0);
        Run();
        // Set between the parse and the first tick. For ANY 2 with two set, variables 0 and 1 hold
        // and 2 doesn't, which is just enough to write variable 50.
        for (int i = 0; i < c.set; i++) gPuzzleVars[i] = 1;
        UpdatePuzzles();
        EXPECT_EQ(gPuzzleVars[50] == 1, c.fires) << c.rule;
    }
}

// Platform conditions ask whether every platform with the tag meets them, so a tag that no
// platform has counts as met. That is also how the gone condition comes true once the last one is
// freed.
TEST_F(PuzzleTest, PlatformConditionsHoldForAbsentTagsUntilEveryPlatformIsGone) {
    Platform(5);
    Platform(5);
    w.Tag(kTagPuzzle);
    Condition(kPlatformGone, 5);  // every platform with tag 5 exploded or freed
    Action(kSetVar, 1.0f, 0, 0);
    w.Tag(kTagPuzzle);
    Condition(0, 7, 3);  // a path at its point, of a tag no platform has
    Action(kSetVar, 1.0f, 1, 0);
    Run();
    ASSERT_EQ(gPlatformList.count, 2);
    UpdatePuzzles();
    EXPECT_EQ(gPuzzleVars[1], 1) << "no platform has tag 7";
    EXPECT_EQ(gPuzzleVars[0], 0) << "two platforms with tag 5 stand";
    FreePlatform(FindPlatform(5), false);
    UpdatePuzzles();
    EXPECT_EQ(gPuzzleVars[0], 0) << "one still stands";
    // The first is out of the list already, so the same lookup now gives the second platform.
    FreePlatform(FindPlatform(5), false);
    UpdatePuzzles();
    EXPECT_EQ(gPuzzleVars[0], 1);
}

TEST_F(PuzzleTest, VariableArithmeticTruncatesSaturatesAndChecksItsIndexes) {
    struct Case {
        const char* what;
        int16_t kind;
        uint32_t flags;
        int16_t target;
        float value;
        int32_t before;  // of the target, variable 3
        int32_t expect;
    };
    // The sum is made first and truncated after: -3 + 2.5 is -0.5 and gives 0, where cutting 2.5
    // to 2 beforehand would give -1. Flag 0x80 makes the value the index of a variable, here 5,
    // which holds 42, so 10 becomes 52 or -32. Results past either end of the range stop there,
    // and an index outside 0 to 99 changes nothing.
    const Case cases[] = {
        {"set truncates", kSetVar, 0, 3, 7.9f, 1, 7},
        {"set from a variable", kSetVar, 0x80, 3, 5.0f, 1, 42},
        {"add 2.5 to 3", kAddVar, 0, 3, 2.5f, 3, 5},
        {"add 2.5 to -3", kAddVar, 0, 3, 2.5f, -3, 0},
        {"take 2.5 from 3", kSubVar, 0, 3, 2.5f, 3, 0},
        {"add a variable", kAddVar, 0x80, 3, 5.0f, 10, 52},
        {"take a variable", kSubVar, 0x80, 3, 5.0f, 10, -32},
        {"add a variable past the top", kAddVar, 0x80, 3, 5.0f, INT_MAX - 1, INT_MAX},
        {"take a variable past the bottom", kSubVar, 0x80, 3, 5.0f, INT_MIN + 1, INT_MIN},
        {"add a value past the top", kAddVar, 0, 3, 1e10f, 5, INT_MAX},
        {"a source variable outside the 100", kAddVar, 0x80, 3, 150.0f, 10, 10},
        {"a target outside the 100", kSetVar, 0, 100, 9.0f, 10, 10},
    };
    for (const Case& c : cases) {
        InitPuzzles();
        gPuzzleVars[3] = c.before;
        gPuzzleVars[5] = 42;
        ::Action a{};
        a.kind = c.kind;
        a.flags = c.flags;
        a.target = c.target;
        a.value = c.value;
        DoAction(&a);
        EXPECT_EQ(gPuzzleVars[3], c.expect) << c.what;
        // The source variable is only read, and must keep its 42 in every case.
        EXPECT_EQ(gPuzzleVars[5], 42) << c.what;
    }
}

// Applies each action to a fresh path of four points, standing at point 0, going forward at speed
// 2, and compares all the fields it could touch, so that side effects show as well.
TEST_F(PuzzleTest, PathActionsSendStopAndTurnThePath) {
    struct Case {
        const char* what;
        int16_t kind;
        float value;
        uint32_t flags;
        int16_t waitBefore;
        int current, wait;
        float speed;
        int direction;
        int16_t stopFlags;
    };
    // A target sets current to the point before the one asked for, wrapping round the path: target
    // 0 gives 3, target 2 gives 1, and -1, which is point 3, gives 2. The wait of 1 lets the path
    // leave soon. For speeds, flag 0x4 cuts the wait of 20 down to 1, while 0x2 and 0x1 ask for a
    // stop at the next or the first point.
    const Case cases[] = {
        {"target point 0 of 4", kPathTarget, 0.0f, 0, 0, 3, 1, 2.0f, 1, 0},
        {"target point 2 of 4", kPathTarget, 2.0f, 0, 0, 1, 1, 2.0f, 1, 0},
        {"target point -1 of 4", kPathTarget, -1.0f, 0, 0, 2, 1, 2.0f, 1, 0},
        {"a new speed", kPathSpeed, 5.0f, 0, 20, 0, 20, 5.0f, 1, 0},
        {"a forced speed leaves its wait", kPathSpeed, 5.0f, 0x4, 20, 0, 1, 5.0f, 1, 0},
        {"speed 0 without force changes nothing", kPathSpeed, 0.0f, 0, 20, 0, 20, 2.0f, 1, 0},
        {"speed -1 keeps the speed", kPathSpeed, -1.0f, 0, 20, 0, 20, 2.0f, 1, 0},
        {"stop at the next point", kPathSpeed, 3.0f, 0x2, 0, 0, 0, 3.0f, 1, kStopAtNext},
        {"stop at the first point", kPathSpeed, 3.0f, 0x1, 0, 0, 0, 3.0f, 1, kStopAtFirst},
        {"backwards", kPathDirection, -1.0f, 0, 0, 0, 0, 2.0f, -1, 0},
    };
    for (const Case& c : cases) {
        // Without this the lookup of tag 4 could find the platform of the case before.
        Fresh();
        w = LevelWriter("PUZZLES");
        Platform(4, 4);
        Run();
        ::Platform* p = FindPlatform(4);
        ASSERT_TRUE(p && p->path && p->path->count == 4) << c.what;
        p->pathSpeed = 2.0f;
        p->path->current = 0;
        p->path->direction = 1;
        p->path->wait = c.waitBefore;
        ::Action a{};
        a.kind = c.kind;
        a.value = c.value;
        a.flags = c.flags;
        a.target = 4;
        DoAction(&a);
        EXPECT_EQ(p->path->current, c.current) << c.what;
        EXPECT_EQ(p->path->wait, c.wait) << c.what;
        EXPECT_EQ(p->pathSpeed, c.speed) << c.what;
        EXPECT_EQ(p->path->direction, c.direction) << c.what;
        EXPECT_EQ(p->pathStopFlags, c.stopFlags) << c.what;
    }
}

TEST_F(PuzzleTest, RecordsOutsideAPuzzleAreRefusedWithTheirWarningsAndTheParseGoesOn) {
    w.Tag(kTagAnd);
    w.Tag(kTagOr);
    w.Tag(kTagNumTimes);
    w.I16(3);
    w.Tag(kTagAny);
    w.I16(2);
    Condition(kVarEqual, 0, 1);
    // These records stand before any puzzle. They must be dropped and not saved up for the puzzle
    // that follows, which the counts of 2 and 2 below confirm.
    Action(kSetVar, 1.0f, 0, 0);
    w.Tag(kTagPuzzle);
    w.Tag(kTagNumTimes);
    w.I16(4);
    Condition(kVarEqual, 0, 1);
    Condition(kAlways);
    Action(kSetVar, 1.0f, 0, 0);
    // An index out of range only earns a warning: the action is still kept, and counts as the
    // second one.
    Action(kAddVar, 1.0f, 120, 0);  // a variable outside the 100
    Run();
    const char* const lines[] = {
        "WARNING!! Cannot have an AND without a PUZZLE\n",     "WARNING!! Cannot have an OR without a PUZZLE\n",
        "WARNING!! Cannot have a NUMTIMES without a PUZZLE\n", "WARNING!! Cannot have an ANY without a PUZZLE\n",
        "WARNING!! Cannot have a CONDITION without a PUZZLE\n", "WARNING!! Cannot have an ACTION without a PUZZLE\n",
    };
    const std::string text = log.Text();
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        // Searching on from past the last find makes the loop check the order of the warnings too,
        // not just that they are there.
        at = found + 1;
    }
    EXPECT_TRUE(log.Contains("action 12 names variables 120")) << text;
    ASSERT_EQ(gPuzzleList.count, 1);
    EXPECT_EQ(First()->times, 4);
    EXPECT_EQ(First()->conditionCount, 2);
    EXPECT_EQ(First()->actionCount, 2);
    // Both lists are rings through a head, so next is the first record of the file and prev the
    // last.
    EXPECT_EQ(First()->conditions.next->kind, kVarEqual) << "conditions in file order";
    EXPECT_EQ(First()->actions.prev->kind, kAddVar) << "actions in file order";
}

TEST_F(PuzzleTest, HandAndBallConditionsReadTheFloorAndTouchSlotsOfTheTick) {
    Platform(5);
    Run();
    ::Platform* p = FindPlatform(5);
    ASSERT_TRUE(p);
    ActCol hand{}, ball{};
    // The hand and the ball borrow local slots until the end of the test. Only EXPECT may be used
    // from here on, because a failed ASSERT returns at once and would leave the globals pointing
    // at dead locals.
    ActCol* savedHand = gHand.col;
    ActCol* savedBall = gBall.col;
    gHand.col = &hand;
    gBall.col = &ball;
    struct Case {
        const char* what;
        // Kinds 6 and 8 ask whether the hand or the ball is on the platform now. Kinds 7 and 9 ask
        // for a change since the tick before: value 1 for landing, 0 for leaving and, for the
        // hand, 2 for landing with a slam.
        uint8_t kind;
        int16_t value;
        bool handNow, handBefore, ballNow, ballBefore;
        bool holds;
    };
    const Case cases[] = {
        {"hand on", 6, 1, true, false, false, false, true},
        {"hand not on", 6, 0, true, true, false, false, false},
        {"hand lands", 7, 1, true, false, false, false, true},
        {"hand stays", 7, 1, true, true, false, false, false},
        {"hand leaves", 7, 0, false, true, false, false, true},
        {"hand slams without a slam", 7, 2, true, false, false, false, false},
        {"hand, another value", 7, 5, true, false, false, false, false},
        {"ball on", 8, 1, false, false, true, false, true},
        {"ball lands", 9, 1, false, false, true, false, true},
        {"ball leaves", 9, 0, false, false, false, true, true},
        {"ball stays", 9, 0, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        hand.platformNow = c.handNow ? p : nullptr;
        hand.platformBefore = c.handBefore ? p : nullptr;
        ball.platformNow = c.ballNow ? p : nullptr;
        ball.platformBefore = c.ballBefore ? p : nullptr;
        ::Condition cond{};
        cond.kind = c.kind;
        cond.index = 5;
        cond.value = c.value;
        EXPECT_EQ(ConditionTrue(&cond) == 1, c.holds) << c.what;
        // The touch kinds read the touch slots the same way.
        if (c.kind == 6 || c.kind == 8) {
            ActCol& col = c.kind == 6 ? hand : ball;
            col.touchedNow = col.platformNow;
            // The floor slot is emptied, so a touch kind that read it by mistake would fail the
            // cases that should hold. The touch kinds are the floor kinds plus 6: 12 for the hand,
            // 14 for the ball.
            col.platformNow = nullptr;
            cond.kind = (uint8_t)(c.kind + 6);
            EXPECT_EQ(ConditionTrue(&cond) == 1, c.holds) << c.what << ", by touch";
            // The next case fills only the floor slots, so a touch left here would leak into it.
            col.touchedNow = nullptr;
        }
    }
    // A slam landing counts in its first three ticks only.
    Act_Stats stats{};
    Act_Stats* savedStats = gHand.stats;
    gHand.stats = &stats;
    // The hand's slam state; the landing itself is set up as in the plain case, so only the ticks
    // in the state decide.
    stats.handState = 19;
    hand.platformNow = p;
    hand.platformBefore = nullptr;
    for (int16_t ticks : {0, 2, 3}) {
        gPlayerBlock.ticksInState = ticks;
        ::Condition slam{};
        slam.kind = 7;
        slam.index = 5;
        slam.value = 2;
        EXPECT_EQ(ConditionTrue(&slam) == 1, ticks <= 2) << "slam landing, tick " << ticks;
    }
    gPlayerBlock.ticksInState = 0;
    gHand.stats = savedStats;
    gHand.col = savedHand;
    gBall.col = savedBall;
}

// For this kind the flags are a counter. From 2 it goes to 1, to 0, and then below 0, which in an
// unsigned field is UINT32_MAX; there it stays, marking the action as used up after three runs.
TEST_F(PuzzleTest, AGemGroupActionWorksItsCountPlusOneTimes) {
    ::Action a{};
    a.kind = 24;
    a.target = 1;
    a.value = 200.0f;
    a.flags = 2;
    const uint32_t after[] = {1, 0, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    for (uint32_t expect : after) {
        DoAction(&a);
        EXPECT_EQ(a.flags, expect);
    }
}

TEST_F(PuzzleTest, ARandomDelayGrowsByFiveTickStepsDrawnAtEachArming) {
    w.Tag(kTagPuzzle);
    Condition(kAlways);
    Action(kSetVar, 1.0f, 0, 10, kActRandomDelay);
    Run();
    std::set<int> extra;
    // With six possible steps, 300 draws leave practically no chance that one of them is missing
    // from the set.
    for (int i = 0; i < 300; i++) {
        ArmActions(First());
        // Takes off the delay of 10 from the file, leaving just the random part.
        extra.insert(First()->actions.next->countdown - 10);
        // Marks the action idle again; an action still counting down would be passed over by the
        // next ArmActions, and no new delay drawn.
        First()->actions.next->countdown = -1;
    }
    EXPECT_EQ(extra, (std::set<int>{0, 5, 10, 15, 20, 25}));
}

TEST_F(PuzzleTest, PathConditionsTellAStopFromAnArrivalAndAMove) {
    Platform(6, 4);
    Run();
    ::Platform* p = FindPlatform(6);
    ASSERT_TRUE(p && p->path);
    struct Case {
        const char* what;
        uint8_t kind;
        int16_t value;
        uint8_t lastReached;
        int16_t wait;
        float speed;
        float fromPoint;  // distance along x from the last reached point
        bool holds;
    };
    // Kind 0 holds while the platform stands still at the point asked for. Kind 3 holds only in
    // the tick of arrival, while the path's wait still equals the point's own, here 1. With value
    // -1, kind 3 asks instead whether the platform is on its way.
    const Case cases[] = {
        {"stopped at point 2", 0, 2, 2, 0, 0.0f, 0.0f, true},
        {"moving from point 2", 0, 2, 2, 0, 1.0f, 0.0f, false},
        {"stopped at point 1, asked 2", 0, 2, 1, 0, 0.0f, 0.0f, false},
        {"arriving: its wait is the point's", 3, 2, 2, 1, 0.0f, 0.0f, true},
        {"waited a tick already", 3, 2, 2, 0, 0.0f, 0.0f, false},
        {"moving, a step past its point", 3, -1, 2, 0, 1.0f, 1.5f, true},
        {"moving, within a step of its point", 3, -1, 2, 0, 1.0f, 0.5f, false},
        {"stopped is not moving", 3, -1, 2, 0, 0.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        p->path->lastReached = c.lastReached;
        p->path->wait = c.wait;
        p->actor.speed = c.speed;
        // Point 2 stands at x = 20, so an offset of 1.5 puts the platform at 21.5, farther than
        // its speed of 1 and so under way. At 20.5 it is still within one step of the point.
        p->actor.position = p->path->points[c.lastReached]->position;
        p->actor.position.x += c.fromPoint;
        ::Condition cond{};
        cond.kind = c.kind;
        cond.index = 6;
        cond.value = c.value;
        EXPECT_EQ(ConditionTrue(&cond) == 1, c.holds) << c.what;
    }
}

// Action 19 records a point together with the frame count, and action 18 starts its flight from
// there only if that count is the current one. A point from frame 6 is out of date at frame 7, and
// the flight starts from where the eye is.
TEST_F(PuzzleTest, ACameraFlyToStartsFromThePointRecordedInTheSameTick) {
    struct Case {
        const char* what;
        uint8_t controlMode;
        bool recordFirst;
        uint32_t recordedAt;
        bool flies;
        Vec3 from;
    };
    const Vec3 eye{100, 50, 0}, recorded{1, 2, 3};
    const Case cases[] = {
        {"recorded in this tick", 1, true, 7, true, recorded},
        {"recorded a tick before", 1, true, 6, true, eye},
        {"never recorded", 1, false, 0, true, eye},
        {"in look mode", 0, true, 7, false, eye},
    };
    for (const Case& c : cases) {
        InitCamera();
        gCameraEye.position = eye;
        // In mode 0, the look mode, the fly-to is ignored, and the eye stays put even with a point
        // recorded in the same tick.
        gControlMode = c.controlMode;
        ::Action from{};
        from.kind = 19;
        from.vector.v = recorded;
        ::Action fly{};
        fly.kind = 18;
        fly.vector.v = {0, 0, 100};
        fly.value = 30.0f;
        if (c.recordFirst) {
            gFrameCount = c.recordedAt;
            DoAction(&from);
        }
        gFrameCount = 7;
        DoAction(&fly);
        EXPECT_EQ(gCameraFlyFrames != 0, c.flies) << c.what;
        EXPECT_EQ(gCameraEye.position.x, c.from.x) << c.what;
        EXPECT_EQ(gCameraEye.position.z, c.from.z) << c.what;
    }
    // Camera, control mode and frame count are globals, put back here for the tests that follow.
    InitCamera();
    gControlMode = 1;
    gFrameCount = 0;
}

TEST_F(PuzzleTest, TheSoundActionAddsEmittersByIdAndFreesEveryOneOfAnId) {
    Vec3 at{0, 0, 0};
    // Ids needn't be unique: three of the four emitters share id 4, so a removal that stopped at
    // the first match would be noticed.
    for (int16_t id : {4, 5, 4, 4}) AddAmbientSoundAt(246, 50, &at, 128, 20, 0, 0, 0, (uint16_t)id, 0.0f);
    ASSERT_EQ(gAmbientSoundCount, 4);
    CamAction words{};
    ::Action add{};
    add.kind = 39;
    add.camera = &words;
    add.vector.u[0] = 246;
    add.vector.u[1] = 60;
    add.vector.u[2] = 128;
    add.vector.u[3] = 20;
    add.target = 4;
    DoAction(&add);
    // Adding under an id in use makes one more emitter and replaces none.
    EXPECT_EQ(gAmbientSoundCount, 5);
    ::Action remove = add;
    // A 0 in the second word turns the same action into a removal. All four emitters with id 4 go,
    // the three from the start and the one just added, and only id 5 is left of the five.
    remove.vector.u[1] = 0;
    DoAction(&remove);
    EXPECT_EQ(gAmbientSoundCount, 1);
    ASSERT_NE(FindAmbientSound(nullptr, 5), nullptr);
    EXPECT_EQ(FindAmbientSound(nullptr, 4), nullptr);
}

// The order within a tick is puzzles first, platforms after. The first puzzle's action takes
// effect in the platform step of the same tick, but by then the second puzzle has already looked,
// so its condition comes true one tick later.
TEST_F(PuzzleTest, APlatformBlownUpByItsPuzzleGoesInTheSameTickAndItsGoneConditionHoldsInTheNext) {
    LoadCourseBanks();
    Platform(8);
    w.Tag(kTagDestructible);
    w.I16(0);
    w.U32(0);
    w.Model("tvcrateb.ndo");
    w.Tag(kTagPuzzle);
    w.Tag(kTagNumTimes);
    w.I16(1);
    Condition(kAlways);
    Action(9, 0.0f, 8, 0);  // shown 0: blown up
    w.Tag(kTagPuzzle);
    Condition(kPlatformGone, 8);
    Action(kSetVar, 1.0f, 0, 0);
    Run();
    ASSERT_NE(FindPlatform(8), nullptr);
    // Without this part the platform has nothing to be blown up with; the log printed on failure
    // shows what the parse made of the record.
    ASSERT_NE(FindPlatform(8)->destruction, nullptr) << log.Text();
    UpdatePuzzles();
    UpdatePlatforms();
    EXPECT_EQ(FindPlatform(8), nullptr) << "the platform step after the puzzles blew it up";
    EXPECT_EQ(gPuzzleVars[0], 0);
    UpdatePuzzles();
    EXPECT_EQ(gPuzzleVars[0], 1);
}

TEST_F(PuzzleTest, SpinOrbitAndBoxConditionsReadWhereThePlatformStands) {
    Platform(9);
    Run();
    ::Platform* p = FindPlatform(9);
    ASSERT_TRUE(p);
    // The three parts are locals lent to a platform that stays in the level's list, so they are
    // taken off again at the end of the test.
    Plat_Spin spin{};
    Plat_Orbit orbit{};
    Plat_Conf box{};
    using Setup = void (*)(Plat_Spin*, Plat_Orbit*, Plat_Conf*, ::Platform*);
    struct Case {
        const char* what;
        uint8_t kind;
        int16_t value;
        Setup setup;
        bool holds;
    };
    // stopIndex names the stop to come, so the platform rests at the one before: index 2 means
    // stop 1, and index 0 of 4 wraps to stop 3. An arrival is the tick in which the countdown
    // still has the full pause, 30 of 30; at 29 it is merely resting. The box starts at x = 10 and
    // is 50 wide, so value 0 asks for its low side at 10 and value 3 for its high side at 60.
    const Case cases[] = {
        {"spin stopped, any stop", 1, -1, [](Plat_Spin* s, Plat_Orbit*, Plat_Conf*, ::Platform*) { s->speed = 0.0f; }, true},
        {"spin turning", 1, -1, [](Plat_Spin* s, Plat_Orbit*, Plat_Conf*, ::Platform*) { s->speed = 0.1f; }, false},
        {"spin stopped at stop 1 of 4", 1, 1,
         [](Plat_Spin* s, Plat_Orbit*, Plat_Conf*, ::Platform*) { s->stops = 4, s->stopIndex = 2, s->speed = 0.0f; }, true},
        {"spin stopped at stop 3 of 4 by the wrap", 1, 3,
         [](Plat_Spin* s, Plat_Orbit*, Plat_Conf*, ::Platform*) { s->stops = 4, s->stopIndex = 0, s->speed = 0.0f; }, true},
        {"spin without stops", 1, 0, [](Plat_Spin* s, Plat_Orbit*, Plat_Conf*, ::Platform*) { s->stops = 0; }, false},
        {"spin arriving at stop 1", 4, 1,
         [](Plat_Spin* s, Plat_Orbit*, Plat_Conf*, ::Platform*) { s->stops = 4, s->stopIndex = 2, s->pause = 30, s->countdown = 30; }, true},
        {"spin resting after its arrival", 4, 1,
         [](Plat_Spin* s, Plat_Orbit*, Plat_Conf*, ::Platform*) { s->stops = 4, s->stopIndex = 2, s->pause = 30, s->countdown = 29; }, false},
        {"orbit resting at stop 0", 2, 0,
         [](Plat_Spin*, Plat_Orbit* o, Plat_Conf*, ::Platform*) { o->stops = 2, o->stopIndex = 1, o->countdown = 5; }, true},
        {"orbit moving on", 2, 0, [](Plat_Spin*, Plat_Orbit* o, Plat_Conf*, ::Platform*) { o->stops = 2, o->stopIndex = 1, o->countdown = 0; }, false},
        {"orbit arriving", 5, 0,
         [](Plat_Spin*, Plat_Orbit* o, Plat_Conf*, ::Platform*) { o->stops = 2, o->stopIndex = 1, o->pause = 8, o->countdown = 8; }, true},
        {"at the box's low x", 22, 0,
         [](Plat_Spin*, Plat_Orbit*, Plat_Conf* b, ::Platform* q) { b->minimum = {10, 0, 0}, b->size = {50, 5, 5}, q->actor.position = {10, 3, 3}; }, true},
        {"at the box's high x", 22, 3,
         [](Plat_Spin*, Plat_Orbit*, Plat_Conf* b, ::Platform* q) { b->minimum = {10, 0, 0}, b->size = {50, 5, 5}, q->actor.position = {60, 3, 3}; }, true},
        {"inside the box", 22, 3,
         [](Plat_Spin*, Plat_Orbit*, Plat_Conf* b, ::Platform* q) { b->minimum = {10, 0, 0}, b->size = {50, 5, 5}, q->actor.position = {59, 3, 3}; }, false},
        {"reaching the high x", 23, 3,
         [](Plat_Spin*, Plat_Orbit*, Plat_Conf* b, ::Platform* q) {
             // Coming from 59 to 60, the platform reaches the side in this tick. With 60 in both
             // fields it was there already, and kind 23 no longer holds though kind 22 would.
             b->minimum = {10, 0, 0}, b->size = {50, 5, 5}, q->actor.position = {60, 3, 3}, q->actor.prevPosition = {59, 3, 3};
         }, true},
        {"resting at the high x", 23, 3,
         [](Plat_Spin*, Plat_Orbit*, Plat_Conf* b, ::Platform* q) {
             b->minimum = {10, 0, 0}, b->size = {50, 5, 5}, q->actor.position = {60, 3, 3}, q->actor.prevPosition = {60, 3, 3};
         }, false},
    };
    for (const Case& c : cases) {
        spin = {};
        orbit = {};
        box = {};
        // All three parts are attached in every case, and each kind must read its own; the other
        // two are zeroed at the top of the loop.
        p->spin = &spin;
        p->orbit = &orbit;
        p->confine = &box;
        c.setup(&spin, &orbit, &box, p);
        ::Condition cond{};
        cond.kind = c.kind;
        cond.index = 9;
        cond.value = c.value;
        EXPECT_EQ(ConditionTrue(&cond) == 1, c.holds) << c.what;
    }
    p->spin = nullptr;
    p->orbit = nullptr;
    p->confine = nullptr;
}

TEST_F(PuzzleTest, CameraAndFogActionsSetTheirWordsUnlessAForcedTurnRuns) {
    struct Case {
        const char* what;
        int16_t kind;
        float c0, c3;
        int16_t forcedTurn;
        bool changed;
    };
    const Case cases[] = {
        {"wanted height", 25, 80.0f, 0.0f, 0, true},
        {"wanted distance", 26, 300.0f, 0.0f, 0, true},
        {"auto-turn", 29, 1.5f, -0.2f, 0, true},
        {"fog", 41, 0.0f, 0.0f, 0, true},
        {"wanted distance while a forced turn runs", 26, 300.0f, 0.0f, 5, false},
    };
    for (const Case& c : cases) {
        InitCamera();
        // Anything but 0 is a forced turn still running, which keeps the wanted distance and the
        // zoom lock from being set.
        gCamera.forcedTurn = c.forcedTurn;
        gCameraZoomLock = 0;
        gFogStart = 100.0f;
        CamAction words{};
        words.c[0].f = c.c0;
        words.c[3].f = c.c3;
        ::Action a{};
        a.kind = c.kind;
        a.camera = &words;
        if (c.kind == 41) {
            // A colour word can be wider than a byte: of 0x1FF only 0xFF counts, which with 0x20
            // and 0x30 makes 0xFF2030. The last two words are the fog's start and the draw
            // distance.
            const int16_t fog[5] = {0x1FF, 0x20, 0x30, 250, 2000};
            for (int i = 0; i < 5; i++) a.vector.i[i] = fog[i];
        }
        DoAction(&a);
        switch (c.kind) {
            // Compares two truths, so the one line serves both the cases where the value must
            // arrive and those where it must not.
            case 25: EXPECT_EQ(gCamera.wantedHeight == c.c0, c.changed) << c.what; break;
            case 26:
                EXPECT_EQ(gCamera.wantedDistance == c.c0, c.changed) << c.what;
                EXPECT_EQ(gCameraZoomLock == 1, c.changed) << c.what;
                break;
            case 29:
                EXPECT_EQ(gCamera.autoTurn, 1u) << c.what;
                EXPECT_EQ(gCamera.autoTurnYaw, 1.5f) << c.what;
                EXPECT_EQ(gCamera.autoTurnSpeed, 0.2f) << c.what << ": its speed is the size of the word";
                EXPECT_EQ(gCameraAimEasing, 0) << c.what << ": a negative word holds the look-ahead";
                break;
            default:
                EXPECT_EQ(gFogColour, 0xFF2030u) << c.what << ": the low bytes";
                EXPECT_EQ(gFogStart, 250.0f) << c.what;
                EXPECT_EQ(gDrawDistance, 2000.0f) << c.what;
                // The start is kept twice, as the value in use and in the level's own fog record,
                // and the action has to write both.
                EXPECT_EQ(gLevelFog.start, 250) << c.what;
                break;
        }
    }
    InitCamera();
}

}  // namespace
