// The ball changing kind on the assault course, through the real tick and the real frame: the
// snapshot carries the ball's texture, and its colours cross over from the old kind's.
#include "levels/demo_world.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "render/raster_fixture.h"
#include "world/actors.h"

namespace {

struct BallKindsFrame : DemoLevelWorld {
    BallKindsFrame() { display = true; }
};

TEST_F(BallKindsFrame, TheRubberBallTurningIntoTheBowlingBallHalfWay) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    FakeClock clock;
    ASSERT_EQ(RunLockstep(&clock, 160), 160);
    ASSERT_NE(gBallTextureRecords[kBallRubber], nullptr);
    ASSERT_NE(gBallTextureRecords[kBallBowling], nullptr);
    EXPECT_EQ(gRenderSnapshot.scene.ballTexture, gBallTextureRecords[kBallRubber]->palette);
    ASSERT_NE(gRenderSnapshot.scene.ballMesh, nullptr);
    EXPECT_EQ(gRenderSnapshot.scene.ballMesh, gBall.model->root->mesh);
    // As the power-up code changes the kind: the blend first, then the kind.
    PrepareBallTextureBlend(kBallBowling);
    SetBallKind(kBallBowling);
    // Ten ticks into the twenty of the crossfade, the camera beside the resting ball.
    for (int tick = 0; tick < 10; tick++) {
        gCameraEye.position = {0.0f, 45.0f, 20.0f};
        gCameraLookAt.position = gBall.position;
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
    }
    EXPECT_EQ(gRenderSnapshot.scene.ballTexture, gBallTextureRecords[kBallBowling]->palette);
    ExpectPresentedGolden("level9_ball_kind_crossfade");
}

}  // namespace
