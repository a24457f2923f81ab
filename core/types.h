// The game's shared value types.
#pragma once
#include <cstdint>

struct Vec3 {
    float x, y, z;
};

struct Quat {
    float x, y, z, w;  // w last
};

// 4 x 4 row by row; points are row vectors, the translation sits in elements 12..14.
struct Matrix {
    float m[16];
};

// A rotation about an axis: the unit axis, then the angle in radians.
struct AxisAngle {
    float x, y, z, angle;
};

// Minimum corner, then size; containment includes both bounds.
struct Box {
    float minX, minY, minZ, sizeX, sizeY, sizeZ;
};

static_assert(sizeof(Vec3) == 12 && sizeof(Quat) == 16 && sizeof(Matrix) == 64);
