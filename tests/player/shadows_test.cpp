// Blob shadows: their heights over the floor and fading by camera distance, and their sizes by drop.
#include "physics_fixture.h"
#include "player/shadows.h"
#include "render/overlays.h"
#include "world/actors.h"

namespace {

TEST(ShadowSize, TheShadowShrinksAsItsCasterRises) {
    struct Case {
        float size, drop, half;
    } cases[] = {{10, 10, 10}, {10, 2, 10}, {10, 40, 5.625f}, {10, 160, (7 * 2.5f + 10) / 8}, {7.65f, 7.65f, 7.65f}};
    for (const Case& c : cases) EXPECT_NEAR(ShadowHalfWidth(c.size, c.drop), c.half, 1e-4f) << c.size << " " << c.drop;
}

struct ShadowHeights : PhysicsWorld {
    Act_Shad shad{};
    Mover* caster = nullptr;
    void SetUp() override {
        PhysicsWorld::SetUp();
        gLevel = 9;
        AddSolid(FloorSquare(0.0f, 0.0f, 0.0f, 200.0f));
        movers.emplace_back();
        caster = &movers.back();
        caster->actor.col = &caster->col;
        caster->actor.shad = &shad;
        caster->actor.flags = kActShadow;
        caster->actor.position = {0.0f, 25.0f, 0.0f};
        caster->col.sphereCount = 1;
        shad.alpha = shad.targetAlpha = 255;
        shad.alphaStep = 10;
        AddActor(&caster->actor);
    }
};

TEST_F(ShadowHeights, CastersFadeByCameraDistanceAndMeasureTheirDrop) {
    struct Case {
        int16_t type;
        float distance;
        uint8_t alphaBefore, alphaAfter;
        float drop;  // -2: not measured this tick
    } cases[] = {
        {10, 590, 255, 245, 25},    // an enemy beyond the fade distance fades out
        {10, 560, 100, 110, 25},    // and back in nearer
        {10, 650, 200, 200, -2},    // too far: left as it was
        {70, 590, 200, 210, 25},    // other types keep their own target
        {61, 300, 255, 255, -2},    // power-ups are not measured
    };
    for (const Case& c : cases) {
        caster->actor.type = c.type;
        caster->actor.cameraDistSq = c.distance * c.distance;
        shad.alpha = c.alphaBefore;
        shad.targetAlpha = c.type == 70 ? 255 : shad.targetAlpha;
        shad.drop = -2.0f;
        shad.floor = nullptr;
        UpdateShadowHeights();
        EXPECT_EQ(shad.alpha, c.alphaAfter) << c.type << " " << c.distance;
        EXPECT_NEAR(shad.drop, c.drop, 1e-3f) << c.type << " " << c.distance;
        if (c.drop > 0) {
            EXPECT_NEAR(shad.floorNormal.y, 1.0f, 1e-5f);
        }
    }
    gLevel = 46;  // the scripted levels measure nothing
    shad.drop = -2.0f;
    UpdateShadowHeights();
    EXPECT_EQ(shad.drop, -2.0f);
    gLevel = 9;
}

}  // namespace
