// Shadow heights: how far each nearby caster is above its floor, and its shadow's fading.
#include "player/shadows.h"

#include "core/actor.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "player/collision.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/collisiontri.h"

namespace {

constexpr uint8_t kLevelFirstScripted = 46;

void StepAlpha(Act_Shad* s) {
    if (s->alpha < s->targetAlpha) s->alpha = (uint8_t)(s->targetAlpha - s->alpha < s->alphaStep ? s->targetAlpha : s->alpha + s->alphaStep);
    else if (s->alpha > s->targetAlpha) s->alpha = (uint8_t)(s->alpha - s->targetAlpha < s->alphaStep ? s->targetAlpha : s->alpha - s->alphaStep);
}

}  // namespace

void MeasureShadow(Actor* a) {
    Act_Shad* s = a->shad;
    const int k = s->sphere;
    // A sphere the actor does not have follows the actor itself, as drawing does.
    const Vec3 p = k > 0 && a->col && k <= a->col->sphereCount && k <= kColSpheres ? a->col->spheres[k - 1].centre
                                                                                  : a->position;
    Platform* platform = nullptr;
    s->drop = FindFloor(&p, &s->floor, &platform, a->col);
    if (s->floor) s->floorNormal = s->floor->normal;
}

void UpdateShadowHeights() {
    if (gLevel >= kLevelFirstScripted) return;
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        if (!(a->flags & kActShadow) || !a->shad) continue;
        const bool near = a->cameraDistSq < kShadowDrawDistSq;
        const bool player = a == &gHand || a == &gBall;
        if (!near && !player) continue;
        if (a->type >= 3 && a->type <= 58) a->shad->targetAlpha = a->cameraDistSq < kShadowFadeDistSq ? 255 : 0;
        StepAlpha(a->shad);
        if (a->type != kActorPowerUp || player) MeasureShadow(a);
    }
}
