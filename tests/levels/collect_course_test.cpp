// The assault course's collectibles through the real tick: the level opens with the restart at
// its post, the hand gathers the first row of gems in a combo (the HUD's counter pops and its card
// sparkles), and the greeting at tick 67 holds the world still while its page is open.
#include <cmath>

#include "levels/demo_world.h"
#include "core/progress.h"
#include "frontend/cheats.h"
#include "frontend/debris.h"
#include "frontend/hud.h"
#include "level/gems.h"
#include "level/powerups.h"
#include "level/restart.h"
#include "level/tips.h"
#include "render/bitmaps.h"
#include "world/actors.h"
#include "world/platforms.h"

namespace {

struct CollectCourse : DemoLevelWorld {
    FakeClock clock;
    void Tick(int n = 1) { ASSERT_EQ(RunLockstep(&clock, n), n); }
};

TEST_F(CollectCourse, TheCourseOpensGathersGemsAndPausesForItsGreeting) {
    gPlayerStats = PlayerStats{};
    gGemTotal = 0;  // the front end clears it before a level; started straight, the test does
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    EXPECT_EQ(gGemGroupList.count, 6);
    EXPECT_EQ(gGemTotal, 14u) << "the life marble does not count; the hopper in the yard carries one, the cracked slab hides one";
    EXPECT_EQ(gPowerUpList.count, 4);
    EXPECT_EQ(gTipList.count, 2u);
    Platform* post = RestartPlatform();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(RestartCountdown(), kRestartTicks);

    Tick();
    EXPECT_EQ(RestartCountdown(), kRestartTicks - 1);
    EXPECT_EQ(gHand.scale.x, 0.0f) << "hidden under the post";
    Tick(kRestartTicks - kRestartJumpTick - 1);
    EXPECT_EQ(RestartCountdown(), kRestartJumpTick);
    // Out of the post, the hand runs along the first row of gems, one a tick.
    Tick();
    GemGroup* row = gGemGroupList.head.next;
    ASSERT_EQ(row->count, 5);
    Gem* gem = row->members.next;
    for (int i = 0; i < 5; i++, gem = gem->next) {
        gHand.position = {gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
        Tick();
        EXPECT_EQ(gem->state, kGemAbsent) << "gem " << i;
        // The gem counter pops, and sparkles fly out from the card beside it.
        EXPECT_GT(gHud[kHudGems].scale, 1100) << "gem " << i;
        int sparkles = 0;
        for (const ScreenParticle& d : gScreenDebris)
            if (d.inUse && d.bitmap.next && fabsf(d.bitmap.x - 25.0f) < 30.0f && fabsf(d.bitmap.y - 27.0f) < 30.0f) sparkles++;
        EXPECT_GE(sparkles, 6) << "gem " << i;
    }
    EXPECT_EQ(gPlayerStats.gems, 5);
    EXPECT_EQ(gPlayerStats.score, 10 + 20 + 50 + 100 + 100);
    gHand.position = {0.0f, 20.0f, -300.0f};
    while (gFrameCount < 67) Tick();
    EXPECT_EQ(RestartCountdown(), 0);
    EXPECT_EQ(gHand.scale.x, gModelScale);
    // The greeting opens by itself and the world waits: the lift stands where it was. A cheat
    // code half entered before it is forgotten.
    gCheatEntry[0] = 2;
    gCheatEntryCount = 1;
    Tick();
    EXPECT_EQ(gTipOpen, 1);
    EXPECT_EQ(gCheatEntryCount, 0);
    EXPECT_EQ(gCheatEntry[0], 0xFF);
    EXPECT_EQ(gPaused, 1);
    Platform* lift = FindPlatform(1);
    ASSERT_NE(lift, nullptr);
    const Vec3 at = lift->actor.position;
    Tick(30);
    EXPECT_EQ(gPaused, 1);
    EXPECT_EQ(lift->actor.position.y, at.y);
    EXPECT_GE(gScreenBitmaps.count, 2u) << "the pane and the portrait";
}

}  // namespace
