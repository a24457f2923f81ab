// The camera on the assault course through the real tick: an eye brought down onto the floor is
// lifted clear of it at once and stays clear of it while it follows the hand.
#include "core/components.h"
#include "core/view.h"
#include "levels/demo_world.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"

namespace {

struct CameraCourse : CourseRun {
    void SetUp() override {
        CourseRun::SetUp();
        Start();
        PlayThroughOpening(&clock);
    }
    // How far below the point the floor lies; -1 with no floor.
    static float Drop(const Vec3& at) {
        CollisionTriangle* floor = nullptr;
        Platform* platform = nullptr;
        return FindFloor(&at, &floor, &platform, nullptr);
    }
};

TEST_F(CameraCourse, AnEyeDroppedOntoTheFloorIsLiftedClearAndKeptClear) {
    // Where the eye is now, brought down to 15 above the floor under it and sinking.
    const Vec3 high = {gCameraEye.position.x, gCameraEye.position.y + 300.0f, gCameraEye.position.z};
    const float below = Drop(high);
    ASSERT_GE(below, 0.0f) << "the eye stands over the course";
    const float floorY = high.y - below;
    gCameraEye.position = gCameraEye.prevPosition = {high.x, floorY + 15.0f, high.z};
    gCameraEye.velocity = {0.0f, -5.0f, 0.0f};
    Tick();
    EXPECT_NEAR(Drop(gCameraEye.position), 30.0f, 0.5f) << "lifted clear on the tick it touched";
    int touching = 0;
    for (int t = 0; t < 60; t++) {
        Tick();
        const float d = Drop(gCameraEye.position);
        EXPECT_GE(d, 0.0f) << "tick " << t;
        if (gCameraEye.col->contactTriangle[0]) {
            touching++;
            EXPECT_GE(d, 29.5f) << "tick " << t;
        }
    }
    EXPECT_GT(touching, 0) << "the eye touched the floor while it was kept clear";
    EXPECT_GT(Drop(gCameraEye.position), 30.0f) << "it rose back to its height above the hand";
}

}  // namespace
