// Tests of the shared maths: the random sequence, angles, vectors, boxes and quaternions.
#include <gtest/gtest.h>

#include <cmath>

#include "core/maths.h"
#include "core/matrix.h"
#include "core/actor.h"

namespace {
// Checks the shared maths against hand-worked values, against identities such as a quaternion
// times its inverse, and by reaching one result along two routes. Many tests walk a table of cases
// and hand the results to the two helpers below, which compare component by component. The default
// tolerance is for rounding; a tolerance of 0 marks results that must come out exactly. The random
// seed and the stored yaw rotation are globals, so the order of calls inside those tests matters.
constexpr float kEps = 1e-5f;

// Compares signs too, so q and -q fail here although they are the same rotation. Where either may
// come back, the caller has to line up the sign first.
void ExpectQuatNear(const Quat& a, const Quat& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
    EXPECT_NEAR(a.w, b.w, eps);
}

void ExpectVecNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The axes passed in are of unit length, for example (0.48, 0.6, 0.64), whose squares add up to 1.
Quat AxisQuat(float x, float y, float z, float angle) {
    AxisAngle r = {x, y, z, angle};
    Quat q;
    AxisAngleToQuat(&q, &r);
    return q;
}

TEST(Random, SequenceFromTheStartSeed) {
    SeedRandom();
    EXPECT_EQ(Random(0), 0u);
    EXPECT_EQ(gRandomSeed, 398623u) << "n = 0 leaves the seed";
    struct Step {
        uint32_t n, result, seed;
    } steps[] = {{1000, 522, 671522},   {1000, 823, 1982823},   {7, 3, 2278314},   {65536, 17663, 6767871},
                 {1, 0, 11128066},      {100, 95, 33183495},    {3, 2, 34535690},  {1000, 327, 101911327}};
    // Each step starts from the seed the previous one left, so the rows cannot be reordered. The
    // result is the new seed modulo n: 671522 % 1000 = 522 and 2278314 % 7 = 3.
    for (const Step& s : steps) {
        EXPECT_EQ(Random(s.n), s.result);
        EXPECT_EQ(gRandomSeed, s.seed);
    }
    SeedRandom();
    EXPECT_EQ(Random(1000), 522u) << "a level start repeats the sequence";
}

TEST(Random, TopBitRules) {
    struct Case {
        uint32_t before, after;
    } cases[] = {{0x80000000u, 0}, {0, 1}, {0x40000000u, 0xC0000000u}, {0xC0000000u, 0x40000001u}};
    // The seed is set directly and only its next value matters. The bound must not be 0, since
    // that would leave the seed alone. A seed of 0 moves on to 1, so the sequence does not stick
    // at zero.
    for (const Case& c : cases) {
        gRandomSeed = c.before;
        Random(0xFFFFFFFFu);
        EXPECT_EQ(gRandomSeed, c.after) << std::hex << c.before;
    }
    // Puts the global back to its start value after the forced seeds.
    SeedRandom();
}

TEST(Angles, DifferenceAndWrapTables) {
    struct Diff {
        double a, b, diff, abs;
    } diffs[] = {
        {0.1, 6.2, 0.1 - 6.2 + kTwoPi, kTwoPi - (6.2 - 0.1)},
        {-kPi, 0, kPi, kPi},
        {kPi, 0, kPi, kPi},
        {0.5, 0.25, 0.25, 0.25},
        {6.0, 0.1, 5.9 - kTwoPi, kTwoPi - 5.9},
    };
    // The signed difference is a - b taken the short way round: 6.0 and 0.1 give 5.9 - 2 pi, about
    // -0.383. Exactly half a turn comes out as +pi from either side. The comparison is exact, so
    // the order of operations in the expected expressions counts down to the last bit.
    for (const Diff& d : diffs) {
        EXPECT_EQ(AngleDiff(d.a, d.b), d.diff) << d.a << " " << d.b;
        EXPECT_EQ(AngleDiffAbs(d.a, d.b), d.abs) << d.a << " " << d.b;
    }
    struct Wrap {
        float in, out;
    } wraps[] = {
        {kTwoPiF, kTwoPiF},
        {-0.5f, kTwoPiF - 0.5f},
        {13.0f, 13.0f - kTwoPiF},
        {1.0f, 1.0f},
        {0.0f, 0.0f},
    };
    // A full turn is left as it is rather than becoming 0. Just one turn is added or taken off, so
    // 13 becomes about 6.717, still above 2 pi; an angle several turns out needs more than one
    // call.
    for (const Wrap& w : wraps) EXPECT_EQ(WrapAngle(w.in), w.out) << w.in;
    EXPECT_GT(WrapAngle(13.0f), kTwoPiF) << "one wrap only";
}

TEST(Angles, SafeAcosAndSinWave) {
    // Gives 0 at -1 as well, where plain acos would give pi, so a caller cannot tell opposite
    // directions from equal ones by this result.
    EXPECT_EQ(SafeAcos(-1.0), 0.0);
    EXPECT_EQ(SafeAcos(1.5), 0.0);
    EXPECT_EQ(SafeAcos(1.0), 0.0);
    EXPECT_DOUBLE_EQ(SafeAcos(0.0), acos(0.0));
    EXPECT_FLOAT_EQ(SinWave(10.0f, 5.0f, 10), (float)sin(1.5));
    EXPECT_EQ(SinWave(1.0f, 0.0f, 0), 0.0f);
}

TEST(Vectors, PlaneAndNormalisingRules) {
    Vec3 zero = {0, 0, 0};
    // A zero vector has no length to divide by and stays zero.
    VecNormalize(&zero);
    ExpectVecNear(zero, {0, 0, 0}, 0);
    Vec3 v = {3, 7, 4};
    // Only x and z are scaled, by their own length: 3 and 4 have length 5 and become 0.6 and 0.8,
    // while y stays 7. A vector with no horizontal part is left unchanged.
    VecNormalizeXZ(&v);
    ExpectVecNear(v, {0.6f, 7, 0.8f});
    Vec3 up = {0, 5, 0};
    VecNormalizeXZ(&up);
    ExpectVecNear(up, {0, 5, 0}, 0);

    // The nines in out reveal which components a call writes. The subtraction leaves y at 9, and
    // so does the blend, with x = 1 * 2 + 4 * 1 = 6 and z = 3 * 2 + 3 * 1 = 9.
    Vec3 a = {1, 2, 3}, b = {4, 6, 3}, out = {9, 9, 9};
    EXPECT_FLOAT_EQ(VecDist(&a, &b), 5.0f);
    EXPECT_FLOAT_EQ(VecDistXZ(&a, &b), 3.0f);
    VecSubXZ(&out, &b, &a);
    ExpectVecNear(out, {3, 9, 0}, 0);
    VecBlendXZ(&out, &a, 2, &b, 1);
    ExpectVecNear(out, {6, 9, 9}, 0);
    Vec3 perp;
    // Unlike the two calls above, this one does write y, as 0. The result is at right angles to b
    // in the plane: 4 * 3 + 3 * -4 = 0.
    VecPerpXZ(&perp, &b);
    ExpectVecNear(perp, {3, 0, -4}, 0);
    // The limit itself is kept: 0.0001 survives, and only a smaller magnitude becomes 0.
    float small = -0.00009f, big = 0.0001f;
    SnapToZero(&small);
    SnapToZero(&big);
    EXPECT_EQ(small, 0.0f);
    EXPECT_EQ(big, 0.0001f);
}

TEST(Vectors, Rotations) {
    Vec3 x = {1, 0, 0}, out;
    // The same sense as axis 1 in the table below: there +z goes to +x, so +x goes to -z.
    VecRotateY(&out, &x, kHalfPiF);
    ExpectVecNear(out, {0, 0, -1});
    // About each axis a quarter turn takes i onto j.
    struct Case {
        int8_t axis;
        Vec3 in, out;
    } cases[] = {{0, {0, 1, 0}, {0, 0, 1}}, {1, {0, 0, 1}, {1, 0, 0}}, {2, {1, 0, 0}, {0, 1, 0}}};
    for (const Case& c : cases) {
        VecRotateAxis(&out, &c.in, kHalfPiF, c.axis);
        ExpectVecNear(out, c.out);
    }
    // The axis-angle and quaternion forms agree with the rotation matrix.
    Quat q = AxisQuat(0.0f, 0.6f, 0.8f, 1.1f);
    Matrix m;
    QuatToMatrix(&q, &m);
    Vec3 p = {1, -2, 0.5f}, viaQuat, viaMatrix;
    VecRotateByQuat(&viaQuat, &p, &q);
    TransformPoint(&m, p.x, p.y, p.z, &viaMatrix.x, &viaMatrix.y, &viaMatrix.z);
    ExpectVecNear(viaQuat, viaMatrix);
    // A point on the axis must come back bit for bit, even after a turn of 2 radians.
    Vec3 onAxis = {0, 0.6f, 0.8f};
    AxisAngle r = {0, 0.6f, 0.8f, 2.0f};
    VecRotateAxisAngle(&out, &onAxis, &r);
    ExpectVecNear(out, onAxis, 0);
}

TEST(Boxes, BoundsAreInclusive) {
    // The box is a corner followed by its sizes. The vertical tolerance extends the top only: y =
    // 1.5 passes with 0.5 to spare, but y = -0.1 is still refused. The XZ test ignores height
    // altogether.
    Box box = {0, 0, 0, 2, 1, 2};
    struct Case {
        Vec3 p;
        bool in, inTol, inXZ;
    } cases[] = {
        {{2, 1, 2}, true, true, true},     {{0, 0, 0}, true, true, true},
        {{1, 1.5f, 1}, false, true, true}, {{2.01f, 0, 0}, false, false, false},
        {{1, -0.1f, 1}, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointInBox(&box, &c.p), c.in);
        EXPECT_EQ(PointInBoxTolY(&box, &c.p, 0.5f), c.inTol);
        EXPECT_EQ(PointInBoxXZ(&box, &c.p), c.inXZ);
    }
    Box empty = {0, 0, 0, -1, 1, 1};
    // The point lies between 0 and -1 in x, so it would pass if the ends were swapped for a
    // negative size.
    Vec3 inside = {-0.5f, 0.5f, 0.5f};
    EXPECT_FALSE(PointInBox(&empty, &inside)) << "a negative size holds nothing";
}

TEST(Quaternions, Identities) {
    Quat id = {0, 0, 0, 1}, q = AxisQuat(0.0f, 1.0f, 0.0f, 0.7f), r = AxisQuat(1.0f, 0.0f, 0.0f, -0.4f), out;
    QuatMultiply(&out, &q, &id);
    ExpectQuatNear(out, q, 0);
    // Negating the vector part gives the inverse only for a unit quaternion, which q is.
    Quat inverse = {-q.x, -q.y, -q.z, q.w};
    QuatMultiply(&out, &q, &inverse);
    ExpectQuatNear(out, id);
    // out may be an input
    Quat a = q;
    QuatMultiply(&a, &a, &r);
    QuatMultiply(&out, &q, &r);
    ExpectQuatNear(a, out, 0);

    AxisAngle back;
    QuatToAxisAngle(&back, &q);
    EXPECT_NEAR(back.angle, 0.7f, kEps);
    EXPECT_NEAR(back.y, 1.0f, kEps);
    QuatToAxisAngle(&back, &id);
    EXPECT_EQ(back.angle, 0.0f);
    EXPECT_EQ(back.y, 1.0f) << "no rotation gets the up axis";

    // Matrix and back, through each branch of the conversion.
    Quat samples[] = {q, r, AxisQuat(0, 0, 1, 3.0f), AxisQuat(1, 0, 0, 3.0f), AxisQuat(0, 1, 0, 3.0f),
                      AxisQuat(0.48f, 0.6f, 0.64f, 2.5f)};
    for (const Quat& s : samples) {
        Matrix m;
        QuatToMatrix(&s, &m);
        Quat t;
        MatrixToQuat(&m, &t);
        // The conversion may return either q or -q for the same rotation. A negative dot product
        // means the opposite one came back, so it is flipped before comparing.
        float sign = (t.w * s.w + t.x * s.x + t.y * s.y + t.z * s.z) < 0 ? -1.0f : 1.0f;
        ExpectQuatNear({t.x * sign, t.y * sign, t.z * sign, t.w * sign}, s, 1e-4f);
    }
    Quat doubled = {0, 0, 0, 2};
    Matrix m;
    QuatToMatrix(&doubled, &m);
    EXPECT_FLOAT_EQ(m.m[0], 1.0f) << "no unit length needed";
}

TEST(Quaternions, SlerpAndTurning) {
    Quat q0 = AxisQuat(0, 1, 0, 0.5f), q1 = AxisQuat(0, 1, 0, 1.5f), out;
    // The same rotation as q0 with every sign flipped. Halfway between the two must still be q0,
    // which shows that the interpolation takes the short way.
    Quat neg = {-q0.x, -q0.y, -q0.z, -q0.w};
    QuatSlerp(&q0, &neg, 0.5f, &out);
    ExpectQuatNear(out, q0);
    QuatSlerp(&q0, &q1, 0.5f, &out);
    ExpectQuatNear(out, AxisQuat(0, 1, 0, 1.0f));

    EXPECT_TRUE(QuatTurnToward(&q0, &q0, 0.01f, &out));
    ExpectQuatNear(out, q0, 0);
    // The rotations are 1 radian apart, which is an arc of 0.5 between the quaternions. A step of
    // 0.1 falls short and returns false; 0.6 covers the arc, returns true and gives the target
    // exactly.
    EXPECT_FALSE(QuatTurnToward(&q0, &q1, 0.1f, &out));
    EXPECT_TRUE(QuatTurnToward(&q0, &q1, 0.6f, &out));
    ExpectQuatNear(out, q1, 0);

    EXPECT_TRUE(QuatTurnTowardAlt(&q0, &q0, 0.01f, &out));
    Quat from = q0, near = AxisQuat(0, 1, 0, 0.6f);
    float before = fabsf(from.y - near.y);
    // This variant reports arrival when the two start out equal, but not while closing in: 2000
    // steps leave under a tenth of the gap and still return false. A loop waiting for true would
    // keep waiting.
    for (int i = 0; i < 2000; i++) {
        ASSERT_FALSE(QuatTurnTowardAlt(&from, &near, 0.01f, &from)) << i;
    }
    EXPECT_LT(fabsf(from.y - near.y), before / 10) << "closes in without arriving";
}

TEST(Quaternions, FromUpAndFromNormal) {
    struct Case {
        Vec3 dir;
    } dirs[] = {{{0, 0, 1}}, {{0.6f, 0.8f, 0}}, {{0, -0.6f, -0.8f}}, {{0.48f, 0.6f, 0.64f}}};
    for (const Case& c : dirs) {
        Quat q;
        QuatFromUpToDir(&q, &c.dir);
        Vec3 up = {0, 1, 0}, got;
        Matrix m;
        QuatToMatrix(&q, &m);
        TransformPoint(&m, up.x, up.y, up.z, &got.x, &got.y, &got.z);
        ExpectVecNear(got, c.dir, 1e-4f);
    }
    Quat q;
    Vec3 up = {0, 1, 0}, down = {0, -1, 0}, none = {0, 0, 0};
    QuatFromUpToDir(&q, &up);
    ExpectQuatNear(q, {0, 0, 0, 1}, 0);
    // Straight down is half a turn from up and has no single axis, so a fixed one, -z, is used. A
    // zero direction gets the same result.
    QuatFromUpToDir(&q, &down);
    ExpectQuatNear(q, {0, 0, -1, 0}, 0);
    QuatFromUpToDir(&q, &none);
    ExpectQuatNear(q, {0, 0, -1, 0}, 0);

    Actor actor{};
    actor.angles.y = 0.8f;
    // A level surface leaves pure yaw. The call also stores the yaw it used in a global, which the
    // test reads afterwards.
    QuatFromYawAndNormal(&actor, &q, &up);
    ExpectQuatNear(q, AxisQuat(0, 1, 0, 0.8f));
    EXPECT_EQ(gYawAxisAngle.angle, 0.8f);
    // On a slope the actor's up points along the surface normal, whatever its yaw.
    Vec3 slope = {0.6f, 0.8f, 0.0f}, slopeUp;
    actor.angles.y = 0.3f;
    QuatFromYawAndNormal(&actor, &q, &slope);
    Matrix sm;
    QuatToMatrix(&q, &sm);
    TransformPoint(&sm, 0, 1, 0, &slopeUp.x, &slopeUp.y, &slopeUp.z);
    ExpectVecNear(slopeUp, slope, 1e-4f);
    actor.angles.y = 0.8f;
    QuatFromYawAndNormal(&actor, &q, &down);
    // With the surface facing down the stored yaw is mirrored: 0.8 becomes 2 pi - 0.8, about
    // 5.483.
    EXPECT_FLOAT_EQ(gYawAxisAngle.angle, WrapAngle((float)(kTwoPi - 0.8f)));
    Matrix m;
    QuatToMatrix(&q, &m);
    Vec3 got;
    TransformPoint(&m, 0, 1, 0, &got.x, &got.y, &got.z);
    ExpectVecNear(got, down, 1e-4f);
}
}  // namespace
