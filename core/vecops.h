// The vector helpers in value form, header-only so they inline where the game uses them, and the
// heading from one point to another. Each adds and multiplies x, then y, then z, in the order
// written: the recorded replays and the golden pictures hold those results to the bit, so keep
// the order. The pointer forms (cross products, distances, rotations) are in core/maths.h.
#pragma once
#include <cmath>

#include "core/maths.h"
#include "core/types.h"

inline Vec3 VecAdd(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 VecSub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 VecScale(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline float VecDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float VecDotXZ(const Vec3& a, const Vec3& b) { return a.x * b.x + a.z * b.z; }
inline float VecLength(const Vec3& v) { return std::sqrt(VecDot(v, v)); }
inline float VecLengthXZ(const Vec3& v) { return std::sqrt(VecDotXZ(v, v)); }

// A component by its index: 0 x, 1 y, anything else z.
inline float VecAxis(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
inline float& VecAxis(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// The yaw that faces from one point toward another in the ground plane, through WrapAngle.
inline float HeadingTo(const Vec3& from, const Vec3& to) { return WrapAngle(std::atan2(to.x - from.x, to.z - from.z)); }
