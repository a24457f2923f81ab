// Making the fade plane and the fade star from their models, and forgetting them.
#include "world/fadeobjects.h"
#include "core/maths.h"

#include "render/pose.h"
#include "render/screenpass.h"
#include "world/actors.h"
#include "core/model.h"

namespace {
void MakeFadeObject(Actor* a, const char* model, float z, float scale, float pitch, float roll) {
    *a = Actor{};
    ActorInit(a, model, 0.0f, 0.0f, z, 0);
    if (!a->model) return;
    a->scale = {scale, scale, scale};
    a->angles = {pitch, 0.0f, roll};
    if (a->model->root) a->model->root->drawFlags |= 2;  // drawn with the transparent pass's states
    a->alpha = 128;
    float angles[3] = {a->angles.x, a->angles.y, a->angles.z};
    EulerToQuat(&a->rotation, angles);
}
}  // namespace

void CreateFadeObjects() {
    MakeFadeObject(&gFadePlane, "fadeplane.ndo", 300.0f, 1.0f, -1.57f, 1.57f);
    MakeFadeObject(&gFadeStar, "fadestar.ndo", 13.0f, 0.35f, 1.57f, 0.0f);
}

void ForgetFadeObjects() {
    gFadePlane.model = nullptr;
    gFadeStar.model = nullptr;
}
