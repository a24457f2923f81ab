// Tests of the screen fades: fading out and in, the second fade, the software modes' hurry,
// flashes and the tint.
#include <gtest/gtest.h>

#include <vector>

#include "core/config.h"
#include "frontend/fades.h"
#include "frontend/states.h"
#include "frontend/states.h"
#include "render/screenpass.h"
#include "level/level.h"
#include "core/model.h"
#include "world/fadeobjects.h"

namespace {

// TearDown runs SetUp again, so the fade globals go back to a clear screen in play for whatever
// test follows.
struct Fades : testing::Test {
    void SetUp() override {
        gRenderMode = 0;
        gTransitionFlags = 0;
        gGameState = GS_PLAY;
        gFadeLevel = gFadeTarget = gFade2Level = gFade2Target = 0;
    }
    void TearDown() override { SetUp(); }
    // The level is noted after each step, so element 0 is the result of the first step.
    std::vector<int> Steps(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; i++) {
            StepFade();
            out.push_back(gFadeLevel);
        }
        return out;
    }
};

TEST_F(Fades, FadeOutApproachesBlackAndCountsAsDoneFromTheFifteenthStep) {
    StartFadeOut();
    EXPECT_EQ(gFadeTarget, 300);
    EXPECT_FALSE(IsFadedOut());
    // Each step adds a sixth of the distance left to 300, cut to an integer: 300 / 6 = 50, then
    // 250 / 6 = 41 gives 91, then 209 / 6 = 34 gives 125.
    std::vector<int> want = {50, 91, 125, 154, 178, 198, 215, 229, 240, 250, 258, 265, 270, 275, 279};
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_FALSE(IsFadedOut()) << "before step " << i + 1;
        StepFade();
        EXPECT_EQ(gFadeLevel, want[i]) << "step " << i + 1;
    }
    EXPECT_TRUE(IsFadedOut());
    std::vector<int> rest = Steps(15);
    // At 295 a sixth of the remaining 5 is 0, so the level never reaches its target of 300. That
    // is why being faded out can't mean having arrived there.
    EXPECT_EQ(rest[9], 295);  // the 25th step
    EXPECT_EQ(rest.back(), 295);
    EXPECT_EQ(gFadePlane.alpha, 255);
}

TEST_F(Fades, FadeInSnapsToClearOnTheEighteenthStep) {
    StartFadeIn();
    std::vector<int> got = Steps(18);
    EXPECT_EQ(got[0], 250);
    // Falling steps round away from zero: a sixth of 250 is 41.67 and takes off 42, so 208, then
    // 35 for 173.
    EXPECT_EQ(got[1], 208);
    EXPECT_EQ(got[2], 173);
    EXPECT_EQ(got[15], 14);
    EXPECT_EQ(got[16], 11);
    // An ordinary step from 11 would leave 9; the snap finishes the fade instead of creeping on.
    EXPECT_EQ(got[17], 0);
    EXPECT_TRUE(IsFadedIn());
    EXPECT_EQ(gFadePlane.alpha, 0);
}

TEST_F(Fades, SecondFadeMovesInFixedSteps) {
    struct Case {
        int8_t state;
        bool out;
        int from, to, steps;
    } cases[] = {
        {GS_PLAY, false, 600, 0, 30},  // fade-in in a level: the star falls back 20 a step
        {GS_MENU, true, 0, 600, 12},   // fade-out in the menu: it rises 50 a step
    };
    for (const Case& c : cases) {
        gGameState = c.state;
        c.out ? StartFadeOut() : StartFadeIn();
        EXPECT_EQ(gFade2Level, c.from);
        for (int i = 0; i < c.steps; i++) {
            // Checking before each step that the end is not yet reached pins the exact count: 600
            // / 20 = 30 steps and 600 / 50 = 12.
            EXPECT_NE(gFade2Level, c.to) << "step " << i;
            StepFade();
        }
        EXPECT_EQ(gFade2Level, c.to);
    }
    // Outside levels and menus a fade has no star.
    gGameState = GS_LANGUAGE;
    StartFadeIn();
    EXPECT_EQ(gFade2Level, 0);
    StartFadeOut();
    EXPECT_EQ(gFade2Target, 0);
}

TEST_F(Fades, SoftwareModesHurryATransitionsFade) {
    gRenderMode = 1;
    gTransitionFlags = 1;
    StartFadeOut();
    std::vector<int> got = Steps(30);
    // The hurried step is a third of the distance instead of a sixth. It stalls at 298, where a
    // third of 2 is 0.
    EXPECT_EQ(got[0], 100);
    EXPECT_EQ(got.back(), 298);
    int doneAt = 0;
    StartFadeOut();
    // From 0 the levels run 100, 166, 210, 240, 260, 273, 282, so the seventh step passes the 279
    // that ends a normal fade-out.
    while (!IsFadedOut()) {
        StepFade();
        doneAt++;
    }
    EXPECT_LT(doneAt, 15);
    // Without a transition the software modes fade at the normal pace.
    gTransitionFlags = 0;
    StartFadeOut();
    StepFade();
    EXPECT_EQ(gFadeLevel, 50);
}

TEST_F(Fades, AFlashNeverCountsAsFadedOut) {
    // 280 lies above the level at which a fade-out counts as done, so the level alone can't decide
    // it; a flash differs in having 0 as its target.
    SetFade(255, 0, 0, 280);
    EXPECT_EQ(gTintColour[0], 255);
    EXPECT_FALSE(IsFadedOut());
    for (int i = 0; i < 30; i++) {
        StepFade();
        EXPECT_FALSE(IsFadedOut());
    }
    EXPECT_TRUE(IsFadedIn());
    StartFadeOut();
    EXPECT_EQ(gTintColour[0], 0);
}

TEST_F(Fades, TintColoursTheFadePlanesCorners) {
    // A triangle has three corners, and at most two triangles are coloured, so four triangles
    // still give 6 corners.
    struct Case {
        int16_t triangles;
        int coloured;
    } cases[] = {{2, 6}, {1, 3}, {4, 6}};
    for (const Case& c : cases) {
        // There is room for four triangles, and the -1 fill shows any corner written beyond the
        // expected ones.
        float shade[12 * 3];
        for (float& f : shade) f = -1.0f;
        Mesh mesh{};
        mesh.triCount = c.triangles;
        mesh.shade = shade;
        ModelNode root{};
        root.mesh = &mesh;
        ObjectModel model{};
        model.root = &root;
        gFadePlane.model = &model;
        SetTint(255, 0, 51);
        // The model and its mesh are locals of this pass, so the plane must drop them before they
        // go out of scope.
        gFadePlane.model = nullptr;
        for (int i = 0; i < 12; i++) {
            bool coloured = i < c.coloured;
            EXPECT_FLOAT_EQ(shade[3 * i], coloured ? 1.0f : -1.0f) << c.triangles << " corner " << i;
            // Shades are the colour bytes divided by 255: 51 / 255 = 0.2.
            EXPECT_FLOAT_EQ(shade[3 * i + 2], coloured ? 0.2f : -1.0f);
        }
    }
    SetTint(1, 2, 3);  // without its model only the colour is kept
    EXPECT_EQ(gTintColour[2], 3);
}

TEST_F(Fades, AFlashJumpsTheLevelAndKeepsTheTarget) {
    SetFade(0, 0, 255, 300);
    EXPECT_EQ(gFadeLevel, 300);
    // With the target still at 0, the following steps let the flash fade away by itself.
    EXPECT_EQ(gFadeTarget, 0);
    EXPECT_EQ(gTintColour[2], 255);
}

}  // namespace
