#include "frontend/fades.h"

#include "core/config.h"
#include "frontend/states.h"
#include "render/screenpass.h"
#include "level/level.h"
#include "core/model.h"
#include "world/fadeobjects.h"

uint8_t gTintColour[3] = {0, 0, 0};

namespace {
constexpr int16_t kFade2Up = 50;
constexpr int16_t kFade2Down = 20;
}  // namespace

void StepFadeLevels(int16_t* level, int16_t target, int16_t* level2, int16_t target2, bool hurry) {
    float divisor = hurry ? 3.0f : 6.0f;
    if (*level != target) {
        int16_t l = (int16_t)(float)(*level + (float)(target - *level) / divisor);
        if (target == 0 && l < 10) l = 0;
        *level = l;
    }
    if (*level2 > target2) {
        int16_t floor = target2 > 0 ? target2 : 0;
        *level2 = (int16_t)(*level2 - kFade2Down < floor ? floor : *level2 - kFade2Down);
    } else if (*level2 < target2) {
        *level2 = (int16_t)(*level2 + kFade2Up > target2 ? target2 : *level2 + kFade2Up);
    }
}

void StepFade() {
    // The software modes hurry a transition's fade.
    bool hurry = gRenderMode != 0 && (gTransitionFlags & 1);
    int16_t level = gFadeLevel, level2 = gFade2Level;
    StepFadeLevels(&level, gFadeTarget, &level2, gFade2Target, hurry);
    gFadeLevel = level;
    gFade2Level = level2;
    gFadePlane.alpha = (uint16_t)(level < 0 ? 0 : level > 255 ? 255 : level);
}

void SetTint(uint8_t r, uint8_t g, uint8_t b) {
    gTintColour[0] = r;
    gTintColour[1] = g;
    gTintColour[2] = b;
    const ObjectModel* model = gFadePlane.model;
    Mesh* mesh = model && model->root ? model->root->mesh : nullptr;
    if (!mesh || !mesh->shade) return;
    // The plane's six corner colours; a smaller mesh gets only the corners it has.
    int corners = mesh->triCount > 0 ? mesh->triCount * 3 : 0;
    for (int i = 0; i < corners && i < 6; i++) {
        mesh->shade[3 * i] = r / 255.0f;
        mesh->shade[3 * i + 1] = g / 255.0f;
        mesh->shade[3 * i + 2] = b / 255.0f;
    }
}
