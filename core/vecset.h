// The small by-value set: vectors and matrices returned whole. MatrixProduct (a, b) is b a:
// a point goes through b first, then through a.
#pragma once
#include "core/types.h"

Vec3 MakeVec3(float x, float y, float z);
double VecLengthSq(Vec3 v);
Matrix MakeIdentityMatrix();
Matrix MakeZeroMatrix();
Matrix MatrixProduct(Matrix a, Matrix b);
Matrix MakeTranslationMatrix(float tx, float ty, float tz);
Matrix MakeScaleMatrix(float sx, float sy, float sz);
Matrix MakeRotationZ(float a);
// Camera space is left-handed: x right, y up, z forward into the screen.
Matrix MakeViewMatrix(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                      float upX, float upY, float upZ, float roll);
