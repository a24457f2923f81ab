// The screen fade: its levels, tint and two objects, set by the game thread; its copy into the
// stage and the step drawing hands back; and its drawing over the frame (render thread) or,
// with drawing stopped, over a picture (game thread).
#include "render/screenpass.h"
#include "core/maths.h"
#include "core/view.h"

#include "core/config.h"
#include "core/gamestate.h"
#include "core/matrix.h"
#include "core/model.h"
#include "core/snapshot.h"
#include "render/bitmaps.h"
#include "render/display.h"
#include "render/texbank.h"
#include "core/matrix.h"
#include "render/mesh.h"
#include "render/objects.h"
#include "render/pose.h"
#include "render/texbank.h"

uint8_t gTintColour[3] = {0, 0, 0};
Actor gFadePlane;
Actor gFadeStar;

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

void StartFadeOut() {
    SetTint(0, 0, 0);
    gFadeLevel = 0;
    gFadeTarget = kFadeOut;
    gFade2Level = 0;
    gFade2Target = (gGameState == 4 || gGameState == 1) ? kFade2Far : 0;
}

void StartFadeIn() {
    SetTint(0, 0, 0);
    gFadeLevel = kFadeOut;
    gFadeTarget = 0;
    gFade2Target = 0;
    int8_t s = gGameState;
    gFade2Level = (s == 4 || s == 1 || s == 9 || s == 7) ? kFade2Far : 0;
}

bool IsFadedOut() { return gFadeLevel >= kFadedOut && gFadeTarget >= kFadedOut; }
bool IsFadedIn() { return gFadeLevel == 0 && gFadeTarget == 0; }

void SetFade(uint8_t r, uint8_t g, uint8_t b, int16_t level) {
    SetTint(r, g, b);
    gFadeLevel = level;
}

void DrawFade(const FadeDraw* f) {
    if (gRenderMode != 0) {
        // The software modes blend the display palette toward the tint.
        if (f->level <= 0 || !gSwPaletteColours || !gSwPalette) return;
        int32_t L = f->level > 255 ? 255 : f->level;
        DDPaletteEntry entries[256];
        for (int i = 0; i < 256; i++) {
            const uint8_t* base = gSwPaletteColours + 3 * i;
            auto mix = [&](int c) {
                return (uint8_t)(int32_t)((float)base[c] * (float)(255 - L) / 255.0f + (float)f->tint[c] * (float)L / 255.0f);
            };
            entries[i] = {mix(0), mix(1), mix(2), 0};
        }
        DDSetPaletteEntries(gSwPalette, 0, 256, entries);
        if (gPrimarySurface) DDSetPalette(gPrimarySurface, gSwPalette);
        return;
    }
    // The plane covers the whole view; without alpha textures only a full cover shows.
    if (f->level > 0 && (gAlphaTextures || f->level >= 255)) {
        uint32_t alpha = (uint32_t)(f->level > 255 ? 255 : f->level);
        uint32_t colour = alpha << 24 | (uint32_t)f->tint[0] << 16 | (uint32_t)f->tint[1] << 8 | f->tint[2];
        D3DTLVERTEX v[4];
        if (gD3DDevice && ClipScreenQuad(v, 0, 0, 640, 480, colour)) SubmitQuad2D(v, 0);
    }
    Actor star;
    if (gD3DDevice && FadeStarFrame(f, &star)) {
        // Over the whole scene, unfogged, seen with no view.
        uint8_t fog = gRenderScene.scene.fogEnable;
        gRenderScene.scene.fogEnable = 0;
        gNoDepthTest = 1;
        SetViewIdentity();
        InitMatrixStacks();
        ActorRenderRecord record;
        BuildActorRenderRecord(&record, &star);
        DrawObject(&record);
        gRenderScene.scene.fogEnable = fog;
        gNoDepthTest = 0;
    }
}

namespace {
float gStarRoll = 0.0f;  // drawing's own: the star's spin, never written into the game's record
}

bool FadeStarFrame(const FadeDraw* f, Actor* star) {
    if (f->level2 <= 0 || f->gameLevel == 43 || !f->star.model) return false;
    *star = f->star;
    star->position.z = (float)(f->fieldOfView > 70 && f->level2 > 150 ? 150 : f->level2);
    star->angles.z = f->star.angles.z + gStarRoll;
    float angles[3] = {star->angles.x, star->angles.y, star->angles.z};
    EulerToQuat(&star->rotation, angles);
    gStarRoll += 0.12f;
    return star->alpha != 0;
}

void ResetFadeStarSpin() { gStarRoll = 0.0f; }

namespace {

// The live fade and what drawing it depends on: the game thread's.
void LiveFade(FadeDraw* f) {
    f->level = gFadeLevel;
    f->target = gFadeTarget;
    f->level2 = gFade2Level;
    f->target2 = gFade2Target;
    for (int i = 0; i < 3; i++) f->tint[i] = gTintColour[i];
    f->fieldOfView = gFieldOfView;
    f->gameLevel = gLevel;
    f->star = gFadeStar;
}

bool SameLevels(const FadeDraw& a, const FadeDraw& b) {
    return a.level == b.level && a.target == b.target && a.level2 == b.level2 && a.target2 == b.target2;
}

// While the game has not applied the last step handed over, a newer snapshot still carries
// the values it was worked out from; the next frame goes on from the step instead of taking
// it again.
FadeDraw FrameFade() {
    FadeDraw f = gRenderSnapshot.fade, seen;
    int16_t level, level2;
    if (LastFadeStep(&seen, &level, &level2) && SameLevels(f, seen)) {
        f.level = level;
        f.level2 = level2;
    }
    return f;
}

}  // namespace

void DrawScreenPass() {
    FadeDraw f{};
    LiveFade(&f);
    DrawFade(&f);
}

void PublishFade(RenderSnapshot* stage) {
    LiveFade(&stage->fade);
    stage->fade.transitionPending = gTransitionFlags & 1;
}

void DrawFrameScreenPass() {
    FadeDraw f = FrameFade();
    DrawFade(&f);
}

void StepFrameFade() {
    const FadeDraw seen = gRenderSnapshot.fade;
    FadeDraw f = FrameFade();
    StepFadeLevels(&f.level, f.target, &f.level2, f.target2, gRenderMode != 0 && f.transitionPending);
    HandoverFade(seen, f.level, f.level2);
}

void ApplyFadeStep(const RenderHandover* h) {
    // A fade set anew since the frame's snapshot keeps the game's values.
    const FadeDraw& seen = h->fadeSeen;
    if (!h->fadeStepped || gFadeLevel != seen.level || gFadeTarget != seen.target || gFade2Level != seen.level2 ||
        gFade2Target != seen.target2)
        return;
    gFadeLevel = h->fadeLevel;
    gFade2Level = h->fade2Level;
    gFadePlane.alpha = (uint16_t)(h->fadeLevel < 0 ? 0 : h->fadeLevel > 255 ? 255 : h->fadeLevel);
}
