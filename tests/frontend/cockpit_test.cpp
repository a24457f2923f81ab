// Tests of the robot boss's cockpit: the shots it allows, the shield's hold on firing and on the
// crosshair, and the turret's limits.
#include "frontend/cockpit.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/maths.h"
#include "core/pads.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "player/hand.h"
#include "render/sprites.h"
#include "world/platforms.h"

namespace {

// The script runs once at frame 0 and the clock then jumps to 20, so each test starts with a
// cockpit that has already had one tick. Stick, buttons, shot count and shield are globals that
// outlive the fixture, which is why TearDown clears them.
struct Cockpit : testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitSpriteList();
        InitPlatformList();
        gActivePad = 0;
        gPads[0] = Pad{};
        gCameoRunning = 0;
        gFrameCount = 0;
        RobotCockpitScript();
        gFrameCount = 20;
    }
    void TearDown() override {
        gPads[0] = Pad{};
        gProjectileCountA = 0;
        gRobotShield = 0;
        gFrameCount = 0;
        InitSpriteList();
    }
    // The frame count moves on after the script call, so the first tick of a Run sees the count as
    // the test left it.
    void Run(int ticks) {
        for (int i = 0; i < ticks; i++) {
            RobotCockpitScript();
            gFrameCount++;
        }
    }
};

TEST_F(Cockpit, FiresOnlyWithTheShieldDownAndFewerThanEightShotsOut) {
    // The delay tells whether a shot was fired: 15 after one, 0 if none. Seven shots out still
    // allow an eighth, while eight hold fire.
    const struct {
        int32_t inFlight;
        bool shield;
        int32_t delay;
    } cases[] = {{0, false, 15}, {7, false, 15}, {8, false, 0}, {12, false, 0}, {0, true, 0}};
    for (const auto& c : cases) {
        // Without this the 15 left by the case before would hold back this case's shot.
        gCockpit.fireDelay = 0;
        gProjectileCountA = c.inFlight;
        gPads[0].held[kButZ] = c.shield;
        gPads[0].pressed[kButA] = 1;
        Run(1);
        EXPECT_EQ(gCockpit.fireDelay, c.delay) << c.inFlight << " " << c.shield;
        EXPECT_EQ(gRobotShield, c.shield ? 1u : 0u);
    }
    // A shot waits out its delay before the next.
    gPads[0].held[kButZ] = 0;
    gProjectileCountA = 0;
    gCockpit.fireDelay = 0;
    Run(1);
    Run(1);
    // The first tick fires and sets 15, the second counts down to 14. A second shot would have set
    // 15 again.
    EXPECT_EQ(gCockpit.fireDelay, 14);
}

TEST_F(Cockpit, TheShieldFadesTheCrosshairOutAndBack) {
    Run(40);
    // A gap of 3 has a truncated quarter of 0, so the alpha settles three short of its goal.
    EXPECT_EQ(gCockpit.crosshair.alpha, 237);  // a quarter of the way each tick, truncated
    gPads[0].held[kButZ] = 1;
    Run(2);  // the shield is read after the fade's step: the fade follows a tick later
    // A quarter of 237 would be 59, so the cap decides this step.
    EXPECT_EQ(gCockpit.crosshair.alpha, 237 - 20);  // at most 20 a tick
    Run(40);
    EXPECT_EQ(gCockpit.crosshair.alpha, 0);
    gPads[0].held[kButZ] = 0;
    Run(40);
    EXPECT_EQ(gCockpit.crosshair.alpha, 237);
}

// Both angles are kept around a full turn, not around 0: yaw stops at 2 pi plus or minus pi / 2,
// pitch between pi / 8 below 2 pi and pi / 4 above it. The second case starts at the first one's
// limits, so its 400 ticks must cover the whole range.
TEST_F(Cockpit, TheTurretTurnsAQuarterEitherWayAndPitchesWithinItsRange) {
    const float pi = (float)kPi;
    const struct {
        int16_t x, y;
        float yaw, pitch;
    } cases[] = {{79, 79, 3 * pi / 2, 9 * pi / 4}, {-79, -79, 5 * pi / 2, 15 * pi / 8}};
    for (const auto& c : cases) {
        gPads[0].stickX = c.x;
        gPads[0].stickY = c.y;
        Run(400);
        EXPECT_FLOAT_EQ(gCockpit.view.y, c.yaw);
        EXPECT_FLOAT_EQ(gCockpit.view.x, c.pitch);
    }
}

TEST_F(Cockpit, WithoutARestartPlatformTheHandStaysPut) {
    gPlayerBlock.gRestartPlatform = nullptr;
    gHand.position = {12.0f, 34.0f, 56.0f};
    gHand.velocity = {1.0f, 1.0f, 1.0f};
    // With no platform the velocity is still cleared, but the position is left alone; with one,
    // the hand takes the place of the platform's actor.
    Run(1);
    EXPECT_EQ(gHand.position.x, 12.0f);
    EXPECT_EQ(gHand.velocity.x, 0.0f);
    Platform seat{};
    seat.actor.position = {-5.0f, 6.0f, 7.0f};
    gPlayerBlock.gRestartPlatform = &seat;
    Run(1);
    EXPECT_EQ(gHand.position.z, 7.0f);
    // The seat is a local, so the global must let go of it before the test returns.
    gPlayerBlock.gRestartPlatform = nullptr;
}

}  // namespace
