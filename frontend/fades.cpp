// The game thread's step of the screen fade.
#include "frontend/fades.h"

#include "core/config.h"
#include "frontend/states.h"
#include "render/screenpass.h"
#include "level/level.h"
#include "core/model.h"
#include "world/fadeobjects.h"

void StepFade() {
    // The software modes hurry a transition's fade.
    bool hurry = gRenderMode != 0 && (gTransitionFlags & 1);
    int16_t level = gFadeLevel, level2 = gFade2Level;
    StepFadeLevels(&level, gFadeTarget, &level2, gFade2Target, hurry);
    gFadeLevel = level;
    gFade2Level = level2;
    gFadePlane.alpha = (uint16_t)(level < 0 ? 0 : level > 255 ? 255 : level);
}
