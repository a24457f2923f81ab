// Keyframe sampling, the animation player with its queue and end signal, and the frame cues.
#include <cmath>

#include "core/maths.h"
#include "player/hand.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world_fixture.h"

namespace {

// Checks the keyframe samplers on small hand-made tracks, and the animation player on an actor
// whose model has four animations. The sampler tests call the track functions directly and compare
// with worked values. The player tests share one fixture: PlayAnim starts or queues an animation,
// StepAnim moves it on by one tick, and the outcome is read from the actor's AnimState. That state
// carries over between calls, so the tests that loop over cases first play a different animation
// to force a real restart.
struct SampleCase {
    const char* what;
    std::vector<Keyframe> keys;
    float t;
    Vec3 want;
};

// Keys at frames 0, 1, 5 and 9.
std::vector<Keyframe> FourKeys() {
    // The fields are x, y, z, w and the frame number. The blend fraction has to be taken over the
    // gap between two keys: frame 3 is (3 - 1) / (5 - 1) = 0.5 of the way from the key at 1 to the
    // key at 5, which gives x = 15.
    return {{0, 0, 0, 0, 0}, {10, 20, 30, 0, 1}, {20, 20, 20, 0, 5}, {40, 0, -20, 0, 9}};
}

// A time before the first key yields the last key, not the first. The track with keys at 2 and 4
// shows it too: at frame 1 it gives 3, 3, 3. With a single key the two are the same.
TEST(KeyframeSampling, PositionAndScaleTracks) {
    const SampleCase cases[] = {
        {"one key before it", {{3, 4, 5, 0, 7}}, -3.0f, {3, 4, 5}},
        {"one key after it", {{3, 4, 5, 0, 7}}, 50.0f, {3, 4, 5}},
        {"between the first two", FourKeys(), 0.5f, {5, 10, 15}},
        {"across a long gap", FourKeys(), 3.0f, {15, 20, 25}},
        {"between the last two", FourKeys(), 7.0f, {30, 10, 0}},
        {"on the first key", FourKeys(), 0.0f, {0, 0, 0}},
        {"on an inner key", FourKeys(), 1.0f, {10, 20, 30}},
        {"on the next inner key", FourKeys(), 5.0f, {20, 20, 20}},
        {"on the last key", FourKeys(), 9.0f, {40, 0, -20}},
        {"past the last key", FourKeys(), 20.0f, {40, 0, -20}},
        {"before the start shows the last key", FourKeys(), -1.0f, {40, 0, -20}},
        {"a track starting late, before it", {{1, 1, 1, 0, 2}, {3, 3, 3, 0, 4}}, 1.0f, {3, 3, 3}},
    };
    for (const SampleCase& c : cases) {
        // No case expects -99, so a sampler that returns without writing fails.
        Vec3 out = {-99, -99, -99};
        SampleVecTrack(c.keys.data(), (int32_t)c.keys.size(), c.t, &out);
        EXPECT_FLOAT_EQ(out.x, c.want.x) << c.what;
        EXPECT_FLOAT_EQ(out.y, c.want.y) << c.what;
        EXPECT_FLOAT_EQ(out.z, c.want.z) << c.what;
    }
}

// Both ways of having no keys are tried: a null pointer with a count of 3, then a real key with a
// count of 0. The caller's value has to survive both.
TEST(KeyframeSampling, EmptyTrackLeavesTheValue) {
    Vec3 out = {1, 1, 1};
    SampleVecTrack(nullptr, 3, 2.0f, &out);
    Keyframe k = {5, 5, 5, 0, 0};
    SampleVecTrack(&k, 0, 2.0f, &out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 1.0f);
}

// The bisection must find the key a plain forward scan finds, for any t.
TEST(KeyframeSampling, BisectionAgreesWithAForwardScan) {
    for (int count = 1; count <= 9; count++) {
        std::vector<Keyframe> keys;
        // The frames come out as 0, 2, 6, 9, 17, 27, 36, 50 and 66: rising, as a bisection needs,
        // but unevenly spaced.
        for (int i = 0; i < count; i++) keys.push_back({0, 0, 0, 0, i * i + (i % 3)});
        // Steps of 0.25 are exact in a float, so t lands on each key's frame as well as between
        // keys, and runs past both ends.
        for (float t = -2.0f; t <= 70.0f; t += 0.25f) {
            int32_t scan = 0;
            while (scan < count && (float)keys[scan].frame <= t) scan++;
            // The result is the index of the first key later than t: 0 before the track starts and
            // count once the last key is reached. A key exactly at t counts as passed.
            EXPECT_EQ(FindTrackKey(keys.data(), count, t), scan) << count << " keys at t " << t;
        }
    }
}

// A quaternion and its negation are the same rotation, so the sign of the dot product is dropped.
// For unit quaternions 1 means equal rotations.
float QuatAbsDot(const Quat& a, const Quat& b) { return fabsf(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

TEST(KeyframeSampling, RotationKeysInterpolateAsQuaternions) {
    // Quaternions hold half the angle. A quarter turn uses pi/4, whose sine and cosine are equal,
    // hence s45 twice. Half of that turn uses pi/8, hence s22 and c22.
    const float s45 = sinf(0.25f * (float)kPi), s22 = sinf(0.125f * (float)kPi), c22 = cosf(0.125f * (float)kPi);
    struct Case {
        const char* what;
        Quat second;
        float t;
        Quat want;
    } cases[] = {
        {"halfway to a quarter turn about y", {0, s45, 0, s45}, 5.0f, {0, s22, 0, c22}},
        {"the same key stored negated", {0, -s45, 0, -s45}, 5.0f, {0, s22, 0, c22}},
        {"a quarter of the way", {0, s45, 0, s45}, 2.5f, {0, sinf(0.0625f * (float)kPi), 0, cosf(0.0625f * (float)kPi)}},
        {"past the last key", {0, s45, 0, s45}, 12.0f, {0, s45, 0, s45}},
    };
    for (const Case& c : cases) {
        // The first key is no rotation at frame 0 and the second sits at frame 10, so t = 5 is
        // halfway. With the second key negated, the sampler has to take the short way round to
        // reach the same answer.
        std::vector<Keyframe> keys = {{0, 0, 0, 1, 0}, {c.second.x, c.second.y, c.second.z, c.second.w, 10}};
        Quat out = {};
        SampleRotTrack(keys.data(), 2, c.t, &out);
        // A blend of components would come out shorter than one.
        EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w, 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(QuatAbsDot(out, c.want), 1.0f, 1e-5f) << c.what;
    }
}

class AnimPlayer : public WorldTest {
protected:
    Actor actor = {};
    void SetUp() override {
        WorldTest::SetUp();
        ObjectModel* m = kit.Model("dancer.ndo", kit.Node("dancer"),
                                   {{0, 10, 1.0f}, {20, 30, 1.5f}, {40, 50, 0.5f}, {60, 70, 1.0f}});
        // The model has to be set before the component is added, since an actor without one gets
        // no animation state.
        actor.model = m;
        ActorAddComponents(&actor, kCompAnim);
        ASSERT_NE(actor.anim, nullptr);
    }
    // Usable in the tests because SetUp asserts that the state exists, and a fatal failure there
    // skips the test body.
    AnimState& A() { return *actor.anim; }
    void Steps(int n) {
        for (int i = 0; i < n; i++) StepAnim(&actor);
    }
};

// A current of -1 means that nothing plays, and a finished of 0 that nothing has ended.
TEST_F(AnimPlayer, FreshStateHasNothingPlaying) {
    EXPECT_EQ(A().animCount, 4);
    EXPECT_EQ(A().ranges, actor.model->defaultAnim->ranges);
    EXPECT_EQ(A().current, -1);
    EXPECT_EQ(A().queueCount, 0);
    EXPECT_EQ(A().frame, 0.0f);
    EXPECT_EQ(A().finished, 0u);
    EXPECT_EQ(A().loop, 0u);
    for (uint16_t q : A().queued) EXPECT_EQ(q, kAnimQueueEmpty);
    float before = A().frame;
    StepAnim(&actor);  // nothing plays
    EXPECT_EQ(A().frame, before);
}

// The arguments after the actor are the animation, the loop flag, the queue flag and the speed. A
// speed of 0 asks for the animation's default, and a negative one starts at the last frame. An
// index outside the table is logged and falls back to animation 0.
TEST_F(AnimPlayer, StartingPicksFrameAndSpeed) {
    struct Case {
        uint32_t anim;
        float speed;
        float wantSpeed, wantFrame;
        int16_t wantCurrent;
    } cases[] = {
        {1, 0.0f, 1.5f, 20.0f, 1},   // the default speed
        {1, 2.0f, 2.0f, 20.0f, 1},   // a given speed
        {2, -1.0f, -1.0f, 50.0f, 2},  // backwards from the last frame
        {9, 0.0f, 1.0f, 0.0f, 0},    // no such animation: the first
    };
    for (const Case& c : cases) {
        // Switches to another animation with the loop off, so the next call is a fresh start and
        // its loop flag is seen to change.
        PlayAnim(&actor, 3, 0, 0, 0.0f);
        PlayAnim(&actor, c.anim, 1, 0, c.speed);
        EXPECT_EQ(A().current, c.wantCurrent) << c.anim;
        EXPECT_FLOAT_EQ(A().speed, c.wantSpeed) << c.anim;
        EXPECT_FLOAT_EQ(A().frame, c.wantFrame) << c.anim;
        EXPECT_EQ(A().loop, 1u);
    }
    EXPECT_TRUE(log.Contains("animation 9 of 4 does not exist"));
}

TEST_F(AnimPlayer, PlayingTheRunningAnimationAgainOnlyChangesItsLoop) {
    PlayAnim(&actor, 1, 0, 0, 0.0f);
    Steps(3);
    PlayAnim(&actor, 1, 1, 0, 0.0f);  // default speed unchanged
    // Three steps of 1.5 from frame 20 give 24.5, and the repeated call must not move it.
    EXPECT_FLOAT_EQ(A().frame, 24.5f);
    EXPECT_EQ(A().loop, 1u);
    PlayAnim(&actor, 1, 0, 0, 1.5f);  // the running speed given
    EXPECT_FLOAT_EQ(A().frame, 24.5f);
    EXPECT_EQ(A().loop, 0u);
    PlayAnim(&actor, 1, 0, 0, 3.0f);  // a new speed restarts it
    EXPECT_FLOAT_EQ(A().frame, 20.0f);
    EXPECT_FLOAT_EQ(A().speed, 3.0f);
}

// A held animation is still the current one, yet playing it again has to rewind it instead of just
// setting the loop flag.
TEST_F(AnimPlayer, EndedAnimationRestartsWhenPlayedAgain) {
    PlayAnim(&actor, 0, 0, 0, 0.0f);
    Steps(11);
    ASSERT_EQ(A().finished, 1u);
    PlayAnim(&actor, 0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(A().frame, 0.0f);
    EXPECT_EQ(A().finished, 0u);
}

// Reaching frame 10 exactly is not yet the end. The 11th step would pass it, so the frame is held
// there and finished is set to the animation's index plus one, which leaves 0 free to mean none.
TEST_F(AnimPlayer, NonLoopingEndIsSignalledEveryTickWhileHeld) {
    PlayAnim(&actor, 0, 0, 0, 1.0f);
    for (int tick = 1; tick <= 10; tick++) {
        StepAnim(&actor);
        EXPECT_EQ(A().finished, 0u) << tick;
    }
    EXPECT_FLOAT_EQ(A().frame, 10.0f);
    for (int tick = 11; tick <= 13; tick++) {
        StepAnim(&actor);
        EXPECT_EQ(A().finished, 1u) << tick;
        EXPECT_EQ(AnimEnded(actor.anim), 1u);
        EXPECT_FLOAT_EQ(A().frame, 10.0f) << tick;
    }
}

// From frame 70 two steps of -4 give 62. The third would give 58, below the range, so it holds at
// 60 and signals 3 + 1 = 4.
TEST_F(AnimPlayer, BackwardsEndHoldsTheFirstFrame) {
    PlayAnim(&actor, 3, 0, 0, -4.0f);
    Steps(2);
    EXPECT_FLOAT_EQ(A().frame, 62.0f);
    EXPECT_EQ(A().finished, 0u);
    StepAnim(&actor);
    EXPECT_FLOAT_EQ(A().frame, 60.0f);
    EXPECT_EQ(A().finished, 4u);
}

// The overshoot is thrown away: 9.9 + 1.5 = 11.4 goes to 0, not to 1.4. Backwards, 20.5 - 1.5 = 19
// goes to 30. A loop coming round raises no end signal.
TEST_F(AnimPlayer, LoopingJumpsToTheOtherEndWithoutRemainder) {
    PlayAnim(&actor, 0, 1, 0, 1.5f);
    A().frame = 9.9f;
    StepAnim(&actor);
    EXPECT_FLOAT_EQ(A().frame, 0.0f);
    EXPECT_EQ(A().finished, 0u);
    PlayAnim(&actor, 1, 1, 0, -1.5f);
    A().frame = 20.5f;
    StepAnim(&actor);
    EXPECT_FLOAT_EQ(A().frame, 30.0f);
    EXPECT_EQ(A().finished, 0u);
}

TEST_F(AnimPlayer, QueueTakesOverAtTheEndAndSignalsTheEndedOne) {
    PlayAnim(&actor, 0, 0, 0, 5.0f);
    PlayAnim(&actor, 2, 0, 1, -2.5f);  // starts from its last frame
    PlayAnim(&actor, 1, 1, 1, 0.0f);
    EXPECT_EQ(A().queueCount, 2);
    Steps(2);
    EXPECT_EQ(A().finished, 0u);
    StepAnim(&actor);  // 15 runs out of 0..10
    EXPECT_EQ(A().finished, 1u);
    EXPECT_EQ(A().current, 2);
    EXPECT_FLOAT_EQ(A().frame, 50.0f);
    EXPECT_FLOAT_EQ(A().speed, -2.5f);
    // The remaining request has moved down to slot 0, and the vacated slots are reset to their
    // empty values.
    EXPECT_EQ(A().queueCount, 1);
    EXPECT_EQ(A().queued[0], 1);
    EXPECT_FLOAT_EQ(A().queuedSpeed[0], 1.5f);  // its default, taken when it was queued
    EXPECT_EQ(A().queued[4], kAnimQueueEmpty);
    EXPECT_EQ(A().queuedLoop[4], 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(A().queuedSpeed[4], -1.0f);
    StepAnim(&actor);  // the signal lasts one tick once another plays
    EXPECT_EQ(A().finished, 0u);
    EXPECT_FLOAT_EQ(A().frame, 47.5f);
    Steps(4);  // 37.5 runs out of 40..50
    EXPECT_EQ(A().finished, 3u);
    EXPECT_EQ(A().current, 1);
    EXPECT_FLOAT_EQ(A().frame, 20.0f);
    EXPECT_EQ(A().loop, 1u);
    EXPECT_EQ(A().queueCount, 0);
    EXPECT_EQ(A().queued[0], kAnimQueueEmpty);
}

// A direct start would set the frame to 20. A queued request that finds nothing playing starts at
// once but keeps the old frame, even one outside its range.
TEST_F(AnimPlayer, QueueingWithNothingPlayingStartsAtTheKeptFrame) {
    A().frame = 7.0f;
    PlayAnim(&actor, 1, 0, 1, 0.0f);
    EXPECT_EQ(A().current, 1);
    EXPECT_FLOAT_EQ(A().frame, 7.0f);
    EXPECT_FLOAT_EQ(A().speed, 1.5f);
    EXPECT_EQ(A().queueCount, 0);
}

TEST_F(AnimPlayer, SixthQueuedRequestIsDropped) {
    // Something has to be playing first, or the first queued request would start instead of
    // waiting.
    PlayAnim(&actor, 0, 0, 0, 0.0f);
    // The requests are 0, 1, 2, 3, 0 and 1. Repeats are accepted, and the last one finds the five
    // slots full.
    for (uint32_t i = 0; i < 6; i++) PlayAnim(&actor, i % 4, 0, 1, 0.0f);
    EXPECT_EQ(A().queueCount, 5);
    const uint16_t want[5] = {0, 1, 2, 3, 0};
    for (int i = 0; i < 5; i++) EXPECT_EQ(A().queued[i], want[i]);
    ClearAnimQueue(&actor);
    EXPECT_EQ(A().queueCount, 0);
    for (uint16_t q : A().queued) EXPECT_EQ(q, kAnimQueueEmpty);
}

TEST_F(AnimPlayer, StartingClearsTheQueue) {
    PlayAnim(&actor, 0, 0, 0, 0.0f);
    PlayAnim(&actor, 1, 0, 1, 0.0f);
    PlayAnim(&actor, 2, 0, 0, 0.0f);
    EXPECT_EQ(A().queueCount, 0);
    EXPECT_EQ(A().queued[0], kAnimQueueEmpty);
}

TEST_F(AnimPlayer, ActorsWithoutAnimationTableAreLeftAlone) {
    Actor bare = {};
    PlayAnim(&bare, 1, 0, 0, 0.0f);
    StepAnim(&bare);
    AnimState noTable = {};
    // The index and count look valid, so the missing table is what has to stop both calls.
    noTable.current = 0;
    noTable.animCount = 3;
    bare.anim = &noTable;
    PlayAnim(&bare, 1, 0, 0, 0.0f);
    StepAnim(&bare);
    EXPECT_EQ(noTable.current, 0);
    EXPECT_EQ(noTable.frame, 0.0f);
}

// The index is checked against the table on each step. A bad one is logged and playback stops.
TEST_F(AnimPlayer, CurrentAnimationOutsideTheTableStops) {
    A().current = 12;
    StepAnim(&actor);
    EXPECT_EQ(A().current, -1);
    EXPECT_TRUE(log.Contains("animation 12 of 4 does not exist"));
}

TEST_F(AnimPlayer, FlagFourWithoutModelMakesNoAnimationState) {
    Actor plain = {};
    ActorAddComponents(&plain, kCompAnim);
    EXPECT_EQ(plain.anim, nullptr);
}

// A cue fires on exactly one tick as the frame passes it, at speeds that do not divide it.
TEST_F(AnimPlayer, FrameCueFiresOnceAtThirdSpeeds) {
    // At speed 0.6667 the frame is 4.6669 after seven steps and 5.3336 after eight, so the cue at
    // 5 fires on tick 8. At 1.3333 three steps give 3.9999, just short of 4, so that cue waits for
    // tick 4.
    struct Case {
        float speed;
        float cue;
        int wantTick;  // steps after the start on which the cue fires
    } cases[] = {
        {0.6667f, 0.0f, 0},  {0.6667f, 2.0f, 3},  {0.6667f, 4.0f, 6},  {0.6667f, 5.0f, 8},
        {1.3333f, 0.0f, 0},  {1.3333f, 4.0f, 4},  {1.3333f, 8.0f, 7},  {1.3333f, 6.0f, 5},
    };
    for (const Case& c : cases) {
        // Without this, a case with the same speed as the one before would carry on from the old
        // frame.
        PlayAnim(&actor, 3, 0, 0, 0.0f);
        PlayAnim(&actor, 0, 0, 0, c.speed);
        int fired = 0, at = -1;
        for (int tick = 0; tick <= 8; tick++) {
            if (AnimPassedFrame(&actor, c.cue)) {
                fired++;
                at = tick;
            }
            StepAnim(&actor);
        }
        EXPECT_EQ(fired, 1) << c.speed << " cue " << c.cue;
        EXPECT_EQ(at, c.wantTick) << c.speed << " cue " << c.cue;
    }
}

// The cue counts as passed while frame - cue is at least 0 and less than the speed. At speed 2 and
// cue 52 that covers 52 up to, but not including, 54. Standing still or running backwards passes
// nothing.
TEST_F(AnimPlayer, FrameCueEdges) {
    struct Case {
        float speed, frame, cue;
        bool want;
    } cases[] = {
        {2.0f, 52.0f, 52.0f, true},  {2.0f, 53.5f, 52.0f, true},  {2.0f, 54.0f, 52.0f, false},
        {2.0f, 51.9f, 52.0f, false}, {0.0f, 52.0f, 52.0f, false}, {-1.0f, 52.0f, 52.0f, false},
    };
    for (const Case& c : cases) {
        A().speed = c.speed;
        A().frame = c.frame;
        EXPECT_EQ(AnimPassedFrame(&actor, c.cue), c.want) << c.speed << " at " << c.frame;
    }
}

// The sampler looks one step ahead, at frame + speed: 4 + 1 = 5 is halfway to the quarter turn.
// 9.5 + 1 passes the last frame, 10, and wraps to the first key. The half turn about y negates the
// x and z parts.
TEST_F(AnimPlayer, HandOrientationIsTheTrackSeenHalfATurnAboutY) {
    const float s45 = sinf(0.25f * (float)kPi), s22 = sinf(0.125f * (float)kPi), c22 = cosf(0.125f * (float)kPi);
    ModelNode* node = kit.Node("wrist");
    node->rotKeys = kit.Track({{0, 0, 0, 1, 0}, {s45, 0, 0, s45, 10}});
    node->rotKeyCount = 2;
    struct Case {
        float frame, speed;
        Quat want;  // a turn about x comes out about -x
    } cases[] = {
        {4.0f, 1.0f, {-s22, 0, 0, c22}},
        {9.5f, 1.0f, {0, 0, 0, 1}},  // past the last frame: back to the first
        {10.0f, 0.0f, {-s45, 0, 0, s45}},
    };
    for (const Case& c : cases) {
        // Far from a unit quaternion, so the check fails if the hand is not written.
        gHand.rotation = {9, 9, 9, 9};
        SampleKeyframes(node, c.frame, 0, 10, c.speed);
        EXPECT_NEAR(QuatAbsDot(gHand.rotation, c.want), 1.0f, 1e-5f) << c.frame;
    }
}

}  // namespace
