// Matrix products and transforms, the stacks' push and pop with their depth checks, and the view matrix.
#include "core/matrix.h"
#include "core/view.h"

#include <cstring>

#include "core/log.h"
#include "core/maths.h"
#include "core/vecset.h"

// Keeps two independent stacks of accumulated transforms, plus the current world and view
// matrices. InitMatrixStacks puts an identity at the base of each stack, pushes multiply onto the
// top, and UseStackMatrix copies stack A's top into gWorldMatrix, which later pushes and pops
// leave unchanged. The view matrix comes from gViewCamera and does not involve the stacks.
MatrixStack gMatrixStackA;
MatrixStack gMatrixStackB;
Matrix gWorldMatrix;
Matrix gViewMatrix;
ViewCamera gViewCamera;

void MatrixIdentity(Matrix* m) { *m = MakeIdentityMatrix(); }

void MatrixScale(Matrix* m, float sx, float sy, float sz) { *m = MakeScaleMatrix(sx, sy, sz); }

void MatrixTranslate(Matrix* m, float tx, float ty, float tz) { *m = MakeTranslationMatrix(tx, ty, tz); }

void MultiplyMatrix(const Matrix* a, const Matrix* b, Matrix* out) { *out = MatrixProduct(*b, *a); }

// Treats the point as a row vector with w = 1 and does no perspective divide.
void TransformPoint(const Matrix* mat, float x, float y, float z, float* ox, float* oy, float* oz) {
    const float* m = mat->m;
    float rx = x * m[0] + y * m[4] + z * m[8] + m[12];
    float ry = x * m[1] + y * m[5] + z * m[9] + m[13];
    float rz = x * m[2] + y * m[6] + z * m[10] + m[14];
    *ox = rx;
    *oy = ry;
    *oz = rz;
}

namespace {
void ResetStack(MatrixStack* s) {
    memset(s, 0, sizeof *s);
    MatrixIdentity(&s->slots[0]);
    s->top = 0;
}

void Push(MatrixStack* s, const Matrix* m) {
    // After a reset, 19 pushes fit above the base. One more is logged and dropped, leaving the
    // stack unchanged; execution continues.
    if (s->top >= kMatrixStackDepth - 1) {
        DebugPrintf("MatrixStack overflow\n");
        CrashReport("PUSH MATRIX");
        return;
    }
    // From an empty stack the pushed matrix is the whole product.
    if (s->top < 0) {
        s->slots[0] = *m;
        s->top = 0;
        return;
    }
    MultiplyMatrix(m, &s->slots[s->top], &s->slots[s->top + 1]);
    s->top++;
}

void Pop(MatrixStack* s) {
    if (s->top < 0) {
        DebugPrintf("MatrixStack underflow\n");
        CrashReport("POP MATRIX");
        return;
    }
    // The base can be popped too, leaving top at -1, which Push, LoadMatrix and UseStackMatrix
    // each handle.
    s->top--;
}
}  // namespace

void InitMatrixStacks() {
    ResetStack(&gMatrixStackA);
    ResetStack(&gMatrixStackB);
}

void LoadMatrix(const Matrix* m) {
    // Replaces the top without multiplying by what lies below; an empty stack gains its first
    // slot.
    if (gMatrixStackA.top < 0) gMatrixStackA.top = 0;
    gMatrixStackA.slots[gMatrixStackA.top] = *m;
}

void PushMatrix(const Matrix* m) { Push(&gMatrixStackA, m); }
void PopMatrix() { Pop(&gMatrixStackA); }
void PushMatrixB(const Matrix* m) { Push(&gMatrixStackB, m); }
void PopMatrixB() { Pop(&gMatrixStackB); }

void UseStackMatrix() {
    if (gMatrixStackA.top < 0) {
        MatrixIdentity(&gWorldMatrix);
        return;
    }
    gWorldMatrix = gMatrixStackA.slots[gMatrixStackA.top];
}

void SetViewFromCamera() {
    Vec3 up;
    // Turned into a local, so the yaw does not build up in the camera's own up vector from call to
    // call.
    VecRotateY(&up, &gViewCamera.up, gViewCamera.yaw);
    const ViewCamera& c = gViewCamera;
    gViewMatrix = MakeViewMatrix(c.eye.x, c.eye.y, c.eye.z, c.lookAt.x, c.lookAt.y, c.lookAt.z, up.x, up.y,
                                 up.z, 0.0f);
}

void SetViewIdentity() { MatrixIdentity(&gViewMatrix); }
