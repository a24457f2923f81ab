// Tests of platforms: the list and its lookups, paths, spins, orbits, tilts, scale animations,
// crumbling, the movement sound, explosions and freeing.
#include <cmath>
#include <vector>

#include "core/components.h"
#include "core/gamestate.h"
#include "core/maths.h"
#include "world/actors.h"
#include "world/ambient.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world_fixture.h"

namespace {

// Runs platforms through UpdatePlatforms, one call per tick, and checks where they are and what
// state they are left in. Make builds a bare platform and links it into the global list, and Path
// adds points to one. The tests then attach spin, orbit, scale or crumble records by hand and step
// the list. Platforms and records come from a Jalloc pool that the fixture owns, so they last for
// one test. The ball, hand, rope table and hooks are global, and the tests that change them put
// them back.
struct Platforms : testing::Test {
    LogCapture log;
    // Jalloc hands out memory from this buffer, so blocks made in a test need no freeing. It
    // outlives the body of TearDown, since members are destroyed after it.
    std::vector<uint8_t> pool = std::vector<uint8_t>(4u << 20);
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        ResetActorLists();
        InitPlatformList();
        InitAmbientSounds();
        gFrameCount = 1;
        gGravity = 1.2f;
    }
    // The list is global and would otherwise keep pointers into a pool that is about to go away.
    void TearDown() override {
        InitPlatformList();
        gFrameCount = 0;
    }
    // Sets what a platform needs to be stepped without a model: no rotation, unit scale, full drag
    // and an alpha of 100. The tag may repeat or be 0, as the lookups allow for both.
    Platform* Make(int16_t tag = 0) {
        Platform* p = static_cast<Platform*>(Jalloc(sizeof(Platform), 1, "Platform"));
        p->actor.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        p->actor.scale = {1.0f, 1.0f, 1.0f};
        p->actor.groundDrag = 1.0f;
        p->actor.alpha = 100;
        p->flags = kPlatNoModel;
        p->tag = tag;
        AddPlatform(p);
        return p;
    }
    // Puts the points on the x axis, so position.x alone tells how far the platform has come. At
    // least one point is needed, because adding a point is what creates the path record written to
    // below.
    Platform* Path(const std::vector<float>& xs, uint16_t wait, float speed, float accel, uint32_t flags = 0) {
        Platform* p = Make();
        for (float x : xs) AddPathPoint(p, x, 0.0f, 0.0f, (int16_t)wait);
        p->pathSpeed = speed;
        p->path->acceleration = accel;
        p->flags |= flags;
        return p;
    }
};

// The points a path reaches in order, starting at its first, and that it never goes above its path speed.
TEST_F(Platforms, PathsVisitTheirPointsInOrderWithinTheirSpeed) {
    struct Case {
        const char* name;
        uint32_t flags;
        float accel;
        std::vector<int> visits;
    } cases[] = {
        {"ping-pong", kPlatPingPong, 0.5f, {0, 1, 2, 1, 0, 1, 2}},
        {"closed loop", 0, 0.5f, {0, 1, 2, 0, 1, 2, 0}},
        {"no acceleration record", kPlatPingPong, 0.0f, {0, 1, 2, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        // Drops the previous case's platform, so that one platform is stepped at a time.
        InitPlatformList();
        Platform* p = Path({0.0f, 30.0f, 60.0f}, 3, 4.0f, c.accel, c.flags);
        std::vector<int> seen{p->path->lastReached};
        // The limit of 400 ticks ends the loop if the platform gets stuck, and the comparison of
        // visits then fails.
        for (int t = 0; t < 400 && seen.size() < c.visits.size(); t++) {
            UpdatePlatforms();
            EXPECT_LE(p->actor.speed, 4.0f + 1e-4f) << c.name;
            // An arrival is the tick on which the wait has just been set to the full 3 and the
            // speed is 0. The check on the last point keeps it from being recorded twice.
            if (p->path->wait == 3 && p->actor.speed == 0.0f && p->path->lastReached != seen.back()) seen.push_back(p->path->lastReached);
        }
        EXPECT_EQ(seen, c.visits) << c.name;
        EXPECT_EQ(std::fmod(p->actor.position.x, 30.0f), 0.0f) << c.name << ": it rests exactly on a point";
    }
}

TEST_F(Platforms, PathWaitsAndStops) {
    // Held while the ball stands on it, then it moves off on the 7th tick after the ball is off.
    Platform* p = Path({0.0f, 30.0f}, 1, 4.0f, 0.5f);
    // Nobody stands on it in this test, so the countdown runs from the first tick.
    p->path->wait = -4;
    for (int t = 1; t <= 6; t++) {
        UpdatePlatforms();
        EXPECT_EQ(p->actor.position.x, 0.0f) << t;
    }
    UpdatePlatforms();
    EXPECT_GT(p->actor.position.x, 0.0f);
    // Waiting for good, and a single point that never moves.
    Platform* held = Path({0.0f, 30.0f}, 1, 4.0f, 0.5f);
    held->path->wait = -100;
    Platform* single = Path({5.0f}, 1, 4.0f, 0.5f);
    for (int t = 0; t < 20; t++) UpdatePlatforms();
    // The wait moves on by one, from -100 to -101, and stays there: 20 ticks do not turn it into a
    // countdown.
    EXPECT_EQ(held->path->wait, -101);
    EXPECT_EQ(held->actor.position.x, 0.0f);
    EXPECT_EQ(single->actor.position.x, 5.0f);
    // Stop flag 1 on a closed path stops it when point 0 comes round again.
    Platform* loop = Path({0.0f, 12.0f, 24.0f}, 1, 4.0f, 1.0f);
    // The flag asks for a stop and does not cause one at once. The platform starts at point 0,
    // makes the round, and gets kStopped added when it is back there.
    loop->pathStopFlags = kStopAtFirst;
    for (int t = 0; t < 200; t++) UpdatePlatforms();
    EXPECT_TRUE(loop->pathStopFlags & kStopped);
    EXPECT_EQ(loop->path->lastReached, 0);
    EXPECT_EQ(loop->actor.position.x, 0.0f);
}

// With the awaited rider on for 5 ticks, the platform leaves on tick 5 + 7 = 12. Code -4 answers
// to the ball and -10 to the hand. From -13 with nobody on, it leaves on tick 4, as if three of
// the seven had already passed. From -7 the ball standing for 3 ticks starts the count afresh,
// giving 3 + 7 = 10.
TEST_F(Platforms, APathHeldForTheBallOrTheHandLeavesSevenTicksAfterItsRiderIsOff) {
    // The hold code, who stands on the platform and for how many ticks; it leaves on the 7th
    // tick after the one it waits for is off (the other one standing there does not hold it).
    struct Case {
        int16_t wait;
        bool ball;
        int standing;
        int leaves;
    } cases[] = {{-4, true, 0, 7}, {-4, true, 5, 12}, {-4, false, 5, 7}, {-10, false, 9, 16},
                 {-10, true, 9, 7}, {-7, true, 3, 10}, {-13, false, 0, 4}};
    ActCol ballCol{}, handCol{};
    // The ball and hand are given local collision records below, so the real pointers are kept and
    // put back before those locals go out of scope.
    ActCol* const keptBall = gBall.col;
    ActCol* const keptHand = gHand.col;
    gBall.col = &ballCol;
    gHand.col = &handCol;
    for (const Case& c : cases) {
        InitPlatformList();
        Platform* p = Path({0.0f, 30.0f}, 1, 4.0f, 0.5f);
        p->path->wait = c.wait;
        int left = 0;
        // Stops at the first tick on which the platform has moved, and left stays 0 if that does
        // not happen within 30.
        for (int t = 1; t <= 30 && !left; t++) {
            ActCol& on = c.ball ? ballCol : handCol;
            on.platformNow = t <= c.standing ? p : nullptr;
            UpdatePlatforms();
            if (p->actor.position.x > 0.0f) left = t;
        }
        EXPECT_EQ(left, c.leaves) << c.wait << (c.ball ? " ball " : " hand ") << c.standing;
    }
    ballCol.platformNow = handCol.platformNow = nullptr;
    gBall.col = keptBall;
    gHand.col = keptHand;
}

// Index 7 does not exist on a path of two points. The update has to bring it into range before
// using it, and the second update must not repeat the message.
TEST_F(Platforms, APointOutsideThePathIsBroughtBackAndSaidOnce) {
    Platform* p = Path({0.0f, 30.0f}, 1, 4.0f, 0.5f);
    p->path->current = 7;
    p->path->wait = 0;
    UpdatePlatforms();
    UpdatePlatforms();
    EXPECT_LT(p->path->current, 2);
    const std::string text = log.Text();
    const size_t first = text.find("is outside its path");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("is outside its path", first + 1), std::string::npos) << "said once";
}

// The 21st point is refused and the count stays at 20. The number in the warning is not the tag,
// which is 0 for both platforms here.
TEST_F(Platforms, TooManyPointsAndOrbitersAreRefused) {
    Platform* p = Make();
    for (int i = 0; i < 21; i++) AddPathPoint(p, (float)i, 0.0f, 0.0f, 0);
    EXPECT_EQ(p->path->count, 20);
    EXPECT_TRUE(log.Contains("WARNING!! Platform 1 has too many POINTS!"));
    EXPECT_EQ(p->path->points[0]->wait, 1);  // a wait of 0 is stored as 1
    Platform* o = Make();
    // Having an orbit record is enough for the path point to be refused.
    o->orbit = static_cast<Plat_Orbit*>(Jalloc(sizeof(Plat_Orbit), 1, "Plat_Orbit"));
    AddPathPoint(o, 1.0f, 2.0f, 3.0f, 0);
    EXPECT_TRUE(log.Contains("WARNING!! Platform 2 cannot follow path - it is an orbiter"));
}

// Four stops lie a quarter turn, about 1.5708, apart. At 0.1 a tick the angle first passes that on
// tick 16, at about 1.6. Without a stop flag it rests there, slightly past the stop. With
// kStopAtNext it is set exactly on the stop and its speed becomes 0.
TEST_F(Platforms, SpinStopsAndPauses) {
    struct Case {
        const char* name;
        int16_t stopFlags;
        bool exact;  // on the stop angle and stopped for good
    } cases[] = {
        {"a quarter turn then a rest", 0, false},
        {"stop flag 2 ends at the first stop", kStopAtNext, true},
    };
    for (const Case& c : cases) {
        InitPlatformList();
        Platform* p = Make();
        Plat_Spin* s = NewPlatformSpin(p);
        s->axes[1] = 1;
        s->speed = 0.1f;
        s->stops = 4;
        s->stopIndex = 1;
        s->pause = 30;
        p->spinStopFlags = c.stopFlags;
        int t = 0;
        while (s->countdown == 0 && t < 100) UpdatePlatforms(), t++;
        EXPECT_EQ(t, 16) << c.name;
        EXPECT_NEAR(s->angles.y, (float)kPi / 2, 0.1f) << c.name;
        EXPECT_EQ(s->angles.y == WrapAngle((float)(kTwoPi / 4)), c.exact) << c.name;
        float at = s->angles.y;
        // The rest covers 29 more ticks without movement, and the 30th either moves it on or, with
        // the flag, leaves it where it is.
        for (int i = 0; i < 29; i++) UpdatePlatforms();
        EXPECT_EQ(s->angles.y, at) << c.name << ": it rests the pause";
        UpdatePlatforms();
        EXPECT_EQ(s->angles.y != at, !c.exact) << c.name;
        EXPECT_EQ(s->speed == 0.0f, c.exact) << c.name;
    }
}

// With one stop, the angle it starts from is already the stop, so the first update begins the
// pause. A negative countdown then marks a short run during which the platform can get clear of
// the stop instead of resting there again.
TEST_F(Platforms, ASingleStopRestsThenLeavesIt) {
    Platform* p = Make();
    Plat_Spin* s = NewPlatformSpin(p);
    s->axes[1] = 1;
    s->speed = 0.1f;
    s->stops = 1;
    s->pause = 5;
    UpdatePlatforms();  // at angle 0: the stop
    EXPECT_EQ(s->countdown, 5);
    for (int t = 0; t < 5; t++) UpdatePlatforms();
    EXPECT_EQ(s->countdown, -1);  // the pause ran out and a short run began
    UpdatePlatforms();
    UpdatePlatforms();
    EXPECT_EQ(s->countdown, 0);
    // More than two steps of 0.1, so the platform moved on several ticks after the pause.
    EXPECT_GT(s->angles.y, 0.25f);  // the short run carried it off the stop
}

// Starts from a tilt of 0.3 about x and gives it 400 ticks to level out. The limit of 0 is the
// edge case: it must not produce a NaN. A w of exactly 1 means that the last small remainder is
// removed too, not merely made smaller.
TEST_F(Platforms, TiltsRightThemselvesAndALimitOfZeroLevelsAtOnce) {
    for (float limit : {0.5f, 0.0f}) {
        InitPlatformList();
        Platform* p = Make();
        Plat_Spin* s = NewPlatformSpin(p);
        s->limit = limit;
        s->turnRate = 0.1f;
        p->flags |= kPlatSelfRight;
        p->actor.flags |= kPlatActorTilt;
        AxisAngle r{1.0f, 0.0f, 0.0f, 0.3f};
        AxisAngleToQuat(&p->actor.rotation, &r);
        for (int t = 0; t < 400; t++) UpdatePlatforms();
        EXPECT_FALSE(std::isnan(p->actor.rotation.w)) << limit;
        EXPECT_EQ(p->actor.rotation.w, 1.0f) << limit;
    }
}

// The turn speeds up and slows down by at most 0.05 a tick. The one larger change allowed is the
// drop to 0 when it settles, and the angle then equals the target exactly, with no tolerance in
// the check.
TEST_F(Platforms, LookAtTheHandTurnsByTheTurnRateAndSettles) {
    Platform* p = Make();
    Plat_Spin* s = NewPlatformSpin(p);
    s->axes[1] = 1;
    s->seek[1] = 1;
    s->turnRate = 0.05f;
    p->flags |= kPlatLookAtHand;
    gHand.position = {10.0f, 0.0f, 10.0f};  // yaw pi/4
    float before = 0.0f;
    for (int t = 0; t < 200; t++) {
        UpdatePlatforms();
        // Each tick the turn gains or loses at most the turn rate, or settles.
        float now = s->angularVelocity.y;
        EXPECT_TRUE(std::fabs(now - before) <= 0.05f + 1e-6f || now == 0.0f) << t;
        before = now;
    }
    EXPECT_EQ(s->angles.y, WrapAngle(std::atan2(10.0f, 10.0f)));
    EXPECT_EQ(s->angularVelocity.y, 0.0f);
    // The hand is global, so its position is put back for the tests that follow.
    gHand.position = {};
}

// The start angle is measured from +x towards +z, so a platform on the z axis starts at pi/2.
TEST_F(Platforms, OrbitsStartFromWhereThePlatformStands) {
    struct Case {
        Vec3 at;
        float start;
    } cases[] = {{{10, 0, 0}, 0.0f}, {{0, 0, 10}, (float)kPi / 2}};
    for (const Case& c : cases) {
        InitPlatformList();
        Platform* p = Make();
        p->orbit = static_cast<Plat_Orbit*>(Jalloc(sizeof(Plat_Orbit), 1, "Plat_Orbit"));
        p->orbit->axes[1] = 1;
        p->orbit->speed = 0.01f;
        p->actor.position = p->actor.prevPosition = c.at;
        // The fixture sets the frame count to 1, but the start angle is worked out in the update
        // at frame 0.
        gFrameCount = 0;
        UpdatePlatforms();
        EXPECT_NEAR(p->orbit->startAngle, c.start, 1e-6);
        gFrameCount = 1;
        // 100 ticks at 0.01 cover a whole radian, enough for a drifting radius to show.
        for (int t = 0; t < 100; t++) UpdatePlatforms();
        float r = std::sqrt(p->actor.position.x * p->actor.position.x + p->actor.position.z * p->actor.position.z);
        EXPECT_NEAR(r, 10.0f, 1e-3) << "it stays on its circle";
    }
}

// In four steps z goes from 1 to 4 and the state flips on that same tick, so no tick is lost at
// the end. The next update is the first step back: x drops by (2 - 1) / 4, from 2 to 1.75.
TEST_F(Platforms, AScaleAnimationWithoutPauseTurnsOnTheTickItReachesAnEnd) {
    Platform* p = Make();
    p->scaleAnim = static_cast<Plat_Str*>(Jalloc(sizeof(Plat_Str), 1, "Plat_Str"));
    p->scaleAnim->minimum = {1, 1, 1};
    p->scaleAnim->maximum = {2, 3, 4};
    p->scaleAnim->steps = 4;
    p->scaleAnim->state = 1;
    for (int t = 0; t < 4; t++) UpdatePlatforms();
    EXPECT_EQ(p->actor.scale.z, 4.0f);
    EXPECT_EQ(p->scaleAnim->state, -1);
    UpdatePlatforms();
    EXPECT_EQ(p->actor.scale.x, 1.75f);
}

TEST_F(Platforms, ACrumblingLedgeShakesFallsVanishesAndComesBack) {
    Platform* p = Make();
    p->crumble = static_cast<Plat_Crumb*>(Jalloc(sizeof(Plat_Crumb), 1, "Plat_Crumb"));
    // The position and the home are set together, because the ledge has to come back to where it
    // started.
    p->actor.position = p->crumble->home = {0.0f, 50.0f, 0.0f};
    p->crumble->delay = 40;
    p->crumble->fallTime = 20;
    p->crumble->fallFactor = 0.5f;
    // A nonzero counter is what starts the sequence, so no ball is needed here.
    p->crumble->counter = 1;  // stood on
    int hiddenAt = -1, fellAt = -1, backAt = -1;
    // The limit of 500 leaves room for the longest stage: hidden on tick 41, one past the delay of
    // 40, and back 400 ticks later on tick 441.
    for (int t = 1; t <= 500 && backAt < 0; t++) {
        UpdatePlatforms();
        if (fellAt < 0 && p->actor.position.y < 50.0f) fellAt = t;
        if (hiddenAt < 0 && (p->flags & kPlatHidden)) hiddenAt = t;
        if (hiddenAt > 0 && !(p->flags & kPlatHidden)) backAt = t;
    }
    EXPECT_EQ(fellAt, 20);
    EXPECT_EQ(hiddenAt, 41);
    EXPECT_EQ(backAt, 441);
    // Coming back restores the height and the full alpha as well as clearing the hidden flag.
    EXPECT_EQ(p->actor.position.y, 50.0f);
    EXPECT_EQ(p->actor.alpha, 100);
}

// The speed and acceleration are both 3 on a path 3 long, so the move is over quickly and the wait
// of 1000 keeps the platform still during the fade.
TEST_F(Platforms, TheMovementSoundFadesBySixtyOnceItStops) {
    Platform* p = Path({0.0f, 3.0f}, 1000, 3.0f, 3.0f);
    p->sound.sample = 36;
    p->sound.volume = 100;
    p->sound.pitch = 128;
    p->path->wait = 1;
    for (int t = 0; t < 3; t++) UpdatePlatforms();
    ASSERT_EQ(p->sound.handle.baseVolume, 180);
    std::vector<int32_t> fade;
    for (int t = 0; t < 4; t++) {
        UpdatePlatforms();
        fade.push_back(p->sound.handle.baseVolume);
    }
    // From 180 the volume goes down by 60 a tick and then stays at 0 instead of turning negative.
    EXPECT_EQ(fade, (std::vector<int32_t>{120, 60, 0, 0}));
    // A hidden platform does not start it again.
    p->actor.alpha = 0;
    // A jump in position would count as movement for a visible platform. With an alpha of 0 it
    // must stay silent.
    p->actor.position.x += 5.0f;
    UpdatePlatforms();
    EXPECT_EQ(p->sound.handle.baseVolume, 0);
}

// The lookups follow the order in which platforms were added, so tag 5 gives a first and then b.
// Tag 0 and negative tags are found like the others.
TEST_F(Platforms, LookupsByTag) {
    Platform* a = Make(5);
    Platform* untagged = Make(0);
    Platform* b = Make(5);
    Platform* negative = Make(-3);
    EXPECT_EQ(FindPlatform(0), untagged);
    EXPECT_EQ(FindPlatform(5), a);
    EXPECT_EQ(FindNextPlatform(a, 5), b);
    EXPECT_EQ(FindNextPlatform(b, 5), nullptr);
    EXPECT_EQ(FindPlatform(-3), negative);
    EXPECT_EQ(FindPlatform(9), nullptr);
    AddPlatform(a);  // already linked
    // Linking the same platform a second time changes nothing, so the count stays at four.
    EXPECT_EQ(gPlatformList.count, 4);
}

TEST_F(Platforms, APushSpreadsAlongARopeAndAFreedPlankIsSkipped) {
    Platform* planks[5];
    for (int i = 0; i < 5; i++) {
        planks[i] = Make((int16_t)(10000 + i));
        Plat_Spin* s = NewPlatformSpin(planks[i]);
        s->axes[0] = 1;
        s->damping = 0.9f;
    }
    // A rope is named by the tags of its first and last plank, and the tags between them make up
    // the rest. That is why the planks are numbered without gaps.
    gRopeTable[0] = {10000, 10004, 0.3f, 0};
    planks[2]->spin->angles.x = 0.5f;  // pushed down in the middle
    planks[2]->spin->pushAge = 0;
    // Three ticks are enough for the push to travel the two planks from the middle to an end.
    for (int t = 0; t < 3; t++) UpdatePlatforms();
    EXPECT_GT(planks[1]->spin->angles.x, 0.0f);
    EXPECT_GT(planks[3]->spin->angles.x, 0.0f);
    EXPECT_GT(planks[0]->spin->angles.x, 0.0f) << "it reaches the ends";
    FreePlatform(planks[1], false);
    // The rope entry still spans tag 10001, which no longer has a platform. The lookup finding
    // nothing there has to be survived.
    for (int t = 0; t < 3; t++) UpdatePlatforms();
    gRopeTable[0] = {};
}

// Global because the hook is a lambda without captures and cannot use a local of the test.
int gExitSteps = 0;

// The second platform has no exit code of 3 and adds nothing, so four ticks give a count of 4.
TEST_F(Platforms, ExitPostsRunTheirStepEveryTick) {
    Platform* exit = Make();
    exit->exitCode = 3;
    Make();
    auto kept = gPlatformExitHook;
    gPlatformExitHook = [](Platform* p) { gExitSteps += p->exitCode == 3; };
    for (int t = 0; t < 4; t++) UpdatePlatforms();
    gPlatformExitHook = kept;
    EXPECT_EQ(gExitSteps, 4);
}

int gFanSteps = 0;

// Every platform's fan or magnet gets the force zones' step once a tick, before its motion.
TEST_F(Platforms, TheForceZonesStepEveryPlatformOnceATick) {
    Make();
    Make();
    auto kept = gPlatformForceZoneHook;
    gPlatformForceZoneHook = [](Platform*) { gFanSteps++; };
    for (int t = 0; t < 3; t++) UpdatePlatforms();
    gPlatformForceZoneHook = kept;
    EXPECT_EQ(gFanSteps, 6);
}

// Compared with the freed platform's address and not followed, since the platform is gone by then.
const Platform* gForgotten = nullptr;

// Sets up one holder of each sort before the platform goes: a child, a teleport target, an actor
// standing on it, an ambient sound, an effect and a registered hook. A reference left behind in
// any of them would point at freed memory.
TEST_F(Platforms, FreeingClearsEveryHolder) {
    Platform* p = Make(1);
    Platform* child = Make(2);
    child->parent = p;
    Platform* pad = Make(3);
    pad->teleport = static_cast<Plat_Tele*>(Jalloc(sizeof(Plat_Tele), 1, "Plat_Tele"));
    pad->teleport->target = p;
    pad->teleport->enabled = 1;
    Actor* standing = static_cast<Actor*>(Jalloc(sizeof(Actor), 1, "Actor"));
    standing->col = static_cast<ActCol*>(Jalloc(sizeof(ActCol), 1, "Act_Col"));
    standing->col->platformNow = standing->col->platformBefore = p;
    AddActor(standing);
    AmbSnd sound{};
    // Linked by hand just after the list's head. It is a local, so it has to be unlinked again
    // before the test returns.
    sound.platform = p;
    sound.next = gAmbientSounds.next;
    sound.prev = &gAmbientSounds;
    gAmbientSounds.next->prev = &sound;
    gAmbientSounds.next = &sound;
    // Effects are not on the active actor list, so the pool has to be searched separately from the
    // actor above.
    Effect& effect = gEffectPool[0];
    effect.inUse = 1;
    effect.actor.col = static_cast<ActCol*>(Jalloc(sizeof(ActCol), 1, "Act_Col"));
    effect.actor.col->platformBefore = p;
    AddPlatformForgetHook([](const Platform* q) { gForgotten = q; });
    FreePlatform(p, false);
    EXPECT_EQ(effect.actor.col->platformBefore, nullptr);
    effect.inUse = 0;
    effect.actor.col = nullptr;
    EXPECT_EQ(standing->col->platformNow, nullptr);
    EXPECT_EQ(standing->col->platformBefore, nullptr);
    EXPECT_EQ(sound.platform, nullptr);
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(pad->teleport->target, nullptr);
    // A pad without a target must not stay enabled.
    EXPECT_EQ(pad->teleport->enabled, 0);
    EXPECT_EQ(gForgotten, p);
    EXPECT_EQ(gPlatformList.count, 2);
    UnlinkAmbientSound(&sound);
    for (auto& h : gPlatformForgetHooks)
        if (h && h != gPlatformForgetHooks[0]) h = nullptr;
}

// The flag is set on the parent alone. The grandchild has no direct link to it, so the removal has
// to pass down through the child, all within one update.
TEST_F(Platforms, AnExplodingParentTakesItsDescendants) {
    Platform* parent = Make(1);
    Platform* child = Make(2);
    Platform* grandchild = Make(3);
    Platform* other = Make(4);
    child->parent = parent;
    grandchild->parent = child;
    parent->flags |= kPlatExplode;
    UpdatePlatforms();
    EXPECT_EQ(gPlatformList.count, 1);
    EXPECT_EQ(FindPlatform(4), other);
    EXPECT_EQ(FindPlatform(3), nullptr);
}

// The child takes over the parent's movement, not its position, which is why its own height of 10
// is kept while x follows along.
TEST_F(Platforms, ChildrenFollowTheirParent) {
    Platform* parent = Path({0.0f, 40.0f}, 1, 2.0f, 2.0f);
    Platform* child = Make();
    child->parent = parent;
    child->actor.position = {0.0f, 10.0f, 0.0f};
    for (int t = 0; t < 30; t++) UpdatePlatforms();
    EXPECT_EQ(child->actor.position.x, parent->actor.position.x);
    EXPECT_EQ(child->actor.position.y, 10.0f);
}

}  // namespace
