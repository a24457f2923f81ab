// The scene's lights, fog and depth range (game thread), and their copy into the stage.
#include "render/lights.h"

#include <cmath>
#include <cstring>

#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/snapshot.h"
#include "core/vecops.h"

// Keeps the scene's lights in a ring linked through gLights.head, a sentinel that carries no light
// itself, so linking and unlinking need no special case for the ends. UpdateLights ages, turns and
// fades the linked lights and frees those that have gone dark. PublishLights then copies what is
// left, with the ambient colour, fog and draw distance, into the stage, so it shows the state of
// the last update. A light's next pointer doubles as its linked flag.
LightList gLights;  // empty until its init links the head to itself
SceneLighting gSceneLighting = {{0, 0, 0}, &gLights};
float (&gAmbientRGB)[3] = gSceneLighting.ambient;
uint8_t gAmbientColour[3];

uint32_t gFogColour = 0;
uint8_t gFogEnable = 0;
float gFogStart = 0.0f;
float gFogStartDiv = 1.0f;
float gDrawDistance = 3000.0f;

namespace {
bool ListEmptyOrUnset() { return !gLights.head.next; }
}  // namespace

void InitLights() {
    gLights.head.next = gLights.head.prev = &gLights.head;
    gLights.count = 0;
}

// A new light must arrive with next null, since any other value is taken to mean it is already
// linked. It goes in before the head, which is the end of the ring.
void AddLight(Light* light) {
    if (!light) return;
    if (ListEmptyOrUnset()) InitLights();
    if (light->next) return;
    if (gLights.count >= kMaxLights) {
        DebugPrintf("Too many lights: only %d can shine at once\n", kMaxLights);
        return;
    }
    Light* head = &gLights.head;
    light->next = head;
    light->prev = head->prev;
    head->prev->next = light;
    head->prev = light;
    light->slot = uint8_t(gLights.count);
    gLights.count++;
}

void RemoveLight(Light* light) {
    if (!light) return;
    if (light->next) {
        light->prev->next = light->next;
        light->next->prev = light->prev;
        light->next = nullptr;
        gLights.count--;
    }
    // An unlinked light is freed too. Only the local copy of the pointer is passed on, so the
    // caller must drop its own.
    Jfree(&light);
}

void SetupLight(Light* l, uint8_t r, uint8_t g, uint8_t b, uint8_t tr, uint8_t tg, uint8_t tb,
                float firstAngle, float secondAngle, float fadeRate) {
    l->colour[0] = r, l->colour[1] = g, l->colour[2] = b;
    l->targetColour[0] = tr, l->targetColour[1] = tg, l->targetColour[2] = tb;
    l->fadeRate = fadeRate;
    l->angle[0] = l->targetAngle[0] = firstAngle;
    l->angle[1] = l->targetAngle[1] = secondAngle;
    l->dryAngle[0] = -firstAngle;
    l->dryAngle[1] = secondAngle;
    // Computes the first direction. TurnLight also reads turnRate and maxStep, which are not set
    // here and must hold values beforehand.
    TurnLight(l);
    l->type = 0;
}

void SetAmbientLight(SceneLighting* scene, uint8_t r, uint8_t g, uint8_t b) {
    scene->ambient[0] = r, scene->ambient[1] = g, scene->ambient[2] = b;
    gAmbientColour[0] = r, gAmbientColour[1] = g, gAmbientColour[2] = b;
}

void TurnLight(Light* l) {
    for (int i = 0; i < 2; i++) {
        l->angle[i] += l->turnRate[i];
        float d = float(AngleDiff(l->targetAngle[i], l->angle[i]));
        // The turn rate pushes the angle first, then the pull back toward the target is limited to
        // maxStep either way, so a rate above maxStep can outrun the pull.
        if (d > l->maxStep) d = l->maxStep;
        if (d < -l->maxStep) d = -l->maxStep;
        l->angle[i] = WrapAngle(l->angle[i] + d);
    }
    Vec3 down = {0.0f, 0.0f, -1.0f}, tilted, dir;
    VecRotateAxis(&tilted, &down, l->angle[0], 0);
    VecRotateY(&dir, &tilted, l->angle[1]);
    l->direction[0] = dir.x, l->direction[1] = dir.y, l->direction[2] = dir.z;
}

void UpdateLights() {
    if (ListEmptyOrUnset()) return;
    Light* head = &gLights.head;
    for (Light* l = head->next; l != head;) {
        // Taken before RemoveLight can free the light.
        Light* next = l->next;
        if (l->countdown > 0 && --l->countdown == 0)
            l->targetColour[0] = l->targetColour[1] = l->targetColour[2] = 0.0f;
        // An expired light stays linked while it fades, and goes once its colour vector is shorter
        // than 1.
        if (l->countdown == 0) {
            Vec3 c = {l->colour[0], l->colour[1], l->colour[2]};
            if (VecLength(c) < 1.0f) {
                RemoveLight(l);
                l = next;
                continue;
            }
        }
        TurnLight(l);
        Vec3 d = {l->targetColour[0] - l->colour[0], l->targetColour[1] - l->colour[1],
                  l->targetColour[2] - l->colour[2]};
        // The fade moves fadeRate units along the straight line to the target: from (30, 40, 0) to
        // black at rate 5 the step is (-3, -4, 0).
        if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) VecNormalize(&d);
        const float step[3] = {d.x * l->fadeRate, d.y * l->fadeRate, d.z * l->fadeRate};
        for (int i = 0; i < 3; i++) {
            l->colour[i] += step[i];
            if (l->colour[i] < 0.0f) l->colour[i] = 0.0f;
        }
        l = next;
    }
}

void PublishScene(SceneDraw* out) {
    memcpy(out->ambient, gAmbientRGB, sizeof out->ambient);
    out->fogColour = gFogColour;
    out->fogEnable = gFogEnable;
    out->fogStart = gFogStart;
    out->fogStartDiv = gFogStartDiv;
    out->drawDistance = gDrawDistance;
}

void PublishLights(RenderSnapshot* stage) {
    PublishScene(&stage->scene);
    Light* head = &gLights.head;
    // The null test covers a list that was never initialised.
    for (Light* l = head->next; l && l != head; l = l->next) {
        LightDraw* d = StageLight(stage);
        if (!d) continue;
        d->type = l->type;
        memcpy(d->direction, l->direction, sizeof d->direction);
        memcpy(d->colour, l->colour, sizeof d->colour);
        d->pitch = l->angle[0];
        d->yaw = l->angle[1];
    }
}
