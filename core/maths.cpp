// The routines of the shared maths and the random sequence's seed.
#include "core/maths.h"

#include <cmath>

#include "core/actor.h"

// Vector, angle and quaternion arithmetic on caller-owned values, plus one global random sequence.
// Rotations pass between four forms (axis-angle, quaternion, matrix and Euler angles), with the
// quaternion as the hub: QuatMultiply composes them, QuatSlerp blends them, and vectors are turned
// by way of axis-angle. Routines that expect unit vectors or unit quaternions do not check for
// them. The shared state is gRandomSeed, advanced by Random, and gYawAxisAngle, whose angle
// QuatFromYawAndNormal overwrites.
uint32_t gRandomSeed = kRandomSeedStart;
AxisAngle gYawAxisAngle = {0.0f, 1.0f, 0.0f, 0.0f};

uint32_t Random(uint32_t n) {
    // A zero range returns before the seed moves, so such a call does not advance the sequence and
    // the modulo below never divides by zero.
    if (n == 0) return 0;
    // Shift-and-xor step with a correction by the top bit. From the starting seed 0x6151F it gives
    // 0xA3F21, the clear top bit adds 1, and Random(10) returns 671522 % 10 = 2. A seed of 0 moves
    // on to 1, so the sequence does not stick there.
    uint32_t s = gRandomSeed ^ (gRandomSeed << 1);
    if (!(s & 0x80000000u))
        s += 1;
    else if (s == 0x80000000u)
        s = 0;
    gRandomSeed = s;
    return s % n;
}

void SeedRandom() { gRandomSeed = kRandomSeedStart; }

// The output must not be either input: out->x is written before the x components are read for y
// and z.
void VecCross(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = a->y * b->z - a->z * b->y;
    out->y = a->z * b->x - a->x * b->z;
    out->z = a->x * b->y - a->y * b->x;
}

// A quarter turn in the ground plane, the same direction as VecRotateY by +pi/2: (0, 0, 1) becomes
// (1, 0, 0). Unlike the other XZ routines, which leave the output's y alone, this one sets it to
// 0.
void VecPerpXZ(Vec3* out, const Vec3* v) {
    float x = v->x;
    out->x = v->z;
    out->y = 0.0f;
    out->z = -x;
}

// Each component is computed from its own inputs alone, so out may be a or b; VecAddScaledTo
// depends on that.
void VecAddScaled(Vec3* out, const Vec3* a, const Vec3* b, float s) {
    out->x = a->x + s * b->x;
    out->y = a->y + s * b->y;
    out->z = a->z + s * b->z;
}

Vec3* VecAddScaledTo(Vec3* a, const Vec3* b, float s) {
    VecAddScaled(a, a, b, s);
    return a;
}

void VecAddScaledToXZ(Vec3* a, const Vec3* b, float s) {
    a->x += s * b->x;
    a->z += s * b->z;
}

void VecAddScaledXZ(Vec3* out, const Vec3* a, const Vec3* b, float s) {
    out->x = a->x + s * b->x;
    out->z = a->z + s * b->z;
}

float VecDistSqXZ(const Vec3* a, const Vec3* b) {
    float dx = a->x - b->x, dz = a->z - b->z;
    return dx * dx + dz * dz;
}

float VecDistXZ(const Vec3* a, const Vec3* b) { return (float)sqrt((double)VecDistSqXZ(a, b)); }

float VecDistSq(const Vec3* a, const Vec3* b) {
    float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

float VecDist(const Vec3* a, const Vec3* b) { return (float)sqrt((double)VecDistSq(a, b)); }

void VecNegate(Vec3* v) {
    v->x = -v->x;
    v->y = -v->y;
    v->z = -v->z;
}

void VecNegateXZ(Vec3* v) {
    v->x = -v->x;
    v->z = -v->z;
}

void VecCopyXZ(Vec3* dst, const Vec3* src) {
    dst->x = src->x;
    dst->z = src->z;
}

Vec3* VecAddToXZ(Vec3* a, const Vec3* b) {
    a->x += b->x;
    a->z += b->z;
    return a;
}

void VecSubFromXZ(Vec3* a, const Vec3* b) {
    a->x -= b->x;
    a->z -= b->z;
}

void VecAddXZ(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = a->x + b->x;
    out->z = a->z + b->z;
}

Vec3* VecSubXZ(Vec3* out, const Vec3* a, const Vec3* b) {
    out->x = a->x - b->x;
    out->z = a->z - b->z;
    return out;
}

void VecBlend(Vec3* out, const Vec3* a, float s, const Vec3* b, float t) {
    out->x = s * a->x + t * b->x;
    out->y = s * a->y + t * b->y;
    out->z = s * a->z + t * b->z;
}

Vec3* VecBlendXZ(Vec3* out, const Vec3* a, float s, const Vec3* b, float t) {
    out->x = s * a->x + t * b->x;
    out->z = s * a->z + t * b->z;
    return out;
}

void VecNormalize(Vec3* v) {
    double len = sqrt((double)(v->x * v->x + v->y * v->y + v->z * v->z));
    // A zero vector is left as it is instead of becoming NaN, so callers cannot count on unit
    // length afterwards. QuatFromYawAndNormal uses this for a normal pointing straight up.
    if (len == 0.0) return;
    v->x = (float)(v->x / len);
    v->y = (float)(v->y / len);
    v->z = (float)(v->z / len);
}

void VecNormalizeXZ(Vec3* v) {
    double len = sqrt((double)(v->x * v->x + v->z * v->z));
    if (len == 0.0) return;
    v->x = (float)(v->x / len);
    v->z = (float)(v->z / len);
}

void SnapToZero(float* f) {
    if (fabsf(*f) < 0.0001f) *f = 0.0f;
}

// A positive angle turns +z toward +x. The inputs are read into locals first, so out may be v.
void VecRotateY(Vec3* out, const Vec3* v, float a) {
    double c = cos((double)a), s = sin((double)a);
    float x = v->x, y = v->y, z = v->z;
    out->x = (float)(x * c + z * s);
    out->y = y;
    out->z = (float)(-x * s + z * c);
}

void VecRotateAxis(Vec3* out, const Vec3* v, float a, int8_t axis) {
    float in[3] = {v->x, v->y, v->z};
    float r[3] = {in[0], in[1], in[2]};
    // (i, j) for a turn about x, y and z.
    static const int kPairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    // An axis outside 0 to 2 skips the turn and copies the vector through. For axis 1 the pair (2,
    // 0) gives the same result as VecRotateY.
    if (axis >= 0 && axis <= 2) {
        double c = cos((double)a), s = sin((double)a);
        int i = kPairs[axis][0], j = kPairs[axis][1];
        r[i] = (float)(in[i] * c - in[j] * s);
        r[j] = (float)(in[j] * c + in[i] * s);
    }
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}

// Splits v into p, along the axis, and q, perpendicular to it; only q turns, within the plane of q
// and w, and p is added back. The projection is right only for a unit axis.
void VecRotateAxisAngle(Vec3* out, const Vec3* v, const AxisAngle* r) {
    Vec3 axis = {r->x, r->y, r->z};
    float along = v->x * axis.x + v->y * axis.y + v->z * axis.z;
    Vec3 p = {along * axis.x, along * axis.y, along * axis.z};
    Vec3 q = {v->x - p.x, v->y - p.y, v->z - p.z};
    double qLen = sqrt((double)(q.x * q.x + q.y * q.y + q.z * q.z));
    // A vector lying on the axis has nothing to turn, and there is no perpendicular direction to
    // build w from.
    if (qLen == 0.0) {
        *out = *v;
        return;
    }
    Vec3 w;
    VecCross(&w, &axis, &q);
    double wLen = sqrt((double)(w.x * w.x + w.y * w.y + w.z * w.z));
    // Gives w the length of q, so that the mix of cosine and sine traces a circle and keeps the
    // vector's length.
    if (wLen != 0.0) {
        w.x = (float)(w.x * qLen / wLen);
        w.y = (float)(w.y * qLen / wLen);
        w.z = (float)(w.z * qLen / wLen);
    }
    double c = cos((double)r->angle), s = sin((double)r->angle);
    out->x = (float)(q.x * c + w.x * s + p.x);
    out->y = (float)(q.y * c + w.y * s + p.y);
    out->z = (float)(q.z * c + w.z * s + p.z);
}

void VecRotateByQuat(Vec3* out, const Vec3* v, const Quat* q) {
    AxisAngle r;
    QuatToAxisAngle(&r, q);
    VecRotateAxisAngle(out, v, &r);
}

bool PointInBoxTolY(const Box* b, const Vec3* p, float tol) {
    return p->x >= b->minX && p->x <= b->minX + b->sizeX && p->y >= b->minY &&
           p->y <= b->minY + b->sizeY + tol && p->z >= b->minZ && p->z <= b->minZ + b->sizeZ;
}

bool PointInBox(const Box* b, const Vec3* p) {
    return p->x >= b->minX && p->x <= b->minX + b->sizeX && p->y >= b->minY &&
           p->y <= b->minY + b->sizeY && p->z >= b->minZ && p->z <= b->minZ + b->sizeZ;
}

bool PointInBoxXZ(const Box* b, const Vec3* p) {
    return p->x >= b->minX && p->x <= b->minX + b->sizeX && p->z >= b->minZ &&
           p->z <= b->minZ + b->sizeZ;
}

// Expects angles less than a full turn apart. For 0.1 and 6.2 the raw gap of 6.1 becomes about
// 0.183, the short way round.
double AngleDiffAbs(double a, double b) {
    double d = fabs(a - b);
    return d <= kPi ? d : kTwoPi - d;
}

// The signed turn from b to a, in the range above -pi up to pi. One correction is applied, so both
// angles should already lie within the same turn: 6.2 against 0.1 gives about -0.183.
double AngleDiff(double a, double b) {
    double d = a - b;
    if (d <= -kPi) return d + kTwoPi;
    if (d > kPi) return d - kTwoPi;
    return d;
}

// Corrects by one turn at most: -0.5 becomes about 5.78, but 14 only comes down to about 7.72.
float WrapAngle(float a) {
    if (a > kTwoPiF) a -= kTwoPiF;
    if (a < 0.0f) a += kTwoPiF;
    return a;
}

double SafeAcos(double x) {
    // Rounding can push a cosine slightly past 1, where acos would give NaN. The low end also
    // returns 0, not pi, so callers that can meet an exact reversal must handle it themselves. For
    // QuatToAxisAngle, w = -1 would mean a full turn, which equals none.
    if (x >= 1.0 || x <= -1.0) return 0.0;
    return acos(x);
}

// The argument is in radians, so a full cycle takes 2 pi times period steps: a period of 10
// repeats about every 63 counts.
float SinWave(float period, float phase, int32_t n) {
    return (float)sin((double)(((float)n + phase) / period));
}

// As a rotation the product applies b first, then a. The result is built in a local so that out
// may be either operand, as QuatFromYawAndNormal and EulerToQuat need.
void QuatMultiply(Quat* out, const Quat* a, const Quat* b) {
    Quat r;
    r.w = a->w * b->w - (a->x * b->x + a->y * b->y + a->z * b->z);
    r.x = a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y;
    r.y = a->w * b->y + a->y * b->w + a->z * b->x - a->x * b->z;
    r.z = a->w * b->z + a->z * b->w + a->x * b->y - a->y * b->x;
    *out = r;
}

void QuatToAxisAngle(AxisAngle* out, const Quat* q) {
    float angle = (float)(2.0 * SafeAcos((double)q->w));
    double s = sin((double)angle / 2.0);
    if (s != 0.0) {
        Vec3 axis = {(float)(q->x / s), (float)(q->y / s), (float)(q->z / s)};
        VecNormalize(&axis);
        out->x = axis.x;
        out->y = axis.y;
        out->z = axis.z;
    } else {
        // With no rotation the axis is undefined; y is chosen so that users still receive a unit
        // axis.
        out->x = 0.0f;
        out->y = 1.0f;
        out->z = 0.0f;
    }
    out->angle = angle;
}

void AxisAngleToQuat(Quat* out, const AxisAngle* r) {
    double s = sin((double)r->angle / 2.0);
    float x = r->x, y = r->y, z = r->z;
    out->x = (float)(x * s);
    out->y = (float)(y * s);
    out->z = (float)(z * s);
    out->w = (float)cos((double)r->angle / 2.0);
}

void QuatToMatrix(const Quat* q, Matrix* out) {
    // Dividing by the squared length makes a quaternion of any non-zero length give a pure
    // rotation. The layout suits TransformPoint, with the translation in elements 12 to 14.
    float s = 2.0f / (q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    float xs = q->x * s, ys = q->y * s, zs = q->z * s;
    float xx = q->x * xs, xy = q->x * ys, xz = q->x * zs;
    float yy = q->y * ys, yz = q->y * zs, zz = q->z * zs;
    float wx = q->w * xs, wy = q->w * ys, wz = q->w * zs;
    float* m = out->m;
    m[0] = 1.0f - (yy + zz);
    m[1] = xy + wz;
    m[2] = xz - wy;
    m[3] = 0.0f;
    m[4] = xy - wz;
    m[5] = 1.0f - (xx + zz);
    m[6] = yz + wx;
    m[7] = 0.0f;
    m[8] = xz + wy;
    m[9] = yz - wx;
    m[10] = 1.0f - (xx + yy);
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void MatrixToQuat(const Matrix* mat, Quat* out) {
    const float* m = mat->m;
    float trace = m[0] + m[5] + m[10];
    // A positive trace means w is large enough to divide by safely in the terms below.
    if (trace > 0.0f) {
        float s = (float)sqrt((double)(trace + 1.0f));
        out->w = s / 2.0f;
        s = 0.5f / s;
        out->x = (m[6] - m[9]) * s;
        out->y = (m[8] - m[2]) * s;
        out->z = (m[1] - m[4]) * s;
        return;
    }
    int i;
    // Otherwise the largest diagonal element picks the component to solve first, keeping the
    // square root well away from zero. A half turn about y has the diagonal -1, 1, -1: i is 1, s
    // is 2, and the result is y = 1 with the rest 0.
    if (m[5] > m[0])
        i = m[5] >= m[10] ? 1 : 2;
    else
        i = m[10] >= m[0] ? 2 : 0;
    int j = (i + 1) % 3, k = (j + 1) % 3;
    auto at = [m](int r, int c) { return m[4 * r + c]; };
    float q[3];
    float s = (float)sqrt((double)(at(i, i) - (at(j, j) + at(k, k)) + 1.0f));
    q[i] = s / 2.0f;
    s = 0.5f / s;
    out->w = (at(j, k) - at(k, j)) * s;
    q[j] = (at(i, j) + at(j, i)) * s;
    q[k] = (at(i, k) + at(k, i)) * s;
    out->x = q[0];
    out->y = q[1];
    out->z = q[2];
}

namespace {
float Dot4(const Quat* a, const Quat* b) { return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w; }

// Whether q1 lies on the far side of q0 (the longer arc).
bool FarSide(const Quat* q0, const Quat* q1) {
    // Compares the lengths of the sum and the difference, which amounts to testing for a dot
    // product of zero or less. Since q and -q are the same rotation, callers negate such a target
    // to take the shorter arc.
    float sx = q0->x + q1->x, sy = q0->y + q1->y, sz = q0->z + q1->z, sw = q0->w + q1->w;
    float dx = q0->x - q1->x, dy = q0->y - q1->y, dz = q0->z - q1->z, dw = q0->w - q1->w;
    return sx * sx + sy * sy + sz * sz + sw * sw <= dx * dx + dy * dy + dz * dz + dw * dw;
}

// Moves from toward to by at most maxAngle, returning true once the target itself is stored. The
// angle is the arc between the quaternions, half the rotation between the two attitudes, so a
// limit of 0.1 turns by up to 0.2 radians.
bool TurnToward(const Quat* from, const Quat* to, float maxAngle, Quat* out, bool alt) {
    Quat t = *to;
    if (FarSide(from, &t)) t = {-t.x, -t.y, -t.z, -t.w};
    float c = fabsf(Dot4(from, &t));
    // Measures the supplementary angle instead: a gap of 0.5 counts as about 2.64, so the fraction
    // handed to QuatSlerp is smaller. An exact match gives -1, for which SafeAcos returns 0, and
    // the turn still ends.
    if (alt) c = -c;
    double angle = SafeAcos((double)c);
    if (angle <= (double)maxAngle) {
        *out = *to;
        return true;
    }
    QuatSlerp(from, to, (float)((double)maxAngle / angle), out);
    return false;
}
}  // namespace

void QuatSlerp(const Quat* q0, const Quat* q1in, float t, Quat* out) {
    Quat q1 = *q1in;
    if (FarSide(q0, &q1)) q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
    float c = Dot4(q0, &q1);
    float s0, s1;
    if (1.0f + c <= 1e-5f) {
        Quat o = {-q0->y, q0->x, -q0->w, q0->z};
        s0 = (float)sin((1.0 - t) * kPi / 2.0);
        s1 = (float)sin(t * kPi / 2.0);
        out->x = s0 * q0->x + s1 * o.x;
        out->y = s0 * q0->y + s1 * o.y;
        out->z = s0 * q0->z + s1 * o.z;
        out->w = o.w;
        return;
    }
    // For nearly equal rotations sin(w) approaches zero and the division would break down, so a
    // straight blend stands in.
    if (1.0f - c <= 1e-5f) {
        s0 = 1.0f - t;
        s1 = t;
    } else {
        double w = SafeAcos((double)c);
        double sw = sin(w);
        s0 = (float)(sin((1.0 - t) * w) / sw);
        s1 = (float)(sin(t * w) / sw);
    }
    out->x = s0 * q0->x + s1 * q1.x;
    out->y = s0 * q0->y + s1 * q1.y;
    out->z = s0 * q0->z + s1 * q1.z;
    out->w = s0 * q0->w + s1 * q1.w;
}

bool QuatTurnToward(const Quat* from, const Quat* to, float maxAngle, Quat* out) {
    return TurnToward(from, to, maxAngle, out, false);
}

bool QuatTurnTowardAlt(const Quat* from, const Quat* to, float maxAngle, Quat* out) {
    return TurnToward(from, to, maxAngle, out, true);
}

// The turn that carries +y onto dir, which must be of unit length. The axis is up cross dir, (z,
// 0, -x): for (1, 0, 0) it is -z with a quarter turn. Without a horizontal part, up gives the
// identity and anything else a half turn about z.
void QuatFromUpToDir(Quat* out, const Vec3* dir) {
    if (dir->x != 0.0f || dir->z != 0.0f) {
        double len = sqrt((double)(dir->x * dir->x + dir->z * dir->z));
        float ax = (float)(dir->z / len), az = (float)(-dir->x / len);
        double half = SafeAcos((double)dir->y) / 2.0;
        double s = sin(half);
        *out = {(float)(ax * s), 0.0f, (float)(az * s), (float)cos(half)};
    } else if (dir->y > 0.0f) {
        *out = {0.0f, 0.0f, 0.0f, 1.0f};
    } else {
        *out = {0.0f, 0.0f, -1.0f, 0.0f};
    }
}

void QuatFromYawAndNormal(const Actor* actor, Quat* out, const Vec3* normal) {
    float yaw = actor->angles.y;
    AxisAngle tilt;
    // Straight down is handled apart, since the normal has no horizontal part to give a tilt axis
    // and SafeAcos(-1) would report no tilt. Straight up needs no special case: its tilt angle is
    // 0, leaving the yaw alone.
    if (normal->y != -1.0f) {
        gYawAxisAngle.angle = yaw;
        Vec3 flat = {normal->x, 0.0f, normal->z};
        VecNormalize(&flat);
        Vec3 axis;
        VecPerpXZ(&axis, &flat);
        tilt = {axis.x, axis.y, axis.z, (float)SafeAcos((double)normal->y)};
    } else {
        gYawAxisAngle.angle = WrapAngle((float)(kTwoPi - yaw));
        tilt = {1.0f, 0.0f, 0.0f, (float)kPi};
    }
    Quat t;
    AxisAngleToQuat(out, &gYawAxisAngle);
    AxisAngleToQuat(&t, &tilt);
    // Yaw is applied first and the tilt after it, so the heading is set on level ground and then
    // leaned onto the surface.
    QuatMultiply(out, &t, out);
}

void EulerToQuat(Quat* out, const float angles[3]) {
    static const int kOrder[3] = {1, 2, 0};
    Quat q = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int axis : kOrder) {
        if (angles[axis] == 0.0f) continue;
        AxisAngle turn = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f,
                          angles[axis]};
        Quat r;
        AxisAngleToQuat(&r, &turn);
        // Multiplying on the right makes each turn act about the axes already turned; seen from a
        // vector, x is applied first, then z, then y.
        QuatMultiply(&q, &q, &r);
    }
    *out = q;
}
