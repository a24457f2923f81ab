// The by-value vectors and matrices: identity, product, translation, scale and rotation.
#include "core/vecset.h"

#include <cmath>

#include "core/maths.h"
#include "core/vecops.h"

// Matrices here act on row vectors, and every function hands back its result by value. The
// translation, scale, rotation and view builders start from the identity and overwrite just the
// elements they need. The view builder makes a camera basis, adds the eye's offset and applies a
// roll through MatrixProduct.
Vec3 MakeVec3(float x, float y, float z) { return Vec3{x, y, z}; }

// A product of two floats is exact in double, so only the sums round.
double VecLengthSq(Vec3 v) { return (double)v.x * v.x + (double)v.y * v.y + (double)v.z * v.z; }

Matrix MakeIdentityMatrix() {
    Matrix m = MakeZeroMatrix();
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

Matrix MakeZeroMatrix() { return Matrix{}; }

// Order matters: with a moving x by 5 and b scaling by 2, x = 3 becomes 11; swapped, it becomes
// 16.
Matrix MatrixProduct(Matrix a, Matrix b) {
    Matrix r;
    for (int row = 0; row < 4; row++)
        for (int c = 0; c < 4; c++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += b.m[4 * row + k] * a.m[4 * k + c];
            r.m[4 * row + c] = sum;
        }
    return r;
}

Matrix MakeTranslationMatrix(float tx, float ty, float tz) {
    Matrix m = MakeIdentityMatrix();
    m.m[12] = tx;
    m.m[13] = ty;
    m.m[14] = tz;
    return m;
}

Matrix MakeScaleMatrix(float sx, float sy, float sz) {
    Matrix m = MakeIdentityMatrix();
    m.m[0] = sx;
    m.m[5] = sy;
    m.m[10] = sz;
    return m;
}

// A quarter turn takes (1, 0, 0) to (0, -1, 0).
Matrix MakeRotationZ(float a) {
    Matrix m = MakeIdentityMatrix();
    float c = (float)cos((double)a), s = (float)sin((double)a);
    m.m[0] = m.m[5] = c;
    m.m[1] = -s;
    m.m[4] = s;
    return m;
}

Matrix MakeViewMatrix(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                      float upX, float upY, float upZ, float roll) {
    Vec3 eye = {eyeX, eyeY, eyeZ};
    Vec3 n = {targetX - eyeX, targetY - eyeY, targetZ - eyeZ};
    VecNormalize(&n);
    Vec3 up = {upX, upY, upZ}, r, u;
    // The up vector must not be parallel to the view direction, or this cross product is zero.
    VecCross(&r, &up, &n);
    VecNormalize(&r);
    VecCross(&u, &n, &r);
    VecNormalize(&u);
    Matrix m = MakeIdentityMatrix();
    m.m[0] = r.x, m.m[4] = r.y, m.m[8] = r.z;
    m.m[1] = u.x, m.m[5] = u.y, m.m[9] = u.z;
    m.m[2] = n.x, m.m[6] = n.y, m.m[10] = n.z;
    // Minus the eye's projection on the three axes, so the eye itself lands on the origin.
    m.m[12] = -VecDot(eye, r);
    m.m[13] = -VecDot(eye, u);
    m.m[14] = -VecDot(eye, n);
    // As the first argument the roll acts last, in camera space.
    if (roll != 0.0f) m = MatrixProduct(MakeRotationZ(-roll), m);
    return m;
}
