// Camera sequences read from level records and run pass by pass: chained steps, tick starts, the
// end of a sequence, the first hub's refusal after levels 8 and 9, and the steps that must end.
#include "core/gamestate.h"
#include "frontend/states.h"
#include "level/cameos.h"
#include "levels/level_fixture.h"
#include "world/actors.h"

namespace {

// These tests write camera sequences as level records, parse them, trigger one and call
// `UpdateCameos` once per pass, reading the result from the hand's angles and position, the
// sequence's tick and the log. The constants are the step kinds as the record stores them. Steps
// belong to the sequence written before them and are numbered from 0 in that order, which also
// decides how a chain runs. The level has to be set before the trigger, since both triggering and
// chaining depend on it.
constexpr int16_t kTurn = 3, kGlide = 2, kAnimation = 0;

struct CameoTest : LevelTest {
    LevelWriter w{"CAMEOS"};
    // Both level numbers decide whether a sequence may start, so they are reset for the tests that
    // follow.
    void TearDown() override {
        gLevel = 0;
        gPrevLevel = 0;
        LevelTest::TearDown();
    }
    void Sequence() { w.Tag(kTagCameraSequence); }
    // A `start` of -1 begins with the sequence, 0 or more waits for the step of that number to
    // finish, and -3 begins at the end of the third tick. A duration of -1 sets no time limit.
    void Turn(int16_t subject, float amount, int16_t duration, int16_t start) {
        w.Tag(kTagCameraStep);
        w.I16(kTurn);
        w.I16(subject);
        w.F32(amount);
        w.I16(duration);
        w.I16(start);
    }
    void Glide(int16_t subject, Vec3 target, float speed, int16_t duration, int16_t start) {
        w.Tag(kTagCameraStep);
        w.I16(kGlide);
        w.I16(subject);
        w.Vec3(target.x, target.y, target.z);
        w.F32(speed);
        w.I16(duration);
        w.I16(start);
    }
    void Run() {
        w.End();
        Parse(w.bytes);
        // The hand starts with all angles zero, so an angle found later comes from a step. A test
        // that needs another starting angle must set it after this call.
        gHand.targetAngles = gHand.angles = {0.0f, 0.0f, 0.0f};
    }
    // The list's head is only a marker, so the first real sequence is the one after it, and there
    // is one only once `Run` has parsed it.
    Cameo* First() { return gCameoList.head.next; }
    // The pass (from 0) in which the hand's target yaw first becomes the value, or -1.
    int PassTurnedTo(float yaw, int passes = 10) {
        // It stops at the pass that matches, so callers can inspect the state just after it. The
        // exact comparison works because a turn's amount arrives in the target angle unchanged.
        for (int pass = 0; pass < passes; pass++) {
            UpdateCameos();
            if (gHand.targetAngles.y == yaw) return pass;
        }
        return -1;
    }
};

TEST_F(CameoTest, AChainedStepStartsInTheSamePassOnlyWhenItComesLater) {
    struct Case {
        const char* what;
        uint8_t level;
        bool chainedLater;
        int firstPass;
    };
    // A pass walks the steps in list order. A step chained to an earlier one is still ahead and
    // runs at once, in pass 0; one chained to a later step has been passed already and waits for
    // pass 1. The last case starts its chains after the walk, so even a later step waits.
    const Case cases[] = {
        {"later in the list", kLevelAssaultCourse, true, 0},
        {"earlier in the list", kLevelAssaultCourse, false, 1},
        {"later, in the level that starts chains at the end of its pass", kLevelSpaceBoss2, true, 1},
    };
    for (const Case& c : cases) {
        Fresh();
        w = LevelWriter("CAMEOS");
        Sequence();
        if (c.chainedLater) {
            Turn(0, 1.0f, 1, -1);
            Turn(0, 2.0f, 1, 0);
        } else {
            // Step 0 waits for step 1 here, the reverse of the branch above.
            Turn(0, 2.0f, 1, 1);
            Turn(0, 1.0f, 1, -1);
        }
        Run();
        gLevel = c.level;
        TriggerCameo(0);
        EXPECT_EQ(PassTurnedTo(2.0f), c.firstPass) << c.what;
    }
}

TEST_F(CameoTest, ASequenceEndsInThePassItsLastStepFinishesAndTheFlagDropsInTheNext) {
    Sequence();
    Turn(0, 1.0f, 4, -1);  // keeps the sequence running through its fourth tick
    Turn(0, 3.0f, 1, -3);  // starts at the end of the sequence's third tick
    Run();
    gLevel = kLevelAssaultCourse;
    TriggerCameo(0);
    // Triggering sets the tick to 1 at once; 0 means the sequence is idle.
    EXPECT_EQ(First()->tick, 1);
    // Passes 0 to 2 run ticks 1 to 3, the second turn is started at the end of tick 3, and it acts
    // in pass 3. The first turn's four ticks run out in that same pass, so the sequence ends
    // there.
    EXPECT_EQ(PassTurnedTo(3.0f), 3) << "runs from the fourth tick";
    EXPECT_EQ(First()->tick, 0) << "nothing runs or starts any more";
    EXPECT_EQ(gCameoRunning, 1) << "it ran in this pass";
    UpdateCameos();
    EXPECT_EQ(gCameoRunning, 0);
    // It can be triggered again.
    TriggerCameo(0);
    EXPECT_EQ(First()->tick, 1);
}

TEST_F(CameoTest, TheFirstHubRefusesSequencesRightAfterLevelsEightAndNine) {
    struct Case {
        uint8_t level;
        int8_t previous;
        bool runs;
    };
    // The last two cases change one half of the condition each: the first hub after another level,
    // and another hub after level 8.
    const Case cases[] = {{kLevelHub1, 8, false}, {kLevelHub1, 9, false}, {kLevelHub1, 10, true}, {kLevelHub2, 8, true}};
    Sequence();
    Turn(0, 1.0f, 1, -1);
    Run();
    for (const Case& c : cases) {
        // The sequence is parsed once for all cases, so a start from the case before has to be
        // wiped or it would look like one from this case.
        First()->tick = 0;
        gLevel = c.level;
        gPrevLevel = c.previous;
        TriggerCameo(0);
        EXPECT_EQ(First()->tick != 0, c.runs) << "level " << (int)c.level << " after " << (int)c.previous;
    }
}

TEST_F(CameoTest, StepsThatCouldNeverEndFinishAndMissingSubjectsAreSkipped) {
    struct Case {
        const char* what;
        int kind;  // of the one step
        int16_t subject;
        float amount;
        float yawBefore;
        const char* logged;
    };
    // Each step has no time limit, so it must end by itself in its first pass. The second case
    // starts 0.005 from its target, too near for the turning code to move it further.
    const Case cases[] = {
        {"a glide of speed 0 lands at once", kGlide, 0, 0.0f, 0.0f, nullptr},
        {"a turn within the turning code's snap", kTurn, 0, 1.0f, 1.005f, nullptr},
        {"an animation of an enemy the level lacks", kAnimation, 3, 0.0f, 0.0f, "names enemy 3"},
        {"a turn of an enemy the level lacks", kTurn, 2, 1.0f, 0.0f, "names enemy 2"},
    };
    for (const Case& c : cases) {
        Fresh();
        log.Clear();
        w = LevelWriter("CAMEOS");
        Sequence();
        if (c.kind == kGlide) {
            // At speed 0 the hand would never arrive, and a duration of -1 would never run out, so
            // the step has to put it on the target.
            Glide(c.subject, {10.0f, 0.0f, 0.0f}, 0.0f, -1, -1);
        } else if (c.kind == kTurn) {
            Turn(c.subject, c.amount, -1, -1);
        } else {
            w.Tag(kTagCameraStep);
            w.I16(kAnimation);
            w.I16(c.subject);
            w.I16(1);
            w.I16(0);
            w.F32(1.0f);
            w.I16(-1);
            w.I16(-1);
        }
        Run();
        gHand.position = {0.0f, 0.0f, 0.0f};
        // This comes after `Run`, which zeroes the angles.
        gHand.angles.y = c.yawBefore;
        gLevel = kLevelAssaultCourse;
        TriggerCameo(0);
        UpdateCameos();
        EXPECT_EQ(First()->tick, 0) << c.what << ": the sequence ended";
        if (c.kind == kGlide) { EXPECT_EQ(gHand.position.x, 10.0f) << c.what; }
        if (c.logged) { EXPECT_TRUE(log.Contains(c.logged)) << c.what << "\n" << log.Text(); }
    }
}

TEST_F(CameoTest, ATurnOfNegativeAmountSetsThePitch) {
    Sequence();
    Turn(0, -0.5f, 1, -1);
    Run();
    gLevel = kLevelAssaultCourse;
    TriggerCameo(0);
    UpdateCameos();
    // The sign picks the axis and the size is the angle: -0.5 becomes a pitch of 0.5 and leaves
    // the yaw alone.
    EXPECT_EQ(gHand.targetAngles.x, 0.5f);
    EXPECT_EQ(gHand.targetAngles.y, 0.0f);
}

TEST_F(CameoTest, RecordsOutOfPlaceAndSequencesOutOfRangeAreRefused) {
    Turn(0, 1.0f, 1, -1);  // before any sequence
    Sequence();
    // One step more than a sequence can hold; the extra one is refused and the first 20 stay.
    for (int i = 0; i < kCameoSteps + 1; i++) Turn(0, 1.0f, 1, -1);
    Run();
    EXPECT_TRUE(log.Contains("WARNING!! Cannot have a CAMERA_STEP without a CAMERA_SEQUENCE"));
    EXPECT_TRUE(log.Contains("already holds 20 steps"));
    ASSERT_EQ(gCameoList.count, 1);
    EXPECT_EQ(First()->stepCount, kCameoSteps);
    gLevel = kLevelAssaultCourse;
    // Sequences count from 0, so with one in the level, 1 is the first number out of range.
    TriggerCameo(1);
    EXPECT_TRUE(log.Contains("TriggerCameo: sequence 1 asked for, the level has 1"));
    // The refused request must not start the sequence that does exist.
    EXPECT_EQ(First()->tick, 0);
}

}  // namespace
