// The intro and outro levels through the real tick: their turntable's animation times the
// scenes, drawing carries its node points round with it, and the shots, sparks and the fireball
// start from those points.
#include <cmath>

#include "levels/demo_world.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "enemies/projectiles.h"
#include "frontend/sequences.h"
#include "frontend/states.h"
#include "level/levelfile.h"
#include "world/actorlist.h"
#include "world/effects.h"

namespace {

struct Cutscene : DemoLevelWorld {
    LogCapture log;
    FakeClock clock;
    void Tick(int n = 1) { ASSERT_EQ(RunLockstep(&clock, n), n); }
    // Live shots of one type.
    static int Shots(int type) {
        int n = 0;
        for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next) n += p->type == type;
        return n;
    }
    // Live effects of one kind within a reach of a point.
    static int EffectsNear(int kind, const Vec3& at, float reach) {
        int n = 0;
        for (const Effect& e : gEffectPool)
            if (e.inUse && e.kind == kind && VecDist(&e.actor.position, &at) < reach) n++;
        return n;
    }
    static const Vec3& Point(int k) { return gCamColSpheres[k].centre; }
};

TEST_F(Cutscene, TheIntroPlaysItsShotsFromTheTurningCastle) {
    stnewlevel(kLevelIntro);
    ASSERT_EQ(gGameState, GS_PLAY_SKIPPABLE) << gErrorText;
    const Actor* main = FirstActiveActor();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->model, nullptr);
    EXPECT_EQ(main->model->hash, NameHash("inscene.ndo"));
    ASSERT_EQ(gCamColSphereCount, 10);
    Tick(3);
    // Drawing has put the node points where the turntable carries them, and they go round.
    const Vec3 spire = Point(5);
    EXPECT_GT(spire.y, 60.0f);
    Tick(20);
    EXPECT_GT(VecDist(&spire, &Point(5)), 1.0f);
    EXPECT_GT(EffectsNear(10, Point(5), 40.0f), 0) << "the spires glitter";
    while (gFrameCount < 360) Tick();
    EXPECT_GE(Shots(17), 2) << "the fountain";
    while (gFrameCount < 447) Tick();
    EXPECT_GE(Shots(4), 6) << "the burst";
    // The wizard's three bolts: kept, one placed sliding into its mark, then freed together.
    while (gFrameCount < 866) Tick();
    EXPECT_EQ(gIntroShotCount, 3);
    ASSERT_NE(gIntroShots[0], nullptr);
    const Vec3 mark = Point(2);
    const Vec3 at = gIntroShots[0]->body.position;
    EXPECT_LT(VecDist(&at, &mark), 4.0f * 10.0f + 20.0f);
    const int bolts = Shots(0);
    EXPECT_GE(bolts, 1);
    while (gFrameCount < 878) Tick();
    EXPECT_EQ(gIntroShotCount, 0);
    for (Projectile* shot : gIntroShots) EXPECT_EQ(shot, nullptr);
    EXPECT_LT(Shots(0), bolts);
    EXPECT_EQ(gGameState, GS_PLAY_SKIPPABLE);
}

TEST_F(Cutscene, TheOutroFireballSpiralsIntoTheWizardAndTheEndPictureFollows) {
    gOutroReached = 0;  // started from the menu: no video
    stnewlevel(kLevelOutro);
    ASSERT_EQ(gGameState, GS_PLAY_SKIPPABLE) << gErrorText;
    ASSERT_EQ(gCamColSphereCount, 9);
    const Actor* main = FirstActiveActor();
    ASSERT_NE(main, nullptr);
    while (main->anim->frame < 230.0f) Tick();
    EXPECT_GT(Shots(17) + Shots(6), 0) << "the wizard's debris";
    while (!gOutroFireball && gFrameCount < 600) Tick();
    ASSERT_NE(gOutroFireball, nullptr);
    const Vec3 start = gOutroFireball->body.position;
    EXPECT_EQ(gOutroFireball->type, 7);
    EXPECT_EQ(gOutroFireball->trail[0].r, 255);
    EXPECT_EQ(gOutroFireball->trail[0].g, 50);
    EXPECT_EQ(gOutroFireball->trail[0].b, 50);
    EXPECT_LT(VecDist(&start, &Point(1)), 20.0f);
    // It travels 8 a tick toward the wizard, off its straight path, and bursts on arrival.
    float farthestOff = 0.0f;
    int ticks = 0;
    while (gOutroFireball && ticks < 200) {
        Tick();
        ticks++;
        if (!gOutroFireball) break;
        const Vec3 base = gOutroFireballBase;
        farthestOff = fmaxf(farthestOff, VecDist(&base, &gOutroFireball->body.position));
    }
    EXPECT_EQ(gOutroFireball, nullptr);
    EXPECT_LT(ticks, 200);
    EXPECT_NEAR(farthestOff, 6.0f, 0.5f);
    EXPECT_GT(EffectsNear(19, Point(0), 60.0f), 0) << "the ring where it burst";
    // The scene runs to its end, and the end picture takes over.
    while (!gEndingDone && gFrameCount < 1000) Tick();
    EXPECT_TRUE(gEndingDone);
}

}  // namespace
