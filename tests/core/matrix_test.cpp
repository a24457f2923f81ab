// Tests of matrix products, the matrix stacks' push, pop, underflow and overflow, and the view matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "core/maths.h"
#include "core/view.h"
#include "core/matrix.h"
#include "core/vecset.h"
#include "core_support.h"
#include "world/worldfx.h"

namespace {
// Checks matrix products, the two matrix stacks and the view matrix mostly by moving known points
// through the result and comparing where they land. Matrices are compared element by element,
// exactly unless a tolerance is given. The stacks, the world matrix and the camera are globals, so
// the stack tests start from a fresh initialisation. The tests call UseStackMatrix before they
// read the world matrix.
void ExpectMatrixEq(const Matrix& a, const Matrix& b, float eps = 0) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

Vec3 Apply(const Matrix& m, float x, float y, float z) {
    Vec3 r;
    TransformPoint(&m, x, y, z, &r.x, &r.y, &r.z);
    return r;
}

// The stacks are initialised for each test because the underflow and overflow tests leave them
// empty or full. The installed scratch object is also what the tests ask about logged messages.
class MatrixStacks : public testing::Test {
  protected:
    ScratchInstall install;
    void SetUp() override { InitMatrixStacks(); }
};

TEST(Matrices, ProductsApplyTheFirstMatrixFirst) {
    Matrix t, s, ts;
    MatrixTranslate(&t, 1, 0, 0);
    MatrixScale(&s, 2, 2, 2);
    // Scaling first takes x = 1 to 2 and the move then makes it 3; the other order would give 4.
    MultiplyMatrix(&s, &t, &ts);  // scale, then move
    Vec3 p = Apply(ts, 1, 0, 0);
    EXPECT_EQ(p.x, 3.0f);
    // The by-value form takes its arguments the other way round: the matrix applied first comes
    // second.
    Matrix byValue = MatrixProduct(MakeTranslationMatrix(1, 0, 0), MakeScaleMatrix(2, 2, 2));
    ExpectMatrixEq(byValue, ts);
    // out may be an input
    Matrix a = s;
    MultiplyMatrix(&a, &t, &a);
    ExpectMatrixEq(a, ts);

    Matrix moved = MakeTranslationMatrix(4, 5, 6);
    Vec3 o = Apply(moved, 0, 0, 0);
    EXPECT_EQ(o.x, 4.0f);
    EXPECT_EQ(o.y, 5.0f);
    EXPECT_EQ(o.z, 6.0f);
    ExpectMatrixEq(MatrixProduct(MakeIdentityMatrix(), moved), moved);
    Matrix zero = MakeZeroMatrix();
    for (float e : zero.m) EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(VecLengthSq(MakeVec3(1, 2, 2)), 9.0);
}

TEST(Matrices, RotationZ) {
    Matrix r = MakeRotationZ(kHalfPiF);
    Vec3 p = Apply(r, 1, 0, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    // A positive angle turns +x to -y here, the opposite sense to VecRotateAxis about axis 2,
    // which takes +x to +y. Swapping one for the other needs a change of sign.
    EXPECT_NEAR(p.y, -1.0f, 1e-6f);
}

TEST_F(MatrixStacks, PushPopAndWorldMatrix) {
    UseStackMatrix();
    ExpectMatrixEq(gWorldMatrix, MakeIdentityMatrix());
    Matrix t = MakeTranslationMatrix(1, 0, 0), s = MakeScaleMatrix(2, 2, 2);
    PushMatrix(&t);
    PushMatrix(&s);
    UseStackMatrix();
    EXPECT_EQ(Apply(gWorldMatrix, 1, 0, 0).x, 3.0f) << "the child is scaled, then the parent moves it";
    PopMatrix();
    UseStackMatrix();
    ExpectMatrixEq(gWorldMatrix, t);
    // Stack B is separate.
    PushMatrixB(&s);
    EXPECT_EQ(gMatrixStackA.top, 1);
    EXPECT_EQ(gMatrixStackB.top, 1);
    // Loading replaces the top slot without multiplying: slot 1 becomes the plain scale, not the
    // scale combined with the parent below it.
    LoadMatrix(&s);
    ExpectMatrixEq(gMatrixStackA.slots[1], s);
}

TEST_F(MatrixStacks, UnderflowIsLoggedAndHeld) {
    // Initialising leaves an identity in slot 0, and the first pop may remove it, which empties
    // the stack at -1. Only the next pop is an underflow; it is logged and the index stays at -1.
    PopMatrix();
    EXPECT_EQ(gMatrixStackA.top, -1);
    EXPECT_FALSE(install.Logged("underflow")) << "the first pop from slot 0 is silent";
    PopMatrix();
    EXPECT_EQ(gMatrixStackA.top, -1);
    EXPECT_TRUE(install.Logged("MatrixStack underflow"));
    EXPECT_TRUE(install.Logged("CRASHED POP MATRIX"));
    Matrix t = MakeTranslationMatrix(0, 7, 0);
    // On an empty stack there is no parent to multiply by, so the matrix goes into slot 0 as it
    // is.
    PushMatrix(&t);
    EXPECT_EQ(gMatrixStackA.top, 0);
    ExpectMatrixEq(gMatrixStackA.slots[0], t);
    LoadMatrix(&t);
    EXPECT_EQ(gMatrixStackA.top, 0);
}

TEST_F(MatrixStacks, OverflowIsRefused) {
    Matrix t = MakeTranslationMatrix(1, 0, 0);
    // Slot 0 is already taken by the identity, so one push fewer than the depth fills the stack.
    for (int i = 0; i < kMatrixStackDepth - 1; i++) PushMatrix(&t);
    EXPECT_EQ(gMatrixStackA.top, kMatrixStackDepth - 1);
    EXPECT_FALSE(install.Logged("overflow"));
    Matrix before = gMatrixStackA.slots[kMatrixStackDepth - 1];
    PushMatrixB(&t);
    PushMatrix(&t);
    EXPECT_EQ(gMatrixStackA.top, kMatrixStackDepth - 1);
    EXPECT_TRUE(install.Logged("MatrixStack overflow"));
    ExpectMatrixEq(gMatrixStackA.slots[kMatrixStackDepth - 1], before);
    UseStackMatrix();
    // Each accepted push added 1 to x, so 19 shows that the refused one left no trace.
    EXPECT_EQ(Apply(gWorldMatrix, 0, 0, 0).x, 19.0f);
}

TEST(ViewMatrix, KnownCameras) {
    // The arguments are eye, target, up and roll. An eye at the origin looking along +z with +y up
    // is the identity, so depth grows along +z.
    ExpectMatrixEq(MakeViewMatrix(0, 0, 0, 0, 0, 10, 0, 1, 0, 0), MakeIdentityMatrix());
    Matrix back = MakeIdentityMatrix();
    // Element 14 holds the z translation: with the eye at z = -100, the world origin is at depth
    // 100.
    back.m[14] = 100;
    ExpectMatrixEq(MakeViewMatrix(0, 0, -100, 0, 0, 0, 0, 1, 0, 0), back);
    // Looking along +x from (10, 2, 0): camera x is world -z, points ahead have positive depth.
    Matrix v = MakeViewMatrix(10, 2, 0, 20, 2, 0, 0, 1, 0, 0);
    Vec3 ahead = Apply(v, 15, 2, 0), right = Apply(v, 10, 2, -1), above = Apply(v, 10, 3, 0);
    EXPECT_NEAR(ahead.z, 5.0f, 1e-5f);
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
    EXPECT_NEAR(above.y, 1.0f, 1e-5f);
    // Roll turns the picture about the viewing axis.
    Matrix rolled = MakeViewMatrix(0, 0, 0, 0, 0, 10, 0, 1, 0, kHalfPiF);
    Vec3 r = Apply(rolled, 1, 0, 5);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_NEAR(r.z, 5.0f, 1e-6f);
}

TEST(ViewMatrix, CameraUpTurnsWithTheYaw) {
    gViewCamera = {{0, 0, -50}, {3, 1, 0}, 0.0f};
    // An upright up vector lies on the yaw axis, so all three yaws must give the same view.
    for (float yaw : {0.0f, 1.0f, 2.5f}) {
        gViewCamera.yaw = yaw;
        gViewCamera.up = {0, 1, 0};
        SetViewFromCamera();
        ExpectMatrixEq(gViewMatrix, MakeViewMatrix(0, 0, -50, 3, 1, 0, 0, 1, 0, 0));
    }
    float r = 0.2f, a = 0.9f;
    gViewCamera.up = {sinf(r), cosf(r), 0};
    gViewCamera.yaw = a;
    SetViewFromCamera();
    // The tilted up vector turned about y by the yaw, in the same sense as VecRotateY: its x part
    // sin(r) splits into cos(a) along x and -sin(a) along z.
    Vec3 up = {(float)(sinf(r) * cos(a)), cosf(r), (float)(-sinf(r) * sin(a))};
    ExpectMatrixEq(gViewMatrix, MakeViewMatrix(0, 0, -50, 3, 1, 0, up.x, up.y, up.z, 0), 1e-6f);
    // The camera is a global, so the tilt is taken out again before the test ends.
    gViewCamera.up = {0, 1, 0};
    SetViewIdentity();
    ExpectMatrixEq(gViewMatrix, MakeIdentityMatrix());
}
}  // namespace
