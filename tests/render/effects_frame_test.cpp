// A moment of the assault course through the real tick and frame: the hand carrying the ball walks
// up to the cracked slab, which breaks apart into pieces that end in smoke, shakes the view, sets
// sparks arcing to the wall and brings out a fast hand in a burst of stars; the hand takes it in a
// puff and scores the gem the slab hid. All of it drawn from the snapshot.
#include <algorithm>

#include "levels/demo_world.h"
#include "level/buzzers.h"
#include "level/puzzles.h"
#include "player/camera.h"
#include "player/hand.h"
#include "render/raster_fixture.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world/worldfx.h"

namespace {

// Ticks from the slab breaking to the picture: its pieces have ended in smoke and the taken fast
// hand has just burst into stars, while the score still rises, the sparks arc and the view shakes.
constexpr int kPictureTicks = 18;
constexpr int kFastHand = 5;

struct EffectsFrame : DemoLevelWorld {
    EffectsFrame() { display = true; }
    FakeClock clock;
    // What each tick spawned: a pool slot newly in use, or in use with another kind.
    bool wasInUse[kEffectPoolSize] = {};
    uint8_t wasKind[kEffectPoolSize] = {};
    int spawned[kEffectScoreKind + 1] = {};
    int mostPuffsInATick = 0;
    void Tick() {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        int puffs = 0;
        for (int i = 0; i < kEffectPoolSize; i++) {
            const Effect& e = gEffectPool[i];
            if (e.inUse && (!wasInUse[i] || wasKind[i] != e.kind) && e.kind <= kEffectScoreKind) {
                spawned[e.kind]++;
                puffs += e.kind == 21;
            }
            wasInUse[i] = e.inUse;
            wasKind[i] = e.kind;
        }
        mostPuffsInATick = std::max(mostPuffsInATick, puffs);
    }
    void ForgetSpawns() {
        std::fill(std::begin(spawned), std::end(spawned), 0);
        mostPuffsInATick = 0;
    }
};

TEST_F(EffectsFrame, TheHandBreakingTheCrackedSlabBringsSmokeStarsPuffsAScoreSparksAndAShake) {
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_NE(gLightningTexture, nullptr);
    ASSERT_GT(gEffectTextureSets[0].count, 0) << "the smoke frames are in the demo bank";
    PlayThroughOpening(&clock);
    Platform* slab = FindPlatform(30);
    Buzzer* sparks = FindBuzzer(nullptr, 6);
    ASSERT_TRUE(slab && slab->destruction && sparks);
    EXPECT_EQ(sparks->active, 0) << "the sparks wait for the slab";
    Puzzle* slabPuzzle = gPuzzleList.head.prev;

    // The hand carries the ball, so it takes a pick-up at once instead of casting it: the ball is
    // brought to it at its post and it takes hold as its holding state does.
    const Vec3 post = gHand.position;
    gBall.position = gBall.prevPosition = {post.x, post.y + 12.0f, post.z};
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(RunLockstep(&clock, 30), 30);
    if (gHand.beh && gHand.beh->accel == 0.0f) gHand.beh->accel = 0.5f;
    gBall.holder = &gHand;
    SetHandState(HS_HOLD_BALL);
    ASSERT_EQ(RunLockstep(&clock, 10), 10);
    const int32_t gems = gPlayerStats.gems;

    // The stick held right walks it from its post toward the wall; it is let go as the slab breaks.
    const KeyBinding kept = gKeyBindings[kBindStickRight];
    gKeyBindings[kBindStickRight] = {"", 0, VK_SPACE};
    PlatSetKey(VK_SPACE, true);
    for (int t = 0; t < 60 && slabPuzzle->times != 0; t++) {
        ForgetSpawns();  // the course's own sparkles, bubbles and the posts' puffs
        ASSERT_NO_FATAL_FAILURE(Tick());
        if (slabPuzzle->times != 0) {
            EXPECT_EQ(spawned[4], 0) << "nothing breaks before the hand is there";
        }
    }
    PlatSetKey(VK_SPACE, false);
    gKeyBindings[kBindStickRight] = kept;
    ASSERT_EQ(slabPuzzle->times, 0) << "the hand never reached the slab, it is at " << gHand.position.x << ", " << gHand.position.z;

    // The tick the hand got there: the slab broke into its pieces, the view shakes, the sparks arc.
    EXPECT_EQ(FindPlatform(30), nullptr);
    EXPECT_GT(spawned[4], 0) << "the pieces";
    EXPECT_GT(spawned[2], 0) << "their dust";
    EXPECT_GT(gCameraShake.ticksLeft, 0);
    EXPECT_TRUE(sparks->active && sparks->on);
    for (int t = 1; t < kPictureTicks; t++) ASSERT_NO_FATAL_FAILURE(Tick());

    EXPECT_GE(spawned[0], 12) << "the pieces end in smoke";
    EXPECT_GE(spawned[19], 6) << "the fast hand comes out, and goes, in a burst of stars";
    EXPECT_GE(mostPuffsInATick, 6) << "the hand changes in a puff as it takes it";
    EXPECT_GT(gPlayerStats.powerUpTimers[kFastHand], 0);
    EXPECT_GE(spawned[kEffectScoreKind], 1) << "the hidden gem dropped onto the hand and scored";
    EXPECT_EQ(gPlayerStats.gems, gems + 1);
    EXPECT_GT(gCameraShake.ticksLeft, 0);
    EXPECT_NE(gCameraUp.x, 0.0f) << "the shake rolls the view";
    EXPECT_NE(gRenderSnapshot.cameraUp.x, 0.0f);
    EXPECT_EQ(gRenderSnapshot.boltCount, 4u) << "the sparks' two bolts and the two of the beam across the run";
    EXPECT_GT(gRenderSnapshot.spriteCount, 10u);
    ExpectPresentedGolden("level9_effects_moment");

    // A moment later the sparks die away; the slab does not come back and the puzzle is spent.
    for (int t = 0; t < 20; t++) ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(sparks->on, 0);
    EXPECT_EQ(gRenderSnapshot.boltCount, 2u);
    EXPECT_EQ(FindPlatform(30), nullptr);
}

}  // namespace
