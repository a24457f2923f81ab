// The follow camera's rules on small fixtures: zoom steps and the lock, the zoom factors of a
// field of view, a fly-to and its return, the swing behind a runner and the floor clearance, and
// the look-at point leading a hand that faces across the view unless a script holds it, and the
// eye kept off the walls and floors it touches.
#include <cmath>

#include "core/maths.h"
#include "core/pads.h"
#include "core/view.h"
#include "physics_fixture.h"
#include "player/camera.h"
#include "world/actors.h"
#include "world/worldfx.h"

namespace {

struct CameraRules : PhysicsWorld {
    Act_Stats handStats{};
    void SetUp() override {
        PhysicsWorld::SetUp();
        gLevel = 9;
        gActivePad = 0;
        gPads[0] = Pad{};
        gHand = Actor{};
        gBall = Actor{};
        gHand.stats = &handStats;
        gFieldOfView = 45;
        UpdateZoomFactors(45);
        InitCamera();
    }
    void TearDown() override {
        gHand = Actor{};
        gPads[0] = Pad{};
        UpdateZoomFactors(45);
        InitCamera();
        PhysicsWorld::TearDown();
    }
    void Place(Vec3 eye, Vec3 lookAt) {
        gCameraEye.position = eye;
        gCameraLookAt.position = lookAt;
        gCameraEye.velocity = {0.0f, 0.0f, 0.0f};
    }
};

TEST_F(CameraRules, TheZoomButtonStepsThroughThreeDistancesUnlessLocked) {
    struct Case {
        uint8_t lock;
        int presses;
        int16_t zoom;
    } cases[] = {{0, 1, 2}, {0, 2, 0}, {0, 3, 1}, {1, 1, 1}, {1, 3, 1}};
    for (const Case& c : cases) {
        InitCamera();
        gCameraZoomLock = c.lock;
        Place({0.0f, 60.0f, -120.0f}, {0.0f, 20.0f, 0.0f});
        for (int k = 0; k < c.presses; k++) {
            gPads[0].pressed[kButCDown] = 1;
            UpdateCamera();
        }
        gPads[0].pressed[kButCDown] = 0;
        EXPECT_EQ(gCameraZoom, c.zoom) << (int)c.lock << " " << c.presses;
        EXPECT_FLOAT_EQ(gCamera.wantedDistance, 100.0f * gCameraZoomFactors[c.zoom]) << c.presses;
    }
}

TEST_F(CameraRules, ZoomFactorsFollowTheFieldOfViewAndSurviveAZeroOne) {
    struct Case {
        int16_t fov;
        float f0, f1, f2;
    } cases[] = {{45, 0.8f, 1.2f, 1.6f}, {90, 0.8f * 0.3535534f, 0.4242641f, 0.5656855f}, {200, 0.8f * 301.87f / 2828.4271f, 0.3f, 0.5f}};
    for (const Case& c : cases) {
        UpdateZoomFactors(c.fov);
        EXPECT_NEAR(gCameraZoomFactors[0], c.f0, 1e-4f) << c.fov;
        EXPECT_NEAR(gCameraZoomFactors[1], c.f1, 1e-4f) << c.fov;
        EXPECT_NEAR(gCameraZoomFactors[2], c.f2, 1e-4f) << c.fov;
        for (int16_t bad : {(int16_t)0, (int16_t)-5}) {
            UpdateZoomFactors(bad);  // the scripted levels' zero field of view keeps the last factors
            EXPECT_NEAR(gCameraZoomFactors[1], c.f1, 1e-4f) << bad;
            EXPECT_TRUE(std::isfinite(gCameraZoomFactors[0]));
        }
    }
}

TEST_F(CameraRules, AFlyToHoldsTheViewAndPutsTheCameraBackWhenItEnds) {
    Place({10.0f, 60.0f, -120.0f}, {10.0f, 25.0f, 0.0f});
    gCamera.targetHeight = 25.0f;
    const Vec3 eye = gCameraEye.position;
    const Vec3 sight = {300.0f, 40.0f, 300.0f};
    SetCameraFlyTo(500.0f, 200.0f, 500.0f, &sight, nullptr, 50, 7);
    EXPECT_EQ(gCameraFollowPoint, &sight);
    EXPECT_EQ(gCameraFlyFlags, 7u);
    for (int tick = 0; tick < 49; tick++) {
        UpdateCamera();
        UpdateCameraSteer();
        ASSERT_NE(gCameraFlyFrames, 0u) << tick;
        EXPECT_FLOAT_EQ(gCameraEye.position.x, 500.0f);  // the eye stays at the fixed view
    }
    UpdateCamera();
    EXPECT_EQ(gCameraFlyFrames, 0u);
    EXPECT_EQ(gCameraFlyFlags, 0u);
    EXPECT_EQ(gCameraFollowPoint, &gHand.position);
    EXPECT_FLOAT_EQ(gCameraEye.position.x, eye.x);
    EXPECT_FLOAT_EQ(gCameraEye.position.z, eye.z);
    EXPECT_FLOAT_EQ(gCameraLookAt.position.x, 10.0f);
    EXPECT_FLOAT_EQ(gCameraLookAt.position.y, 25.0f);
}

TEST_F(CameraRules, AFlyToLocksTheControlsForItsLengthHeldToWhatTheLockCounts) {
    const Vec3 sight = {300.0f, 40.0f, 300.0f};
    struct Case {
        uint32_t ticks, lock;
    } cases[] = {{50, 60}, {32757, 32767}, {40000, 32767}, {0xFFFFFFFFu, 32767}};
    const uint8_t state = gGameState;
    for (const Case& c : cases) {
        gGameState = GS_PLAY;
        gPlayerControlLock = 0;
        gCameraFlyFrames = 0;
        SetCameraFlyTo(500.0f, 200.0f, 500.0f, &sight, nullptr, c.ticks, 0);
        EXPECT_EQ(gPlayerControlLock, c.lock) << c.ticks;
    }
    gCameraFlyFrames = 0;
    gPlayerControlLock = 0;
    gGameState = state;
}

TEST_F(CameraRules, TheCameraSwingsBehindAHandRunningAcrossTheViewOnly) {
    // The eye looks down +z at the hand; the hand runs at 5 along its yaw.
    struct Case {
        float handYaw;
        int side;  // sign of the eye's sideways push: toward the runner's back
    } cases[] = {{0.0f, 0}, {(float)kPi, 0}, {0.2f, 0}, {(float)kPi / 2.0f, -1}, {(float)kPi * 1.5f, 1}, {(float)kPi / 4.0f, -1}};
    for (const Case& c : cases) {
        InitCamera();
        Place({0.0f, 60.0f, -120.0f}, {0.0f, 20.0f, 0.0f});
        gCamera.followDistance = 120.0f;
        gHand.angles.y = c.handYaw;
        gHand.velocity = {5.0f * sinf(c.handYaw), 0.0f, 5.0f * cosf(c.handYaw)};
        UpdateCamera();
        const float vx = gCameraEye.velocity.x;
        if (c.side == 0) {
            EXPECT_NEAR(vx, 0.0f, 1e-4f) << c.handYaw;
        }
        else EXPECT_GT(vx * (float)c.side, 0.5f) << c.handYaw;
    }
}

TEST_F(CameraRules, TheEyeNeverStaysLowerThanItsClearanceOnceItTouchesTheFloor) {
    AddSolid(FloorSquare(0.0f, 0.0f, 0.0f, 400.0f));
    struct Case {
        float y;
        bool lifted;
    } cases[] = {{12.0f, true}, {25.0f, true}, {31.0f, true}, {36.0f, false}};
    for (const Case& c : cases) {
        InitCamera();
        Place({0.0f, c.y, -120.0f}, {0.0f, 20.0f, 0.0f});
        gCameraEye.velocity.y = -2.0f;
        UpdateActor(&gCameraEye);  // the eye only notes what it touches
        ASSERT_NE(gCameraEye.col->contactTriangle[0], nullptr) << c.y;
        const float before = gCameraEye.position.y, vy = gCameraEye.velocity.y;
        UpdateCameraSteer();
        EXPECT_NEAR(gCameraEye.position.y, c.lifted ? 30.0f : before, 1e-3f) << c.y;
        EXPECT_FLOAT_EQ(gCameraEye.velocity.y, c.lifted ? vy * 0.5f : vy) << c.y;
    }
}

TEST_F(CameraRules, LookAnglesFaceTheLookAtPoint) {
    struct Case {
        Vec3 eye, lookAt;
        float yaw, pitch;
    } cases[] = {{{0, 0, -100}, {0, 0, 0}, 0.0f, 0.0f},
                 {{100, 0, 0}, {0, 0, 0}, (float)kPi * 1.5f, 0.0f},
                 {{0, 100, -100}, {0, 0, 0}, 0.0f, (float)kPi * 1.75f}};
    for (const Case& c : cases) {
        Place(c.eye, c.lookAt);
        CameraLookAngles();
        EXPECT_LT(AngleDiffAbs(gCameraYaw, c.yaw), 1e-4) << c.eye.x << " " << c.eye.y;
        EXPECT_LT(AngleDiffAbs(gCameraEye.angles.x, c.pitch), 1e-4) << c.eye.y;
    }
}

}  // namespace

namespace {

TEST_F(CameraRules, TheLookAtLeadsAHandFacingAcrossTheViewUnlessAScriptHoldsItOnTheHand) {
    constexpr float kHalfPi = 1.5707964f;
    struct Case {
        const char* what;
        float handYaw;
        bool heldEachTick;  // as the presentation and bonus scripts clear it every tick
        float minLead, maxLead;
    } cases[] = {
        {"facing right", kHalfPi, false, 10.0f, 45.0f},
        {"facing left", -kHalfPi, false, 10.0f, 45.0f},
        {"facing away", 0.0f, false, 0.0f, 0.01f},
        {"facing right, held", kHalfPi, true, 0.0f, 0.01f},
    };
    float leads[2] = {0.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitCamera();
        Place({0.0f, 60.0f, -120.0f}, {0.0f, 20.0f, 0.0f});
        gHand.position = {0.0f, 13.0f, 0.0f};
        gHand.velocity = {0.0f, 0.0f, 0.0f};
        gHand.angles.y = c.handYaw;
        for (int tick = 0; tick < 80; tick++) {
            if (c.heldEachTick) gCameraAimEasing = 0;
            UpdateCameraLookAt();
        }
        EXPECT_EQ(gCameraAimEasing, 1) << "allowed again after each look-at step";
        // Sideways in the view, which turns a little as the look-at point moves off the hand.
        const float lead = gCameraLookAt.position.x - gHand.position.x;
        const float dz = gCameraLookAt.position.z - gHand.position.z;
        const float off = sqrtf(lead * lead + dz * dz);
        EXPECT_GE(off, c.minLead);
        EXPECT_LE(off, c.maxLead);
        EXPECT_LE(fabsf(dz), 0.25f * fabsf(lead) + 0.01f);
        if (c.minLead > 0.0f) leads[c.handYaw > 0.0f ? 0 : 1] = lead;
    }
    EXPECT_LT(leads[0] * leads[1], 0.0f) << "the lead is to the side the hand faces";
}

}  // namespace

namespace {

// The eye's contacts as its collision notes them: a triangle's normal and the eye's distance from it.
struct CameraWalls : CameraRules {
    CollisionTriangle walls[kMaxContacts]{};
    void Touch(int k, Vec3 normal, float distance) {
        walls[k].normal = normal;
        gCameraEye.col->contactTriangle[k] = &walls[k];
        gCameraEye.col->contactDist[k] = distance;
    }
};

TEST_F(CameraWalls, TheEyeIsPushedOffWhatItTouchesOrStopsWhenStuckAgainstIt) {
    // A wall at the eye's +x side, facing -x; the eye's velocity and where the look-at point lies.
    struct Case {
        const char* what;
        Vec3 velocity;
        float lookAtX, distance;
        uint32_t stuck;
        float pushX;  // added to the eye's velocity in x
    } cases[] = {
        {"into the wall, looking through it", {4, 0, 0}, 200.0f, 10.0f, 0, -1.5f * 6.0f},
        {"along the wall, a little into it", {1, 0, 4}, -200.0f, 10.0f, 0, -1.5f * 6.0f},
        {"away from the wall", {-4, 0, 0}, -200.0f, 10.0f, 0, -1.5f},
        {"into the wall, held back, close", {4, 0, 0}, -200.0f, 9.0f, 1, -4.0f},
        {"into the wall, held back, not close", {4, 0, 0}, -200.0f, 15.0f, 0, 0.0f},
        {"standing still, looking through it", {0, 0, 0}, 200.0f, 0.0f, 0, -2.0f * 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitCamera();
        Place({0.0f, 60.0f, 0.0f}, {c.lookAtX, 60.0f, 0.0f});
        gCameraEye.velocity = c.velocity;
        Touch(0, {-1.0f, 0.0f, 0.0f}, c.distance);
        EXPECT_EQ(CameraAvoid(), c.stuck);
        if (c.stuck) {
            EXPECT_EQ(gCameraEye.velocity.x, 0.0f);
            EXPECT_EQ(gCameraEye.velocity.z, 0.0f);
        } else {
            EXPECT_NEAR(gCameraEye.velocity.x, c.velocity.x + c.pushX, 1e-4f);
            EXPECT_NEAR(gCameraEye.velocity.z, c.velocity.z, 1e-4f);
        }
    }
    InitCamera();
    EXPECT_EQ(CameraAvoid(), 0u) << "nothing touched";
    EXPECT_EQ(gCameraEye.velocity.x, 0.0f);
}

TEST_F(CameraWalls, TurningTheCameraIntoAWallStopsItAndHoldsTheButtonForTwentyTicks) {
    // Yaw 0: C-right pushes the eye toward -x. The contacts' normals and what the push does.
    struct Case {
        const char* what;
        Vec3 normal;
        bool stops, holds;
    } cases[] = {
        {"a wall a little askew", {0.9553365f, 0.0f, 0.2955202f}, true, true},
        {"a wall square on", {1.0f, 0.0f, 0.0f}, true, false},
        {"a wall it runs along", {0.0f, 0.0f, 1.0f}, false, false},
        {"the floor", {0.0f, 1.0f, 0.0f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitCamera();
        Place({0.0f, 60.0f, -120.0f}, {0.0f, 60.0f, 0.0f});
        gCameraYaw = 0.0f;
        gPads[0] = Pad{};
        gPads[0].held[kButCRight] = 1;
        Touch(0, c.normal, 20.0f);
        gCameraEye.position.y = 1000.0f;  // no floor below to lift it
        UpdateCameraSteer();
        const Vec3 v = gCameraEye.velocity;
        const float speed = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
        if (c.stops) {
            EXPECT_EQ(speed, 0.0f);
        } else {
            // It slides off what it touches, at the push's own speed.
            EXPECT_NEAR(speed, 16.0f, 1e-3f);
            EXPECT_GT(v.x * c.normal.x + v.y * c.normal.y + v.z * c.normal.z, 1.0f);
        }
        EXPECT_EQ(gCamera.wallHold[1], c.holds ? 20 : 0);
        EXPECT_EQ(gPads[0].latch[kButCRight], c.holds ? 1 : 0);
        if (!c.holds) continue;
        // The latch is held while the count runs down, whatever else happens to the pad.
        for (int tick = 1; tick <= 20; tick++) {
            gPads[0].latch[kButCRight] = 0;
            gCameraEye.col->contactTriangle[0] = nullptr;
            UpdateCameraSteer();
            EXPECT_EQ(gPads[0].latch[kButCRight], 1) << tick;
        }
        EXPECT_EQ(gCamera.wallHold[1], 0);
        gPads[0].latch[kButCRight] = 0;
        UpdateCameraSteer();
        EXPECT_EQ(gPads[0].latch[kButCRight], 0);
    }
}

}  // namespace
