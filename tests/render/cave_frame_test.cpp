// The cave's patch of snow through the real tick and the real frame: the hand walks onto it and
// leaves grey prints beside its translucent shadow, in the Direct3D mode and in a software mode,
// whose meshes, shadow, prints and panorama all come from the software banks; and the pieces of the
// cave, the wayroom, the assault course and the arenas are all drawable in the software modes.
#include "core/namehash.h"
#include "core/snapshot.h"
#include "level/level.h"
#include "levels/demo_world.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "render/quads.h"
#include "render/raster_fixture.h"
#include "swrender/swdraw.h"
#include "swrender/swframe.h"
#include "world/banks.h"
#include "world/collisiontri.h"

#include <vector>

namespace {

constexpr float kSnowNear = -120.0f, kSnowFar = -20.0f;  // the patch's z extent in the level source

int GreyPrints() {
    int n = 0;
    for (Decal* d = gDecalList.head.next; d && d != &gDecalList.head; d = d->next)
        n += d->texture == gFootprintTexture && d->alpha > 0 && d->r == 80;
    return n;
}

// A jump where the hand stands, left to land.
void JumpAndLand(FakeClock* clock) {
    PressFor(clock, kBindA, 3);
    int ticks = 0;
    while (gHand.stats->handState != HS_LAND && ticks++ < 60) ASSERT_EQ(RunLockstep(clock, 1), 1);
    ASSERT_EQ(gHand.stats->handState, HS_LAND);
}

// Walks the hand forward from its start onto the snow, where it jumps twice (a landing prints both
// feet, a step one) and walks on; then a third jump, and at its height the camera is put down
// beside it with the world held, so that the tick drawn shows the hand over its shadow with the
// prints behind it.
void WalkOntoTheSnow(FakeClock* clock) {
    stnewlevel(kLevelCave);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(clock, 20), 20);
    PressFor(clock, kBindStickUp, 14);
    ASSERT_GT(gHand.position.z, kSnowNear + 10.0f) << "on the patch";
    JumpAndLand(clock);
    PressFor(clock, kBindStickUp, 8);
    JumpAndLand(clock);
    PressFor(clock, kBindStickUp, 8);
    ASSERT_LT(gHand.position.z, kSnowFar) << "still on the patch";
    ASSERT_EQ(GreyPrints(), 6) << "each landing on the snow prints both feet, and the steps between print one each";
    PressFor(clock, kBindA, 3);
    for (int ticks = 0; gHand.shad->drop < 20.0f && ticks < 30; ticks++) ASSERT_EQ(RunLockstep(clock, 1), 1);
    ASSERT_GE(gHand.shad->drop, 20.0f) << "off the snow, over its shadow";
    gPaused = 1;
    const Vec3& h = gHand.position;
    gCameraEye.position = {h.x + 50.0f, h.y + 30.0f, h.z - 95.0f};
    gCameraLookAt.position = {h.x, h.y - gHand.shad->drop * 0.5f, h.z - 15.0f};
    const bool drawn = RunLockstep(clock, 1) == 1;
    gPaused = 0;
    ASSERT_TRUE(drawn);
}


struct CaveSnow : DemoLevelWorld {
    CaveSnow() { display = true; }
    FakeClock clock;
    void TearDown() override {
        PlatResetKeys();
        DemoLevelWorld::TearDown();
    }
};

TEST_F(CaveSnow, TheHandsPrintsOnTheSnowBesideItsShadow) {
    WalkOntoTheSnow(&clock);
    for (Decal* d = gDecalList.head.next; d != &gDecalList.head; d = d->next) {
        if (d->texture != gFootprintTexture) continue;
        EXPECT_EQ(d->targetAlpha, 120) << "a plain print on snow";
        EXPECT_EQ(d->fadeSpeed, 2);
        EXPECT_GE(d->position[2], kSnowNear);
    }
    ASSERT_NE(gHand.shad, nullptr);
    ASSERT_NE(gHand.shad->floor, nullptr);
    EXPECT_EQ(gHand.shad->floor->surface, 10) << "the shadow lies on the snow";
    ExpectPresentedGolden("level8_snow_prints");
}

struct SwCave : CaveSnow {
    LogCapture log;
    SwCave() { renderMode = 1; }
    void TearDown() override {
        CaveSnow::TearDown();
        gSwSmooth = 1;
        gDisplayScaleSetting = 0.4875;
        gSwDisplayScale = 0.4875;
    }
};

// Every triangle of the model's nodes names a texture the software modes draw: 64 texels wide.
void ExpectSoftwareTextured(const char* file) {
    SCOPED_TRACE(file);
    ObjectModel* m = nullptr;
    FindObject(&m, NameHash(file), file, 0);
    ASSERT_NE(m, nullptr);
    const Mesh* mesh = m->root->mesh;
    ASSERT_GT(mesh->triCount, 0);
    for (int t = 0; t < mesh->triCount; t++) {
        const TextureNode* node = TextureNodeOfHandle(mesh->textures ? mesh->textures[t] : 0);
        ASSERT_NE(node, nullptr) << "triangle " << t;
        EXPECT_EQ(node->width, 64u) << "triangle " << t;
    }
}

TEST_F(SwCave, TheCaveInTheSoftwareModeWithItsTexturesShadowAndPrints) {
    gDisplayScaleSetting = 0.975;
    gSwSmooth = 0;
    WalkOntoTheSnow(&clock);
    for (const char* file : {"cvfloor.ndo", "cvblock.ndo", "cvpost.ndo", "cvsnow.ndo"}) ExpectSoftwareTextured(file);
    for (const TextureRecord* t : {gShadowTexture, gFootprintTexture}) {
        ASSERT_NE(t, nullptr);
        const TextureNode* node = TextureNodeOfHandle(t->palette);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->width, 64u) << "the shadow and the print are drawn in the software modes";
    }
    const TextureNode* ball = TextureNodeOfHandle(gStageSnapshot.scene.ballTexture);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->width, 64u) << "the ball is drawn in its kind's picture";
    ASSERT_NE(gSwPalettePicture, nullptr);
    EXPECT_EQ(gSwPalettePicture->width, 640u);
    EXPECT_FALSE(log.Contains("Whoops, texture")) << log.Text();
    EXPECT_FALSE(log.Contains("not drawn")) << log.Text();
    ExpectPresentedGolden("sw_level8_snow_prints");
}

// Both levels whose pieces carry pictures load and run in the software mode with every piece drawable
// and nothing missing.
TEST_F(SwCave, TheCaveAndTheWayroomPiecesAreAllDrawable) {
    const struct {
        uint8_t level;
        const char* pieces[3];
    } cases[] = {{kLevelCave, {"cvfloor.ndo", "cvblock.ndo", "cvpost.ndo"}},
                 {kLevelWayroom, {"wyfloor.ndo", "wyblock.ndo", "wypost.ndo"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        log.Clear();
        stnewlevel(c.level);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        ASSERT_EQ(RunLockstep(&clock, 10), 10);
        for (const char* file : c.pieces) ExpectSoftwareTextured(file);
        EXPECT_FALSE(log.Contains("Whoops, texture")) << log.Text();
        EXPECT_FALSE(log.Contains("not drawn")) << log.Text();
        FreeLevel();
    }
}

// Every node of the model with triangles names, on each of them, a texture the software modes draw.
void ExpectEveryNodeSoftwareTextured(const ModelNode* node) {
    for (; node; node = node->sibling) {
        SCOPED_TRACE(node->name);
        for (int t = 0; t < node->mesh->triCount; t++) {
            const TextureNode* tex = TextureNodeOfHandle(node->mesh->textures ? node->mesh->textures[t] : 0);
            ASSERT_NE(tex, nullptr) << "triangle " << t;
            EXPECT_EQ(tex->width, 64u) << "triangle " << t;
        }
        ExpectEveryNodeSoftwareTextured(node->child);
    }
}

// The assault course and the boss and bonus arenas load and run in the software mode with every
// piece they place drawable, their props' parts too, and no texture missing.
TEST_F(SwCave, TheCourseAndTheArenasPiecesAreAllDrawable) {
    const struct {
        uint8_t level;
        std::vector<const char*> pieces;
    } cases[] = {
        {kLevelAssaultCourse,
         {"tvbeama.ndo", "tvblocka.ndo", "tvblockb.ndo", "tvblockc.ndo", "tvconea.ndo", "tvconeb.ndo", "tvcratea.ndo",
          "tvcrateb.ndo", "tvgatea.ndo", "tvhoopa.ndo", "tvhoopb.ndo", "tvpada.ndo", "tvpadb.ndo", "tvpadc.ndo",
          "tvpillara.ndo", "tvpillarb.ndo", "tvpillarc.ndo", "tvplanka.ndo", "tvplankb.ndo", "tvplankc.ndo",
          "tvrampa.ndo", "tvstepa.ndo", "tvstepb.ndo", "tvwalla.ndo", "tvwallb.ndo", "tvwater.ndo", "exitpost.ndo",
          "restpost.ndo"}},
        {kLevelAtlantisBoss, {"atbfloor.ndo", "atbblock.ndo", "atbpost.ndo"}},
        {kLevelAtlantisBonus, {"atxfloor.ndo", "atxblock.ndo", "atxpost.ndo"}},
        {kLevelCarnivalBoss, {"cabfloor.ndo", "cabblock.ndo", "cabpost.ndo", "rivalbox.ndo"}},
        {kLevelCarnivalBonus, {"caxfloor.ndo", "caxblock.ndo", "caxpost.ndo"}},
        {kLevelPiratesBoss, {"pcbfloor.ndo", "pcbblock.ndo", "pcbpost.ndo"}},
        {kLevelPiratesBonus, {"pcxfloor.ndo", "pcxblock.ndo", "pcxpost.ndo", "pcxwater.ndo"}},
        {kLevelPrehistBoss, {"prbfloor.ndo", "prbblock.ndo", "prbpost.ndo", "exitpost.ndo"}},
        {kLevelPrehistBonus,
         {"tunnel00.ndo", "tunnel01.ndo", "lava00.ndo", "lava01.ndo", "lava02.ndo", "lava03.ndo", "lava04.ndo",
          "lava05.ndo", "lava06.ndo", "lava07.ndo", "lava08.ndo", "lava09.ndo", "lava10.ndo"}},
        {kLevelFearBoss, {"ffbfloor.ndo", "ffbblock.ndo", "ffbpost.ndo", "exitpost.ndo"}},
        {kLevelSpaceBoss1, {"owbfloor.ndo", "owbblock.ndo", "owbpost.ndo", "owbfoot.ndo", "owbsocket.ndo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        log.Clear();
        stnewlevel(c.level);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        ASSERT_EQ(RunLockstep(&clock, 10), 10);
        for (const char* file : c.pieces) {
            SCOPED_TRACE(file);
            ObjectModel* m = nullptr;
            FindObject(&m, NameHash(file), file, 0);
            ASSERT_NE(m, nullptr);
            ExpectEveryNodeSoftwareTextured(m->root);
        }
        EXPECT_FALSE(log.Contains("Whoops, texture")) << log.Text();
        EXPECT_FALSE(log.Contains("not drawn")) << log.Text();
        FreeLevel();
    }
}

// The third software mode draws the hand's low model: it too wears the glove's picture.
struct SwCaveLowHand : SwCave {
    SwCaveLowHand() { renderMode = 3; }
};

TEST_F(SwCaveLowHand, TheLowHandIsDrawable) {
    stnewlevel(kLevelCave);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    ExpectSoftwareTextured("lopalvosw.ndo");
    EXPECT_FALSE(log.Contains("Whoops, texture")) << log.Text();
}

}  // namespace
