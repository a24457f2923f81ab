// The fade's star: its distance, its spin and when it is left out; the angle order of rotations.
#include <gtest/gtest.h>

#include <cmath>

#include "core/maths.h"
#include "core/snapshot.h"
#include "render/screenpass.h"
#include "core/model.h"

namespace {

// Checks how FadeStarFrame turns a published FadeDraw into a star to draw, and the turn order
// EulerToQuat builds. SetUp fills gFadeStar, Fade copies it by value into a FadeDraw, and
// FadeStarFrame reads that copy and answers whether the star is drawn. The spin is kept outside
// gFadeStar and carries from call to call, so it is reset before each test.
struct FadeStar : testing::Test {
    ObjectModel model{};
    void SetUp() override {
        gFadeStar = Actor{};
        gFadeStar.model = &model;
        gFadeStar.alpha = 128;
        gFadeStar.angles = {1.57f, 0.0f, 0.0f};
        ResetFadeStarSpin();
    }
    void TearDown() override { gFadeStar = Actor{}; }
    // The fade as published, with a copy of the star as it is now.
    static FadeDraw Fade(int16_t level2, int16_t fov, uint8_t level = 5) {
        FadeDraw f{};
        f.level2 = level2;
        f.fieldOfView = fov;
        f.gameLevel = level;
        f.star = gFadeStar;
        return f;
    }
};

TEST_F(FadeStar, DistanceAndWhenItIsDrawn) {
    // The distance follows level2, which must be above 0. With a field of view over 70 it is held
    // to 150: 600 at 71 gives 150, yet 100 at 90 stays 100, so these rows tell a cap from a
    // scaling.
    struct Case {
        int16_t level2, fov;
        uint8_t level;
        bool drawn;
        float z;
    } cases[] = {
        {0, 45, 5, false, 0},     {-20, 45, 5, false, 0}, {600, 45, 5, true, 600},
        {600, 71, 5, true, 150},  {600, 70, 5, true, 600}, {100, 90, 5, true, 100},
        {300, 45, 43, false, 0},  // never in the fly-through's level
    };
    for (const Case& c : cases) {
        FadeDraw f = Fade(c.level2, c.fov, c.level);
        Actor star{};
        EXPECT_EQ(FadeStarFrame(&f, &star), c.drawn) << c.level2 << " " << c.fov << " " << int(c.level);
        if (c.drawn) {
            EXPECT_FLOAT_EQ(star.position.z, c.z);
        }
    }
    gFadeStar.model = nullptr;
    // Taken while the model is null, f keeps that null after gFadeStar.model is put back, so the
    // second call must refuse too.
    FadeDraw f = Fade(600, 45);
    Actor star{};
    EXPECT_FALSE(FadeStarFrame(&f, &star)) << "no star model, no star";
    gFadeStar.model = &model;
    EXPECT_FALSE(FadeStarFrame(&f, &star)) << "drawing sees the star the fade was published with";
}

TEST_F(FadeStar, SpinsOnEachFrameEvenWhenInvisible) {
    FadeDraw f = Fade(600, 45);
    Actor a{}, b{}, c{};
    ASSERT_TRUE(FadeStarFrame(&f, &a));
    gFadeStar.alpha = 0;
    // This copy carries alpha 0, while f still holds 128. Its call draws nothing but must still
    // turn the star: from a to c is two steps of 0.12, and only 0.12 if the hidden frame did not
    // count.
    FadeDraw hidden = Fade(600, 45);
    EXPECT_FALSE(FadeStarFrame(&hidden, &b));
    gFadeStar.alpha = 128;
    ASSERT_TRUE(FadeStarFrame(&f, &c));
    EXPECT_NEAR(c.angles.z - a.angles.z, 0.24f, 1e-6);
    EXPECT_FLOAT_EQ(gFadeStar.angles.z, 0.0f) << "the game's record is never turned by drawing";
    Quat q;
    float angles[3] = {c.angles.x, c.angles.y, c.angles.z};
    EulerToQuat(&q, angles);
    EXPECT_FLOAT_EQ(c.rotation.w, q.w);
}

TEST(EulerToQuat, TurnsAboutYThenZThenX) {
    auto axis = [](float x, float y, float z, float a) {
        AxisAngle aa = {x, y, z, a};
        Quat q;
        AxisAngleToQuat(&q, &aa);
        return q;
    };
    Quat q;
    float none[3] = {0, 0, 0};
    EulerToQuat(&q, none);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);

    float yawOnly[3] = {0, 1.0f, 0};
    EulerToQuat(&q, yawOnly);
    Quat y = axis(0, 1, 0, 1.0f);
    EXPECT_FLOAT_EQ(q.y, y.y);
    EXPECT_FLOAT_EQ(q.w, y.w);

    float all[3] = {0.3f, 1.1f, -0.7f};
    EulerToQuat(&q, all);
    // The array holds the angles as x, y, z, but the product is built y, z, x, each result written
    // over its own first operand.
    Quat want = axis(0, 1, 0, 1.1f), z = axis(0, 0, 1, -0.7f), x = axis(1, 0, 0, 0.3f);
    QuatMultiply(&want, &want, &z);
    QuatMultiply(&want, &want, &x);
    EXPECT_FLOAT_EQ(q.x, want.x);
    EXPECT_FLOAT_EQ(q.y, want.y);
    EXPECT_FLOAT_EQ(q.z, want.z);
    EXPECT_FLOAT_EQ(q.w, want.w);
    // Another order gives another rotation.
    Quat other = axis(1, 0, 0, 0.3f);
    Quat yy = axis(0, 1, 0, 1.1f);
    QuatMultiply(&other, &other, &yy);
    QuatMultiply(&other, &other, &z);
    EXPECT_GT(fabsf(other.x - q.x) + fabsf(other.y - q.y), 1e-3f);
}

}  // namespace
