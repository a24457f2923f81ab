// Tests of restart points: the level's first post active from the parse, the 65-tick sequence
// with and without a returning ball, the ball arming a post, the time trial's posts, the one-tick
// restart of the last space boss and the hub's post by the door of the world just left.
#include <cmath>

#include "level_fixture.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/view.h"
#include "level/restart.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/hand.h"
#include "world/actors.h"
#include "world/platforms.h"
#include "world/worldfx.h"

namespace {

// Drives the restart code through the parser and then by direct calls. Posts writes a small level
// into memory and parses it, so the checks made straight after it see the state the parse leaves.
// From there the sequence test and the space boss test step UpdateRestart tick by tick, and the
// arming test calls PlatRestartPoint on one post with hand-set ball positions. Everything goes
// through globals such as gHand, gBall, gLevel and the camera eye, so SetUp and Posts must set
// them before anything is read.
struct RestartTest : LevelTest {
    void SetUp() override {
        LevelTest::SetUp();
        InitCamera();
        InstallRestartHooks();
        gLevel = 9;
        gWorld = 0;
        gBallReturnsToHand = 0;
        gPlayerControlLock = 0;
        gHand.position = gBall.position = {0.0f, 0.0f, 0.0f};
        LoadCourseBanks();
    }
    // The hub test points gPrevWorldHook at its own lambda, and a global outlives the test, so it
    // is cleared here before the base fixture tears down.
    void TearDown() override {
        gPrevWorldHook = nullptr;
        gPlayerControlLock = 0;
        LevelTest::TearDown();
    }
    // Restart posts at the given places, in file order, facing the given yaw.
    void Posts(std::initializer_list<Vec3> at, float yaw = 0.5f, uint8_t level = 9) {
        gLevel = level;
        LevelWriter w("POSTS");
        for (const Vec3& p : at) {
            w.Tag(kTagPlatform);
            w.Model("restpost.ndo");
            w.Tag(kTagPosition);
            w.Vec3(p.x, p.y, p.z);
            w.Tag(kTagRestartPoint);
            w.I16(3);
            w.F32(yaw);
        }
        w.End();
        Parse(w.bytes, level);
        ASSERT_NE(gGameState, GS_ERROR) << gErrorText;
    }
    // Walks the platform list from its head with no end check, so i must be below the number of
    // posts parsed. The tests rely on the list keeping file order.
    static Platform* PostAt(int i) {
        Platform* p = gPlatformList.head.next;
        while (i-- > 0) p = p->next;
        return p;
    }
};

TEST_F(RestartTest, TheFirstPostOpensTheLevelAndTheOthersWaitArmed) {
    Posts({{0, 30, 0}, {200, 30, 0}});
    Platform* first = PostAt(0);
    Platform* second = PostAt(1);
    EXPECT_EQ(RestartPlatform(), first);
    EXPECT_EQ(RestartCountdown(), kRestartTicks);
    EXPECT_EQ(first->restart->armed, 0);
    EXPECT_EQ(first->restart->number, 3);
    EXPECT_EQ(second->restart->armed, 1);
    EXPECT_EQ(second->restart->countdown, 0);
    // The camera opens behind the post: (0, 195, 169) turned by the yaw.
    Vec3 offset{0.0f, 195.0f, 169.0f}, turned;
    // Turning about Y leaves the height alone, so the eye is expected at 30 + 195 = 225 whatever
    // the yaw.
    VecRotateY(&turned, &offset, 0.5f);
    EXPECT_FLOAT_EQ(gCameraEye.position.x, turned.x);
    EXPECT_FLOAT_EQ(gCameraEye.position.y, 30.0f + turned.y);
    EXPECT_TRUE(gRestartRunningHook());
}

TEST_F(RestartTest, TheSequenceHidesTheHandThenItJumpsOutAndControlReturns) {
    struct Row {
        int tick;  // 1 is the sequence's first
        int16_t countdown;  // after the tick
        float handScale;
        bool hidden;  // held under the post, still
    };
    // The countdown after a tick is 65 minus the tick, so tick 31 leaves 34. Rows must stay in
    // rising tick order, because the loop below only ever looks at the next one.
    const Row rows[] = {
        {1, 64, 0.0f, true}, {29, 36, 0.0f, true}, {30, 35, 0.0f, true},
        {31, 34, 0.05f, false}, {55, 10, 0.05f, false}, {65, 0, 0.05f, false},
    };
    for (bool ballBack : {false, true}) {
        SCOPED_TRACE(ballBack ? "the ball comes back with the hand" : "the ball stays where it is");
        Fresh();
        InitCamera();
        Posts({{0, 30, 0}});
        gBallReturnsToHand = ballBack;
        gBall.position = {300.0f, 0.0f, 0.0f};
        const Vec3 post = PostAt(0)->actor.position;
        size_t next = 0;
        float jump = 0.0f, ballUp = 0.0f;
        // Runs five ticks past the end of the sequence, so the checks after the loop also show
        // that the countdown stays at 0.
        for (int tick = 1; tick <= 70; tick++) {
            UpdateRestart();
            if (tick == 1) {
                EXPECT_EQ(gPlayerControlLock, ballBack ? 75u : 45u);
                EXPECT_FLOAT_EQ(PostAt(0)->restart->targetScale, 0.8f) << "the post grows back";
            }
            // Velocities are read after the tick, so a countdown of 34 is tick 31, the first with
            // the hand shown, and 9 is tick 56, the one that starts from 10.
            if (RestartCountdown() == 34 && jump == 0.0f) jump = gHand.velocity.y;
            if (ballBack && RestartCountdown() == 9 && ballUp == 0.0f) ballUp = gBall.velocity.y;
            if (next < std::size(rows) && rows[next].tick == tick) {
                const Row& r = rows[next++];
                EXPECT_EQ(RestartCountdown(), r.countdown) << "tick " << tick;
                EXPECT_FLOAT_EQ(gHand.scale.x, r.handScale) << "tick " << tick;
                if (r.hidden) {
                    EXPECT_FLOAT_EQ(gHand.position.y, post.y - 12.0f) << "tick " << tick;
                    if (ballBack) { EXPECT_FLOAT_EQ(gBall.position.y, post.y + 1000.0f) << "tick " << tick; }
                }
            }
            // Not before the hand jumps out does the post start to shrink away; it is gone by 10.
            if (RestartCountdown() <= 10) { EXPECT_EQ(PostAt(0)->restart->targetScale, 0.0f) << "tick " << tick; }
        }
        // 1.2 * 5 + 3 = 9 for the hand; the ball below gets slightly more, 1.2 * 6 + 2 = 9.2.
        EXPECT_FLOAT_EQ(jump, 1.2f * 5.0f + 3.0f);
        if (ballBack) {
            EXPECT_FLOAT_EQ(ballUp, 1.2f * 6.0f + 2.0f) << "the ball pops out at 10";
        } else {
            EXPECT_FLOAT_EQ(gBall.position.x, 300.0f);
        }
        EXPECT_EQ(RestartCountdown(), 0);
        EXPECT_FALSE(gRestartRunningHook());
        EXPECT_EQ(gCameraFollowPoint, &gHand.position);
    }
}

TEST_F(RestartTest, TheBallDroppingThroughAnArmedPostMakesItTheRestartPoint) {
    Posts({{0, 30, 0}, {200, 30, 0}});
    Platform* second = PostAt(1);
    ASSERT_GT(second->actor.radius, 10.0f);
    struct Case {
        const char* name;
        Vec3 before, now;
        bool arms;
    };
    // The cases share one post and run in order: the third uses up its arming, so the fourth finds
    // it unarmed. The third also stops exactly at the post's height of 30, which still counts as
    // dropping through.
    const Case cases[] = {
        {"beside the post", {200.0f + second->actor.radius + 1.0f, 40, 0}, {200.0f + second->actor.radius + 1.0f, 20, 0}, false},
        {"rising through it", {200, 20, 0}, {200, 40, 0}, false},
        {"dropping through it", {200, 40, 0}, {200, 30, 0}, true},
        {"dropping again", {200, 40, 0}, {200, 20, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gBall.prevPosition = c.before;
        gBall.position = c.now;
        // An eye position found nowhere else in the test, so the z of 3 checked below can only
        // have been recorded when the post was taken.
        gCameraEye.position = {1, 2, 3};
        PlatRestartPoint(second);
        // Until the post is taken it is still armed and must not be the restart point; afterwards
        // it stays the restart point even in the case that arms nothing.
        EXPECT_EQ(RestartPlatform() == second, c.arms || second->restart->armed == 0);
        if (c.arms) {
            EXPECT_EQ(second->restart->armed, 0);
            EXPECT_EQ(second->restart->targetScale, 0.0f);
            EXPECT_FLOAT_EQ(second->restart->cameraPosition.z, 3.0f);
        }
    }
    // The post eases an eighth of the way to its target each tick.
    second->actor.scale = {1.0f, 1.0f, 1.0f};
    PlatRestartPoint(second);
    EXPECT_FLOAT_EQ(second->actor.scale.y, 0.875f);
}

TEST_F(RestartTest, OnTheTimeTrialOnlyTheFirstPostIsArmed) {
    // Set before Posts, since the checks follow the parse with no tick between.
    CurrentSlot()->difficulty = kTimeTrial;
    Posts({{0, 30, 0}, {200, 30, 0}, {400, 30, 0}});
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(PostAt(i)->restart->armed, 0);
        EXPECT_EQ(PostAt(i)->restart->targetScale, 0.0f);
    }
    CurrentSlot()->difficulty = kNormal;
}

TEST_F(RestartTest, TheLastSpaceBossRestartsInOneTick) {
    Posts({{50, 0, 70}}, 1.0f, kLevelSpaceBoss2);
    UpdateRestart();
    EXPECT_EQ(RestartCountdown(), 0);
    EXPECT_FLOAT_EQ(gHand.position.x, 50.0f);
    EXPECT_FLOAT_EQ(gHand.position.z, 70.0f);
    // The hand faces half a turn away from the post's yaw.
    EXPECT_FLOAT_EQ(gHand.angles.y, WrapAngle(1.0f + (float)kPi));
    EXPECT_FLOAT_EQ(gHand.scale.x, 0.5f);
    EXPECT_EQ(PostAt(0)->actor.alpha, 0);
    gLevel = 9;
}

TEST_F(RestartTest, TheHubsPostStandsByTheDoorOfTheWorldLeft) {
    // The hook has to be in place before the parse, which is when the post is moved from the
    // file's (5, 0, 5) to the door.
    gPrevWorldHook = [] { return (int8_t)2; };
    Posts({{5, 0, 5}}, 0.0f, kLevelHub3);
    const Platform* p = PostAt(0);
    EXPECT_EQ(p->actor.position.x, -1086.0f);
    EXPECT_EQ(p->actor.position.z, 630.0f);
    // 8.341593 is more than a full turn of about 6.283, so the expected yaw is wrapped before
    // comparing.
    EXPECT_FLOAT_EQ(p->restart->yaw, WrapAngle(8.341593f));
    Fresh();
    gPrevWorldHook = [] { return (int8_t)0; };
    Posts({{5, 0, 5}}, 0.25f, kLevelHub3);
    EXPECT_EQ(PostAt(0)->actor.position.x, 5.0f) << "from no world the post stays where the file put it";
    EXPECT_EQ(PostAt(0)->restart->yaw, 0.25f);
}

}  // namespace
