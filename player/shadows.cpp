// Shadow heights: how far each nearby caster is above its floor, and its shadow's fading; and the
// shadows of casters that are not drawn actor records, published for drawing.
#include "player/shadows.h"

#include "core/actor.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/snapshot.h"
#include "player/collision.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "player/water.h"
#include "render/quads.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/collisiontri.h"
#include "world/effects.h"
#include "world/platforms.h"

// Measures how far shadow casters stand above their floors, eases their shadows' alphas, and
// stages for drawing the shadows that need a special surface or source. UpdateShadowHeights leaves
// floor, normal, drop and alpha in an actor's Act_Shad, and PublishShadows reads them back, so the
// measuring has to come first. Casters kept elsewhere join in through hooks, and a null hook is
// skipped. Restart posts take another path: AddPlatformShadows lays a decal under each, and
// FollowPlatformShadow measures the floor again for itself whenever it moves one.
ShadowCasterHooks gShadowCasters = {};

namespace {

constexpr uint8_t kLevelFirstScripted = 46;
constexpr Vec3 kUp = {0.0f, 1.0f, 0.0f};

// The wind-up preview, while the hand has one.
Actor* AimGhost() {
    // An effect no longer in use, or one without a shadow record, counts as no preview, so callers
    // may read shad without a test of their own.
    Effect* g = gPlayerBlock.aimGhost;
    return g && g->inUse && g->actor.shad ? &g->actor : nullptr;
}

}  // namespace

void StepShadowAlpha(uint8_t* alpha, uint8_t target, uint8_t step) {
    // The gap is compared with the step before adding, because a byte would wrap: from 250 toward
    // 255 by 10, the gap of 5 is under the step, so the alpha lands on 255 and not on 260 - 256 =
    // 4.
    if (*alpha < target) *alpha = (uint8_t)(target - *alpha < step ? target : *alpha + step);
    else if (*alpha > target) *alpha = (uint8_t)(*alpha - target < step ? target : *alpha - step);
}

void MeasureShadow(Actor* a) {
    Act_Shad* s = a->shad;
    // Spheres count from 1, so sphere 1 is spheres[0], and 0 selects the actor's own position.
    const int k = s->sphere;
    // A sphere the actor does not have follows the actor itself, as drawing does.
    const Vec3 p = k > 0 && a->col && k <= a->col->sphereCount && k <= kColSpheres ? a->col->spheres[k - 1].centre
                                                                                  : a->position;
    Platform* platform = nullptr;
    s->drop = FindFloor(&p, &s->floor, &platform, a->col);
    // With no floor found the normal keeps its last value, so floor, not the normal, tells whether
    // there is one.
    if (s->floor) s->floorNormal = s->floor->normal;
}

void MeasureShotShadow(Actor* a) {
    if (!a || !(a->flags & kActShadow) || !a->shad || !(a->cameraDistSq < kShadowDrawDistSq)) return;
    Platform* platform = nullptr;
    a->shad->drop = FindFloor(&a->position, &a->shad->floor, &platform, nullptr);
    if (a->shad->floor) a->shad->floorNormal = a->shad->floor->normal;
    StepShadowAlpha(&a->shad->alpha, a->shad->targetAlpha, a->shad->alphaStep);
}

void UpdateShadowHeights() {
    if (gLevel >= kLevelFirstScripted) return;
    if (gShadowCasters.shotHeights) gShadowCasters.shotHeights();
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        if (!(a->flags & kActShadow) || !a->shad) continue;
        // Past this range an actor's height and alpha stay as last measured; the hand and the ball
        // are exempt and measured at any distance.
        const bool near = a->cameraDistSq < kShadowDrawDistSq;
        const bool player = a == &gHand || a == &gBall;
        if (!near && !player) continue;
        // The fade starts inside the measuring range so that it has room to run: at 580 units the
        // square, 336400, is past the fade limit but under the draw limit, so the target is 0 and
        // the alpha still steps.
        if (a->type >= 3 && a->type <= 58) a->shad->targetAlpha = a->cameraDistSq < kShadowFadeDistSq ? 255 : 0;
        StepShadowAlpha(&a->shad->alpha, a->shad->targetAlpha, a->shad->alphaStep);
        // A power-up has its alpha stepped here but not its height.
        if (a->type != kActorPowerUp || player) MeasureShadow(a);
    }
    if (gShadowCasters.gemHeights) gShadowCasters.gemHeights();
    if (Actor* g = AimGhost()) {
        Platform* platform = nullptr;
        g->shad->drop = FindFloor(&g->position, &g->shad->floor, &platform, nullptr);
        if (g->shad->floor) g->shad->floorNormal = g->shad->floor->normal;
    }
}

void StageShadowAt(RenderSnapshot* S, const Vec3& p, const CollisionTriangle* floor, float size, float drop,
                   uint8_t alpha, const Vec3& dir) {
    // A caster level with or below its surface has no positive drop and casts nothing;
    // PublishShadows relies on this for a hand under water.
    if (!floor || !(drop > 0.0f) || alpha == 0) return;
    ShadowDraw* d = StageShadow(S);
    if (!d) return;
    *d = {{p.x, p.y, p.z}, {floor->normal.x, floor->normal.y, floor->normal.z}, {dir.x, dir.y, dir.z},
          size, drop, alpha};
}

void PublishShadows(RenderSnapshot* S) {
    // The sticky hand's shadow lies on the surface it clings to, its radius away.
    if (const CollisionTriangle* t = gPlayerBlock.stickyFloor; t && gHand.shad) {
        const Vec3& n = t->normal;
        S->handShadowSticky = 1;
        S->handShadow = {{gHand.position.x, gHand.position.y, gHand.position.z}, {n.x, n.y, n.z}, {n.x, n.y, n.z},
                         gHand.shad->size, gHand.radius, gHand.shad->alpha};
    }
    if (gLevel == kLevelWaterShadows) {
        if (const WaterVolume* v = FindWater(kWaterShadowsId)) {
            // On this level the drop is taken to the water, not the floor: a hand at 50 over water
            // at 20 gets 30. The floor found earlier is still required, and supplies the normal.
            const float y = v->surfaceActor ? v->surfaceActor->position.y : v->surface;
            if (gHand.shad)
                StageShadowAt(S, gHand.position, gHand.shad->floor, gHand.shad->size, gHand.position.y - y,
                              gHand.shad->alpha, kUp);
            const Platform* head = &gPlatformList.head;
            for (const Platform* p = head->next; gFrameCount > 0 && p && p != head; p = p->next) {
                const Actor& a = p->actor;
                if (a.position.y > y && a.shad)
                    StageShadowAt(S, a.position, a.shad->floor, kWaterShadowSize, a.position.y - y, kWaterShadowAlpha,
                                  kUp);
            }
        }
    }
    if (gShadowCasters.gemShadows) gShadowCasters.gemShadows(S);
    if (Actor* g = AimGhost(); g && g->shad->drop != -1.0f)
        StageShadowAt(S, g->position, g->shad->floor, gBall.radius * 0.85f, g->shad->drop, 255, kUp);
    if (gShadowCasters.tipShadows) gShadowCasters.tipShadows(S);
}

namespace {
constexpr float kPostShadowSize = 20.0f;
constexpr uint8_t kPostShadowAlpha = 200;
constexpr uint8_t kPostShadowFlags = 0x05;  // a post's shadow, faint
}  // namespace

void AddPlatformShadows() {
    const Platform* head = &gPlatformList.head;
    for (Platform* p = gPlatformList.head.next; p && p != head; p = p->next) {
        if (!p->restart) continue;
        Vec3 at = p->actor.position;
        CollisionTriangle* floor = nullptr;
        Platform* under = nullptr;
        const float drop = FindFloor(&at, &floor, &under, nullptr);
        // The decal lies 1.5 above the floor: a post at height 100 with a drop of 40 puts it at
        // 61.5.
        at.y = at.y - drop + 1.5f;
        Decal* d = static_cast<Decal*>(Jalloc(sizeof(Decal), 1, "Footprint"));
        if (!d) return;
        const float position[3] = {at.x, at.y, at.z};
        SetupDecal(d, position, floor, kPostShadowSize, -1.0f, gShadowTexture, kPostShadowFlags);
        // Attached after the set-up, so its position stays in the world.
        d->platform = p;
        d->targetAlpha = d->alpha = kPostShadowAlpha;
        d->r = d->g = d->b = 0;
        AddDecal(d);
    }
}

void FollowPlatformShadow(Decal* d) {
    const Actor& a = d->platform->actor;
    // A post always follows its floor: its record keeps no height of its own.
    CollisionTriangle* floor = nullptr;
    Platform* under = nullptr;
    const float drop = FindFloor(&a.position, &floor, &under, nullptr);
    if (!floor) return;  // nothing under it: the shadow stays as it last lay
    d->position[0] = a.position.x;
    d->position[1] = a.position.y - (drop - 1.5f);
    d->position[2] = a.position.z;
    d->normal[0] = floor->normal.x, d->normal[1] = floor->normal.y, d->normal[2] = floor->normal.z;
    // The size factor falls from 3 on the floor to 1.5 at a drop of 75, and reaches its minimum of
    // 0.5 at 125, so a high post still keeps a small shadow.
    const float k = (150.0f - drop) * 3.0f / 150.0f;
    d->size = (k > 0.5f ? k : 0.5f) * a.scale.x;
}
