// Scene lights: linking, fading, turning and the snapshot of the scene values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/jalloc.h"
#include "core/snapshot.h"
#include "render/lights.h"
#include "support/log_capture.h"

namespace {

// Runs the light list through linking, fading, turning and publishing. Lights come from a Jalloc
// pool owned by the fixture, SetupLight gives them colour, target, angles and colour step, and
// AddLight links them so that UpdateLights moves them on by one tick. The list is global, so
// InitLights runs before and after each test, the second time while the pool still exists.
struct Lights : testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(64 * 1024);
    void SetUp() override {
        JallocInit(pool.data(), uint32_t(pool.size()));
        InitLights();
    }
    void TearDown() override { InitLights(); }
    static Light* New(int16_t countdown = -1) {
        Light* l = static_cast<Light*>(Jalloc(sizeof(Light), 1, "light"));
        l->countdown = countdown;
        l->maxStep = 1.0f;
        return l;
    }
};

TEST_F(Lights, LinkingSlotsAndTheLimitOfSeven) {
    Light* a = New();
    Light* b = New();
    AddLight(a), AddLight(b);
    AddLight(a);  // already linked: stays where it is
    EXPECT_EQ(gLights.count, 2);
    EXPECT_EQ(gLights.head.next, a);
    RemoveLight(a);
    // The new light's slot is the count at that moment: with a gone only b is linked, so c gets 1,
    // the slot b already has.
    Light* c = New();
    AddLight(c);
    EXPECT_EQ(b->slot, 1);
    EXPECT_EQ(c->slot, 1) << "slot ids repeat after a removal";
    for (int i = 0; i < 5; i++) AddLight(New());
    EXPECT_EQ(gLights.count, 7);
    LogCapture log;
    Light* eighth = New();
    AddLight(eighth);
    EXPECT_EQ(gLights.count, 7);
    // Read before RemoveLight, which frees the light even though it was never linked.
    EXPECT_EQ(eighth->next, nullptr);
    EXPECT_TRUE(log.Contains("Too many lights"));
    RemoveLight(eighth);  // unlinked: only freed
    EXPECT_EQ(gLights.count, 7);
}

TEST_F(Lights, CountdownKeepsTheColourThenFadesAndEnds) {
    Light* l = New(30);
    SetupLight(l, 200, 100, 50, 200, 100, 50, 0, 0, 20.0f);
    AddLight(l);
    // One tick short of the countdown of 30, so the colour must not have moved yet.
    for (int t = 0; t < 29; t++) UpdateLights();
    EXPECT_EQ(l->colour[0], 200.0f);
    EXPECT_EQ(gLights.count, 1);
    int ticks = 0;
    while (gLights.count && ticks < 100) UpdateLights(), ticks++;
    EXPECT_EQ(gLights.count, 0);
    // The colour runs 229 units toward black at 20 a tick: 12 steps, then gone once below 1.
    EXPECT_EQ(ticks, 13);
}

TEST_F(Lights, ColourStepsPastTheTargetAndBack) {
    Light* l = New();
    SetupLight(l, 100, 0, 0, 105, 0, 0, 0, 0, 8.0f);
    AddLight(l);
    UpdateLights();
    // The step has a fixed length and is not shortened near the target: 100 + 8 passes 105, and
    // the next step back gives 100 again.
    EXPECT_EQ(l->colour[0], 108.0f);
    UpdateLights();
    EXPECT_EQ(l->colour[0], 100.0f);
    // Nothing falls below 0.
    SetupLight(l, 3, 0, 0, 0, 0, 0, 0, 0, 8.0f);
    // 3 - 8 would be -5, and the channel is held at 0.
    UpdateLights();
    EXPECT_EQ(l->colour[0], 0.0f);
}

TEST_F(Lights, AnglesTurnAtMostTheStepAndSetTheDirection) {
    Light* l = New();
    SetupLight(l, 255, 255, 255, 255, 255, 255, 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(l->dryAngle[0], -0.5f);
    EXPECT_EQ(l->dryAngle[1], 1.0f);
    l->maxStep = 0.05f;
    l->targetAngle[0] = 0.7f;
    AddLight(l);
    int ticks = 0;
    while (std::fabs(l->angle[0] - 0.7f) > 1e-5f && ticks < 10) UpdateLights(), ticks++;
    // From 0.5 to 0.7 at 0.05 a tick takes four ticks. The loop's tolerance is there because these
    // floats are not exact.
    EXPECT_EQ(ticks, 4);
    // (0, 0, -1) about x by the first angle, then about y by the second.
    SetupLight(l, 255, 255, 255, 255, 255, 255, 0.0f, 0.0f, 0.0f);
    // SetupLight works out the direction itself, with no UpdateLights between.
    EXPECT_NEAR(l->direction[2], -1.0f, 1e-6f);
    SetupLight(l, 255, 255, 255, 255, 255, 255, 0.0f, float(M_PI / 2), 0.0f);
    EXPECT_NEAR(l->direction[0], -1.0f, 1e-6f);
    EXPECT_NEAR(l->direction[2], 0.0f, 1e-6f);
}

TEST_F(Lights, SceneValuesTravelInTheSnapshot) {
    SetAmbientLight(&gSceneLighting, 10, 20, 30);
    EXPECT_EQ(gAmbientRGB[2], 30.0f);
    EXPECT_EQ(gAmbientColour[1], 20);
    // The values differ from one another and from the zeroed SceneDraw, so a field left out or
    // swapped among those checked would show.
    gFogEnable = 1, gFogColour = 0x112233, gFogStart = 2, gFogStartDiv = 3, gDrawDistance = 1500;
    SceneDraw s{};
    PublishScene(&s);
    EXPECT_EQ(s.ambient[0], 10.0f);
    EXPECT_EQ(s.fogColour, 0x112233u);
    EXPECT_EQ(s.fogEnable, 1);
    EXPECT_EQ(s.fogStartDiv, 3.0f);
    EXPECT_EQ(s.drawDistance, 1500.0f);
    // These globals outlive the fixture, so they are put back by hand for later tests.
    SetAmbientLight(&gSceneLighting, 0, 0, 0);
    gFogEnable = 0, gFogColour = 0, gFogStart = 0, gFogStartDiv = 1, gDrawDistance = 3000;
}

}  // namespace
