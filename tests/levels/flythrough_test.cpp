// The fly-throughs through the real tick in the demo's route: the butterfly flies its square
// round the ring of floors, the attract flight's camera follows it, and the show ends by itself.
#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/pads.h"
#include "enemies/enemies.h"
#include "frontend/levelflow.h"
#include "frontend/menu.h"
#include "frontend/states.h"
#include "levels/demo_world.h"
#include "player/camera.h"
#include "player/movement.h"

namespace {

struct FlyThrough : DemoLevelWorld {
    LogCapture log;
    FakeClock clock;
    ActBeh kept{};
    void SetUp() override {
        DemoLevelWorld::SetUp();
        kept = gActBehTable[51];
    }
    void TearDown() override {
        gActBehTable[51] = kept;
        gControllerConnected = 0;
        gFlyThrough = 0;
        DemoLevelWorld::TearDown();
    }
    void Tick(int n = 1) { ASSERT_EQ(RunLockstep(&clock, n), n); }
    // Runs the flight, noting which corners of the route the carrier came near and how high
    // it flew over the floors.
    struct Flight {
        bool corners[4] = {};
        float lowest = 1e9f, highest = -1e9f;
    };
    void Fly(int ticks, Flight* f) {
        const float corners[4][2] = {{0, 0}, {0, 1200}, {1200, 1200}, {1200, 0}};
        for (int i = 0; i < ticks && gGameState == GS_PLAY; i++) {
            Tick();
            const Vec3& p = gNmeArray[0].actor.position;
            for (int k = 0; k < 4; k++)
                if (std::hypot(p.x - corners[k][0], p.z - corners[k][1]) < 150.0f) f->corners[k] = true;
            if (gFrameCount > 40) f->lowest = std::min(f->lowest, p.y), f->highest = std::max(f->highest, p.y);
        }
    }
};

TEST_F(FlyThrough, TheAttractFlightsCameraFollowsTheCarrierRoundItsRouteAndTheShowEnds) {
    gControllerConnected = 1;
    setflythru();
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(gLevel, kLevelFlyThrough);
    ASSERT_GE(gNmeCount, 1);
    ASSERT_EQ(gNmeArray[0].actor.type, 51);
    EXPECT_FALSE(log.Contains("no model"));
    const Vec3 eyeStart = gCameraEye.position;
    Flight f;
    float farthest = 0.0f, trail = 0.0f;
    for (int i = 0; i < 1200 && gGameState == GS_PLAY; i++) {
        Fly(1, &f);
        farthest = std::max(farthest, VecDist(&gCameraEye.position, &eyeStart));
        if (gFrameCount > 100) trail = std::max(trail, VecDistXZ(&gCameraEye.position, &gNmeArray[0].actor.position));
    }
    EXPECT_GT(farthest, 800.0f) << "the camera flies with the carrier";
    EXPECT_LT(trail, 700.0f) << "and keeps up with it";
    for (int k = 0; k < 4; k++) EXPECT_TRUE(f.corners[k]) << "corner " << k;
    EXPECT_GT(f.lowest, -20.0f);  // it keeps itself over the floors, bobbing
    EXPECT_LT(f.highest, 200.0f);
    // With no key pressed the show ends at its last tick and goes back to the title.
    while (gGameState == GS_PLAY && gFrameCount < 2340 && !(gTransitionFlags & kTransitionPending)) Tick();
    EXPECT_EQ(gTransitionFlags & kTransitionPending, 0) << "not before its last tick, " << gFrameCount;
    while (gGameState == GS_PLAY && gFrameCount < 2350 && !(gTransitionFlags & kTransitionPending)) Tick();
    EXPECT_NE(gTransitionFlags & kTransitionPending, 0) << gFrameCount;
    for (int i = 0; i < 200 && gGameState == GS_PLAY; i++) Tick();
    EXPECT_NE(gGameState, GS_PLAY);
}

TEST_F(FlyThrough, TheLastFlightsCarrierFliesTheSameRoute) {
    setflythr2();
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(gLevel, kLevelFlyThrough2);
    ASSERT_GE(gNmeCount, 1);
    ASSERT_EQ(gNmeArray[0].actor.type, 51);
    Flight f;
    Fly(1200, &f);
    for (int k = 0; k < 4; k++) EXPECT_TRUE(f.corners[k]) << "corner " << k;
    EXPECT_GT(f.lowest, -20.0f);
    EXPECT_LT(f.highest, 200.0f);
}

}  // namespace
