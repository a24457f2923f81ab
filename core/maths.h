// The shared maths: vectors (y up; the XZ forms work in the ground plane), quaternions,
// axis-angle rotations, boxes, angles, the sine wave and the game's one random sequence.
// Vector and quaternion routines take their output first.
#pragma once
#include <cstdint>

#include "core/types.h"

struct Actor;

constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;
constexpr float kHalfPiF = 1.5707964f;
constexpr float kTwoPiF = (float)kTwoPi;
constexpr uint32_t kRandomSeedStart = 398623;

extern uint32_t gRandomSeed;
extern AxisAngle gYawAxisAngle;

uint32_t Random(uint32_t n);
void SeedRandom();

void VecCross(Vec3* out, const Vec3* a, const Vec3* b);
void VecPerpXZ(Vec3* out, const Vec3* v);
void VecAddScaled(Vec3* out, const Vec3* a, const Vec3* b, float s);
Vec3* VecAddScaledTo(Vec3* a, const Vec3* b, float s);
void VecAddScaledToXZ(Vec3* a, const Vec3* b, float s);
void VecAddScaledXZ(Vec3* out, const Vec3* a, const Vec3* b, float s);
float VecDistXZ(const Vec3* a, const Vec3* b);
float VecDistSqXZ(const Vec3* a, const Vec3* b);
float VecDist(const Vec3* a, const Vec3* b);
float VecDistSq(const Vec3* a, const Vec3* b);
void VecNegate(Vec3* v);
void VecNegateXZ(Vec3* v);
void VecCopyXZ(Vec3* dst, const Vec3* src);
Vec3* VecAddToXZ(Vec3* a, const Vec3* b);
void VecSubFromXZ(Vec3* a, const Vec3* b);
void VecAddXZ(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* VecSubXZ(Vec3* out, const Vec3* a, const Vec3* b);
void VecBlend(Vec3* out, const Vec3* a, float s, const Vec3* b, float t);
Vec3* VecBlendXZ(Vec3* out, const Vec3* a, float s, const Vec3* b, float t);
void VecNormalize(Vec3* v);
void VecNormalizeXZ(Vec3* v);
void SnapToZero(float* f);
void VecRotateY(Vec3* out, const Vec3* v, float a);
void VecRotateAxis(Vec3* out, const Vec3* v, float a, int8_t axis);
void VecRotateAxisAngle(Vec3* out, const Vec3* v, const AxisAngle* r);
void VecRotateByQuat(Vec3* out, const Vec3* v, const Quat* q);

bool PointInBox(const Box* box, const Vec3* p);
bool PointInBoxTolY(const Box* box, const Vec3* p, float tol);
bool PointInBoxXZ(const Box* box, const Vec3* p);

double AngleDiffAbs(double a, double b);
double AngleDiff(double a, double b);
float WrapAngle(float a);
double SafeAcos(double x);
float SinWave(float period, float phase, int32_t n);

void QuatMultiply(Quat* out, const Quat* a, const Quat* b);
void QuatToAxisAngle(AxisAngle* out, const Quat* q);
void AxisAngleToQuat(Quat* out, const AxisAngle* r);
void QuatToMatrix(const Quat* q, Matrix* out);
void MatrixToQuat(const Matrix* m, Quat* out);
void QuatSlerp(const Quat* q0, const Quat* q1, float t, Quat* out);
bool QuatTurnToward(const Quat* from, const Quat* to, float maxAngle, Quat* out);
bool QuatTurnTowardAlt(const Quat* from, const Quat* to, float maxAngle, Quat* out);
void QuatFromUpToDir(Quat* out, const Vec3* dir);
// The rotation of three angles (pitch, yaw, roll): from the identity, turned about y, then z,
// then x; a zero angle is skipped.
void EulerToQuat(Quat* out, const float angles[3]);
void QuatFromYawAndNormal(const Actor* actor, Quat* out, const Vec3* normal);
