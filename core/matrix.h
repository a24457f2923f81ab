// The 4 x 4 matrix routines (output last), the two 20-deep matrix stacks the object drawing
// walks model trees with, and the view matrix built from the camera.
#pragma once
#include <cstdint>

#include "core/types.h"

constexpr int kMatrixStackDepth = 20;

struct MatrixStack {
    Matrix slots[kMatrixStackDepth];
    int16_t top;  // -1 empty
};

// The camera the frame draws with: the render side's copy, filled from the snapshot.
struct ViewCamera {
    Vec3 eye;
    Vec3 lookAt;
    float yaw;
    Vec3 up = {0.0f, 1.0f, 0.0f};  // unturned; the shake rolls it
};

extern MatrixStack gMatrixStackA;
extern MatrixStack gMatrixStackB;
extern Matrix gWorldMatrix;
extern Matrix gViewMatrix;
extern ViewCamera gViewCamera;

void MatrixIdentity(Matrix* m);
void MatrixScale(Matrix* m, float sx, float sy, float sz);
void MatrixTranslate(Matrix* m, float tx, float ty, float tz);
void MultiplyMatrix(const Matrix* a, const Matrix* b, Matrix* out);
void TransformPoint(const Matrix* m, float x, float y, float z, float* ox, float* oy, float* oz);

void InitMatrixStacks();
void LoadMatrix(const Matrix* m);
void PushMatrix(const Matrix* m);
void PopMatrix();
void PushMatrixB(const Matrix* m);
void PopMatrixB();
void UseStackMatrix();

void SetViewFromCamera();
void SetViewIdentity();
