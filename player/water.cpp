// Water volumes: their list, the surfaces moving toward their targets, what is in the water, the
// splashes, and the underwater look of the view.
#include "player/water.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/jalloc.h"
#include "core/gamestate.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/vecops.h"
#include "core/view.h"
#include "player/collision.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "render/backdrops.h"
#include "render/objects.h"
#include "render/lights.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/collisiontri.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Keeps the water volumes in a circular list and, each tick, moves their surfaces and lets the
// water act on actors and effects. UpdateWater drives it: the view's underwater look first, then
// all listed actors are marked dry, then each volume moves its surface and takes the actors and
// the effects in turn. ActorWaterContact tells a crossing, which splashes, from being in the
// water, where ApplyWaterToObject sets the water state and changes the velocity. Crossings are
// found by comparing an actor's previous and present positions with the surface, so both must be
// up to date before the pass. Splashes and wakes end up as decals.
WaterList gWaterList;
uint32_t gUnderwater = 0;
uint32_t gWasUnderwater = 0;
int32_t gWaterWobblePhase = 0;
TextureRecord* gRippleTexture = nullptr;
TextureRecord* gWakeTexture = nullptr;
float gRippleRangeSq = 360000.0f;
uint8_t gAboveWaterFog[3] = {0, 0, 0};
float gAboveWaterFogStart = 0.0f;

namespace {

constexpr float kReach = 25.0f;  // the box reaches this far below and above the surface
constexpr uint32_t kActNoWater = 0x10000;
constexpr uint32_t kActNoCurrent = 0x10000000;
constexpr uint32_t kActEndsInWater = 0x80;
constexpr uint8_t kUnderFog[3] = {43, 208, 153};
constexpr uint8_t kUnderFogDeep[3] = {21, 104, 76};  // the deep lake's darker water
constexpr uint8_t kLevelDeepLake = 24;
constexpr int16_t kHandHoldingBall = 3;
constexpr int16_t kHandBouncingBall = 14;
constexpr int16_t kHandCatchesBall = 15;
constexpr int32_t kEffectPlainSmoke = 0, kEffectPuff = 21;
constexpr int32_t kEffectSparkle = 10;
constexpr float kSparkleTowardEye = 6.0f;
constexpr int32_t kEffectPreview = 13, kEffectBubble = 20, kEffectQuietSplash = 16;
constexpr uint32_t kCheatWideView = 1u << 10;
constexpr uint8_t kLevelOwnBackdrop = 6;  // its sky keeps the level's own alpha above water
constexpr int16_t kUnderwaterSamples[5] = {277, 278, 279, 232, 233};
constexpr uint32_t kNodeRipples = 0x20;
constexpr uint32_t kConveyorAlwaysTicks = 12;

// The last tick each conveyor model scrolled, so that platforms sharing a model scroll it once.
struct ScrolledModel {
    const ModelNode* root;
    uint32_t tick;
};
// Filled by ConveyorDue and emptied by InitWaterList. Once all 64 places are taken, a model not
// listed is scrolled again for each platform that uses it.
ScrolledModel gScrolled[64];
int gScrolledCount = 0;
uint8_t gDryBackdropAlpha = 255;  // the sky's alpha above water


// Grows the box but never shrinks it. The bottom goes first because the height is measured from
// it: with surface 100, bottom 90 and height 20, the bottom drops to 75 and the height becomes 125
// - 75 = 50.
void KeepBox(WaterVolume* v) {
    if (v->surface - kReach < v->boxMin.y) v->boxMin.y = v->surface - kReach;
    if (v->surface + kReach - v->boxMin.y > v->boxSize.y) v->boxSize.y = v->surface + kReach - v->boxMin.y;
}

// The edges count as inside. tolY widens the box up and down but not sideways, so an actor whose
// centre is just above or below can still be found by its radius.
bool InsideBox(const WaterVolume* v, const Vec3& p, float tolY) {
    return p.x >= v->boxMin.x && p.x <= v->boxMin.x + v->boxSize.x && p.z >= v->boxMin.z &&
           p.z <= v->boxMin.z + v->boxSize.z && p.y >= v->boxMin.y - tolY && p.y <= v->boxMin.y + v->boxSize.y + tolY;
}

// The height on the actor that is held against the surface. With radius 10 and a divisor of 2 it
// lies 5 below the centre; without a behaviour, or with a divisor not above 0, it is the centre
// itself.
float WaterLine(const Actor* a, const Vec3& centre) {
    if (!a->beh || !(a->beh->waterLineDiv > 0.0f)) return centre.y;
    return centre.y - a->radius / a->beh->waterLineDiv;
}

// Top crossed upward or bottom crossed downward this tick.
bool CrossedSurface(const Actor* a, float s) {
    // With radius 5 and the surface at 100, a centre going from 94 to 96 takes the top from 99 to
    // 101, an upward crossing. The previous side is tested strictly and the present one is not, so
    // an edge that stops exactly on the surface is not reported again on the next tick.
    const float r = a->radius;
    const bool up = a->prevPosition.y + r < s && a->position.y + r >= s;
    const bool down = a->prevPosition.y - r > s && a->position.y - r <= s;
    return up || down;
}

// Closes a quarter of the gap per call and stops within 1 of the target: from 0 toward 100 it
// gives 25, then 43.75. The value can therefore rest slightly off the target.
void Ease(float* v, float target) {
    if (fabsf(*v - target) > 1.0f) *v += (target - *v) / 4.0f;
}

}  // namespace

void SetAboveWaterFog(uint8_t r, uint8_t g, uint8_t b, float start) {
    gAboveWaterFog[0] = r;
    gAboveWaterFog[1] = g;
    gAboveWaterFog[2] = b;
    gAboveWaterFogStart = start;
}

// A head linked to itself is the empty list. The volumes themselves are not touched, and AddWater
// refuses one whose next is still set, so volumes to be added afterwards must come with a null
// next.
void InitWaterList() {
    gWaterList.head.next = gWaterList.head.prev = &gWaterList.head;
    gWaterList.count = 0;
    gUnderwater = gWasUnderwater = 0;
    // Forgets the tick stamps too. If the frame count starts over, old higher stamps would make
    // ConveyorDue refuse those models until the count had passed them.
    gScrolledCount = 0;
}

void AddWater(WaterVolume* v) {
    if (!v) return;
    // A head that was never set up has a null next, and the linking below needs it to point at
    // itself.
    if (!gWaterList.head.next) InitWaterList();
    if (v->next) return;  // linked already
    KeepBox(v);
    WaterVolume* head = &gWaterList.head;
    v->next = head->next;
    v->prev = head;
    head->next->prev = v;
    head->next = v;
    gWaterList.count++;
}

// Since AddWater links at the front, the volume added last wins when two share an id. The null
// test covers a list that has not been set up.
WaterVolume* FindWater(int16_t id) {
    WaterVolume* head = &gWaterList.head;
    for (WaterVolume* v = head->next; v && v != head; v = v->next)
        if (v->id == id) return v;
    return nullptr;
}

namespace {

// True when this conveyor model has not scrolled this tick yet; it is then marked.
bool ConveyorDue(const ModelNode* root) {
    for (int i = 0; i < gScrolledCount; i++) {
        if (gScrolled[i].root != root) continue;
        // A second platform with the same model in the same tick ends here, so the shared texture
        // coordinates do not move twice.
        if (gFrameCount <= gScrolled[i].tick) return false;
        gScrolled[i].tick = gFrameCount;
        return true;
    }
    if (gScrolledCount < (int)(sizeof gScrolled / sizeof gScrolled[0])) gScrolled[gScrolledCount++] = {root, gFrameCount};
    return true;
}

}  // namespace

// Ringing scenery loses two fifths of its distance to alpha 80 per call: 200 becomes 200 - 120 /
// 2.5 = 152, then 123 after the fraction is dropped. The ripple test looks at the root node's
// flags alone.
void AnimateWaterObjects(Actor* const* foreground, int32_t foregroundCount) {
    auto ripple = [](const Actor* a) {
        if (a && a->model && a->model->root && (a->model->root->drawFlags & kNodeRipples))
            RippleModelUVs(a->model->root);
    };
    ActorLink* actors = &gActorList.head;
    for (ActorLink* l = actors->next; l && l != actors; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        // Scenery of the ringing surface eases to 80 per cent opacity.
        if (a->planes && a->planes[0].surface == kSurfaceRings)
            a->alpha = (uint16_t)((float)a->alpha - ((float)a->alpha - 80.0f) / 2.5f);
        ripple(a);
    }
    for (int32_t i = 0; foreground && i < foregroundCount; i++) ripple(foreground[i]);
    const Platform* head = &gPlatformList.head;
    for (const Platform* p = head->next; p && p != head; p = p->next) {
        // Conveyors with a speed other than 0 are passed over here.
        if (!(p->flags & kPlatConveyor) || p->conveyorSpeed != 0.0f) continue;
        const Actor& a = p->actor;
        if (!a.model || !a.model->root) continue;
        // During the first 12 ticks the left side is false, so ConveyorDue is not called, no stamp
        // is written, and a shared model scrolls once per platform.
        if (gFrameCount >= kConveyorAlwaysTicks && !ConveyorDue(a.model->root)) continue;
        ScrollModelUVs(const_cast<Actor*>(&a), -p->conveyorDirection.z, -p->conveyorDirection.x);
    }
}

// collisionRefresh serves as the interval in ticks: 30 gives a sparkle when the frame count is a
// multiple of 30. Zero means none and must be tested before the remainder is taken.
void SparkleScenery(const Actor* a) {
    const uint8_t every = a->collisionRefresh;
    if (!every || !a->planes || gFrameCount % every != 0) return;
    // The triangle count bounds the index into planes, so planes must hold an entry for each
    // triangle of the root mesh.
    const int16_t n = a->model && a->model->root && a->model->root->mesh ? a->model->root->mesh->triCount : 0;
    if (n <= 0) return;  // a mesh without triangles has no corner to sparkle at
    const uint32_t corner = Random(3);
    const Vec3 p = a->planes[Random((uint32_t)n)].vertices[corner];
    Vec3 toward = VecSub(gCameraEye.position, p);
    VecNormalize(&toward);
    const Vec3 at = {p.x + toward.x * kSparkleTowardEye, p.y + toward.y * kSparkleTowardEye,
                     p.z + toward.z * kSparkleTowardEye};
    const Vec3 still = {0.0f, 0.0f, 0.0f};
    EffectSpawn(kEffectSparkle, &at, &still, nullptr, nullptr);
}

// The view is updated before the dry reset and the surface moves, so it sees the surface heights
// and the hand's water state left by the previous tick.
void UpdateWater() {
    WeatherUpdate();
    UpdateUnderwater();
    // Tick 0 still has to run UpdateUnderwater, which notes the sky's alpha then.
    if (gFrameCount == 0) return;
    ActorLink* actors = &gActorList.head;
    for (ActorLink* l = actors->next; l && l != actors; l = l->next) SparkleScenery(ActorOfActiveLink(l));
    // The reset must be finished before the volumes are walked. Being in a volume sets a state but
    // being outside clears nothing, so a reset inside that loop would wipe what an earlier volume
    // had set.
    for (ActorLink* l = actors->next; l && l != actors; l = l->next)
        if (Actor* a = ActorOfActiveLink(l); a->stats) a->stats->waterState = kWaterDry;
    // The ghost's actor sits inside an effect, so it gets its own reset.
    if (Effect* g = gPlayerBlock.aimGhost; g && g->actor.stats) g->actor.stats->waterState = kWaterDry;
    WaterVolume* head = &gWaterList.head;
    for (WaterVolume* v = head->next; v && v != head; v = v->next) {
        if (v->surface != v->target) {
            // A quarter of the gap, held to 1 per tick: 10 below the target gives 2.5, cut to 1,
            // while 3 below gives 0.75. Large changes thus run at a steady pace and slow down near
            // the end.
            float step = (v->target - v->surface) / 4.0f;
            step = fmaxf(-1.0f, fminf(1.0f, step));
            v->surface += step;
            // The bottom can only go down here, but the height is worked out anew and may shrink,
            // unlike in KeepBox. With the bottom at 0 and the surface at 101 it becomes 126.
            if (v->surface - kReach < v->boxMin.y) v->boxMin.y = v->surface - kReach;
            v->boxSize.y = v->surface + kReach - v->boxMin.y;  // the top follows the surface
            // The same step keeps the drawn surface at a constant offset from the volume's.
            if (v->surfaceActor) v->surfaceActor->position.y += step;
        }
        for (ActorLink* l = actors->next; l && l != actors; l = l->next) {
            Actor* a = ActorOfActiveLink(l);
            if (a->flags & kActNoWater) continue;
            if (a->flags & (kActFloats | kActHitsWorld)) ActorWaterContact(a, v, 1);
        }
        EffectsInWater(v);
    }
}

void EffectsInWater(WaterVolume* v) {
    for (Effect& e : gEffectPool) {
        if (!e.inUse || e.kind == kEffectPlainSmoke || e.kind == kEffectPuff) continue;
        Actor* a = &e.actor;
        if (!InsideBox(v, a->position, 0.0f)) continue;
        const float r = a->radius, s = v->surface;
        // The rising half of CrossedSurface; a preview falling into the water does not end by
        // this.
        const bool up = a->prevPosition.y + r < s && a->position.y + r >= s;
        if (e.kind == kEffectPreview) {
            // The preview surfacing ends as the ball would be caught there.
            if ((a->flags & kActFloats) && (a->flags & kActEndsInWater) && up) a->countdown = 1;
            // The 0 leaves the volume's current out of the preview's motion.
            ApplyWaterToObject(v, a, 0);
        } else if (e.kind == kEffectBubble) {
            if (a->position.y > s) EffectEnd(&e);
        } else if (CrossedSurface(a, s)) {
            // The splash reads the effect's actor, so it comes before EffectEnd. The quiet kind
            // passes 0 and ends without ripples or sound.
            WaterEntrySplash(s, a, nullptr, e.kind != kEffectQuietSplash);
            EffectEnd(&e);
        }
    }
}

// Returns 0 outside the box or for a hand holding the ball. On the tick of a crossing it splashes
// and returns at once, so drag, buoyancy and water state are left alone until a later tick.
int32_t ActorWaterContact(Actor* a, WaterVolume* v, int32_t ripple) {
    if (!InsideBox(v, a->position, a->radius)) return 0;
    if (a == &gHand && HandState() == kHandHoldingBall) return 0;
    if (CrossedSurface(a, v->surface)) {
        WaterEntrySplash(v->surface, a, nullptr, 1);
        return 1;
    }
    ApplyWaterToObject(v, a, !(a->flags & kActNoCurrent));
    // The actor straddles the surface, as with radius 5, centre 98 and surface 100, and leaves a
    // wake.
    if (ripple && a->position.y - a->radius < v->surface && a->position.y + a->radius > v->surface) {
        const Vec3 up = {0.0f, 1.0f, 0.0f};
        SpawnRipple(&a->position, &a->velocity, v->surface,
                    VecLengthXZ(a->velocity), &up);
        return 1;
    }
    return a->stats && a->stats->waterState != kWaterDry;
}

// Works in two halves, split by the actor's water line. At or above the surface it deals with a
// floating actor that has just come up; below, it sets the water state, adds the current, then
// applies drag or buoyancy, with separate handling for the tick of entry.
void ApplyWaterToObject(WaterVolume* v, Actor* a, int32_t current) {
    const float s = v->surface;
    const float w = WaterLine(a, a->position), wBefore = WaterLine(a, a->prevPosition);
    const bool floats = (a->flags & kActFloats) != 0;
    Act_Stats* st = a->stats;
    if (w >= s) {
        // Lets through an actor that floats, has entered the water before (surfaced) and had its
        // line under the surface a tick ago. Anything else above the surface is unaffected.
        if (!(floats && st && st->surfaced && wBefore < s)) return;
        const bool ball = a == &gBall;
        if (ball || a->type == 4) {
            if (ball && HandState() == kHandBouncingBall) {
                SetHandState(kHandCatchesBall);
            } else if (st->waterState != kWaterDry && (a->type == 4 || HandState() != kHandBouncingBall)) {
                st->surfaced = 0;
                a->velocity.y *= 0.8f;
            }
        } else {
            st->surfaced = 0;
            a->velocity.y *= 0.6f;
        }
        // Caps the upward speed so that built-up buoyancy cannot throw the actor high out of the
        // water.
        if (a->velocity.y > 3.0f) a->velocity.y = 3.0f;
        return;
    }
    // WaterEntrySplash makes the same test, so such an actor gets neither a splash nor the effects
    // below.
    if (a->shad && a->shad->drop == -1.0f) return;
    // A floating actor is marked as floating at whatever depth. For others with radius 10 and
    // surface 100, a centre at 101 is touching, at 95 shallow and at 94 submerged.
    if (st) {
        if (floats) st->waterState = kWaterFloating;
        else if (a->position.y > s) st->waterState = kWaterTouching;
        else if (s - a->position.y <= a->radius * 0.5f) st->waterState = kWaterShallow;
        else st->waterState = kWaterSubmerged;
        if (a == &gHand && st->waterState == kWaterSubmerged && gFrameCount % 10 == 0 && Random(10) < 5) {
            const Vec3 rising = {0.0f, 1.0f, 0.0f};
            EffectSpawn(kEffectBubble, &a->position, &rising, nullptr, nullptr);
        }
    }
    // Added on each call and held in check by the drag below. For a sinking object with no other
    // push, the factor 0.8 makes the sideways speed level off at four times the current, so 0.5
    // leads to 2.
    if (current) {
        a->velocity.x += v->current.x;
        a->velocity.y += v->current.y;
        a->velocity.z += v->current.z;
    }
    if (!floats) {
        // Sideways drag waits until the centre is under, while the vertical drag starts as soon as
        // the water line is.
        if (a->position.y < s) {
            a->velocity.x *= 0.8f;
            a->velocity.z *= 0.8f;
        }
        a->velocity.y *= 0.85f;
        const bool contact = a->col && a->col->contactTriangle[0];
        // Spin is damped while nothing is touched; with a contact it is left as it is.
        if (!contact) a->spin.angle *= 0.9f;
        return;
    }
    if (a->col) {
        const bool grounded = a->col->onGround && a->col->contactTriangle[0];
        // True on the tick the water line sinks past 2 below the surface: with the surface at 100,
        // from 99 to 97. That gives one small ripple per dip.
        if (!grounded && wBefore >= s - 2.0f && w < s - 2.0f) {
            SpawnSplashRipples(a->position.x, s, a->position.z, 2.0f, 1, nullptr);
            if (a == &gBall) PlaySfxAt(3, &a->position, 40, 128);
        } else if (grounded && a->velocity.y < 0.0f) {
            CollisionTriangle* tri = nullptr;
            int32_t slot = 0;
            HighestContact(a, &tri, &slot);
            // tri starts null and may stay so, in which case no push is added.
            if (tri) {
                a->velocity.x += tri->normal.x * -gGravity / 2.0f;
                a->velocity.y += tri->normal.y * -gGravity / 2.0f;
                a->velocity.z += tri->normal.z * -gGravity / 2.0f;
            }
        }
    }
    // The line was under before and still is, so this is buoyancy, not entry. The lift grows by 1
    // for each 5 of depth, on top of a third of gGravity, and is capped at 6. Returning here keeps
    // the entry code below to the tick the line goes under.
    if (wBefore < s) {
        a->velocity.x *= 0.9f;
        a->velocity.z *= 0.9f;
        a->velocity.y += fminf(gGravity / 3.0f + (s - w) / 5.0f, 6.0f);
        return;
    }
    if (a->flags & kActEndsInWater) {
        a->countdown = 1;
        return;
    }
    // Marks the entry; the upper half of this method needs it to recognise the actor coming out
    // again.
    if (st) st->surfaced = 1;
    const bool ball = a == &gBall;
    const int16_t hs = HandState();
    if (ball && hs == kHandBouncingBall) {
        // A ball no deeper than half its radius keeps 0.8 of its velocity, a deeper one 0.4.
        const float k = s - a->position.y <= a->radius * 0.5f ? 0.8f : 0.4f;
        a->velocity = VecScale(a->velocity, k);
        return;
    }
    const float across = VecLengthXZ(a->velocity);
    const float speed = sqrtf(across * across + a->velocity.y * a->velocity.y);
    // Compares the whole speed with the downward part. With 10 across, 13 down gives 16.4 against
    // 16.9 and is steep; 10 down gives 14.1 against 13 and is not. A rising actor makes the right
    // side negative and is never steep.
    const bool steep = speed <= 1.3f * -a->velocity.y;
    if (!ball || hs == 20 || hs == kHandHoldingBall || steep || across <= 5.0f) {
        a->velocity.x *= 0.7f;
        a->velocity.z *= 0.7f;
        a->velocity.y *= 0.5f;
    } else {
        // Thrown flat and fast, the ball skims off the water like a flat stone.
        SpawnSplashRipples(a->position.x, s, a->position.z, 2.0f, 1, nullptr);
        // The negative factor turns the fall into a rise: -5 becomes 3.
        a->velocity.y *= -0.6f;
        a->velocity.x *= 0.8f;
        a->velocity.z *= 0.8f;
    }
}

// Strength comes from prevVelocity, the speed before this tick's changes. With mass 10 and a fall
// of 6, size is 60 / 15 = 4, which gives sound volume 80 and a ring of 4.
void WaterEntrySplash(float s, Actor* a, const Vec3* normal, int32_t splash) {
    if (!a || (a->shad && a->shad->drop == -1.0f)) return;
    const float fall = fabsf(a->prevVelocity.y);
    float size, ring;
    // For this type the ring is not capped with the size: a fall of 14 gives size 5 but ring 7.
    if (a->type == 3) {
        size = fmaxf(1.0f, fminf(fall / 2.0f, 5.0f));
        ring = fall / 2.0f;
    } else {
        const float mass = a->beh ? fminf(a->beh->mass, 10.0f) : 10.0f;
        size = fmaxf(1.0f, fminf(fabsf(mass * a->prevVelocity.y / 15.0f), 5.0f));
        ring = size;
    }
    if (!splash) return;
    SpawnSplashRipples(a->position.x, s, a->position.z, size, 1, normal);
    if (a->type != 3 && a->type != 4 && size * 20.0f >= 40.0f)
        PlaySfxAt(a->velocity.y > 0.0f ? 3 : 2, &a->position, (int16_t)(size * 20.0f), 128);
    if (ring >= 3.0f) {
        const Vec3 at = {a->position.x, s, a->position.z};
        EffectSplashRing(&at, (int32_t)ring, 0.0f);
    }
}

// Ripple i gets a final size of i * size / 2, so size 4 with count 3 gives 2, 4 and 6. If an
// allocation fails, those already laid stay.
void SpawnSplashRipples(float x, float y, float z, float size, int32_t count, const Vec3* normal, TextureRecord* texture) {
    if (!texture) texture = gRippleTexture;
    for (int32_t i = 1; i <= count; i++) {
        Decal* d = static_cast<Decal*>(Jalloc(sizeof(Decal), 1, "Footprint"));
        if (!d) return;
        const float at[3] = {x, y, z};
        SetupDecal(d, at, nullptr, (float)i * size / 2.0f, 80.0f, texture, normal ? 6 : 0x26);
        if (normal) d->normal[0] = normal->x, d->normal[1] = normal->y, d->normal[2] = normal->z;
        // These values replace what SetupDecal wrote, so they must follow it and come before
        // AddDecal.
        d->size = 0.0f;  // it grows to its size as it fades
        d->targetAlpha = 0;
        // The first test keeps a null texture from matching a ripple texture that is null as well.
        if (texture && texture == gRippleTexture) d->alpha = 200;
        d->fadeSpeed = 10;
        AddDecal(d);
    }
}

// Lays a mark on each third tick. With the range at 360000 the limit is 720000 squared, about 848
// units from the eye.
void SpawnRipple(const Vec3* p, const Vec3* velocity, float surfaceY, float speed, const Vec3* normal) {
    if (gFrameCount % 3 != 0 || VecDistSq(p, &gCameraEye.position) > 2.0f * gRippleRangeSq) return;
    Decal* d = static_cast<Decal*>(Jalloc(sizeof(Decal), 1, "Footprint"));
    if (!d) return;
    // Placed one tick's movement ahead of the given position.
    const float at[3] = {p->x + velocity->x, surfaceY, p->z + velocity->z};
    SetupDecal(d, at, nullptr, fmaxf(1.5f, fminf(speed, 2.0f)), 15.0f, gWakeTexture, 6);
    if (normal) d->normal[0] = normal->x, d->normal[1] = normal->y, d->normal[2] = normal->z;
    d->size = 0.6f;
    d->alpha = speed >= 0.5f ? 90 : 50;
    d->targetAlpha = 0;
    d->r = 200;
    d->g = d->b = 255;
    AddDecal(d);
}

// The box reaches above the surface as well, so the eye must be inside it and also below the
// surface. The roll settles even without water, since that part comes before the return for an
// empty list.
void UpdateUnderwater() {
    uint32_t under = 0;
    WaterVolume* head = &gWaterList.head;
    for (WaterVolume* v = head->next; v && v != head && !under; v = v->next)
        if (InsideBox(v, gCameraEye.position, 0.0f) && gCameraEye.position.y < v->surface) under = 1;
    // Saved before the new value is written; the comparison further down needs it to spot the tick
    // the eye goes under.
    gWasUnderwater = gUnderwater;
    gUnderwater = under;
    if (!under) {
        // The view's roll settles back upright, after a shake as after the water's sway.
        Vec3 up = {0.49f * gCameraUp.x + 0.51f * gCameraUpBase.x, 0.49f * gCameraUp.y + 0.51f * gCameraUpBase.y,
                   0.49f * gCameraUp.z + 0.51f * gCameraUpBase.z};
        VecNormalize(&up);
        gCameraUp = up;
    }
    if (gWaterList.count == 0) return;  // without water the view keeps the level's own look
    Backdrop* sky = gBackdrops.head.next && gBackdrops.head.next != &gBackdrops.head ? gBackdrops.head.next : nullptr;
    // Must happen before the easing below changes the sky's alpha, as this value is what the sky
    // returns to above water.
    if (sky && gFrameCount == 0) gDryBackdropAlpha = gLevel == kLevelOwnBackdrop ? sky->a : 255;
    const uint8_t* colour = under ? (gLevel == kLevelDeepLake ? kUnderFogDeep : kUnderFog) : gAboveWaterFog;
    float rgb[3] = {(float)(gFogColour >> 16 & 0xFF), (float)(gFogColour >> 8 & 0xFF), (float)(gFogColour & 0xFF)};
    for (int k = 0; k < 3; k++) Ease(&rgb[k], (float)colour[k]);
    gFogColour = (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | (uint32_t)rgb[2];
    Ease(&gFogStart, under ? 0.0f : gAboveWaterFogStart);
    if (sky) {
        float alpha = sky->a;
        Ease(&alpha, under ? 0.0f : (float)gDryBackdropAlpha);
        sky->a = (uint8_t)alpha;
    }
    const bool wide = (gCheatMask & kCheatWideView) != 0;
    Light* lights = &gLights.head;
    if (!under) {
        // The normal angle is restored in levels below 46, while the underwater angle applies in
        // all levels; the wide-view cheat turns both off.
        if (!wide && gLevel < 46) gFieldOfViewTarget = 45;
        for (Light* l = lights->next; l && l != lights; l = l->next)
            l->targetAngle[0] = l->dryAngle[0], l->targetAngle[1] = l->dryAngle[1];
    } else {
        if (!wide) gFieldOfViewTarget = 70;
        if (gHand.stats && gHand.stats->waterState == kWaterSubmerged) {
            // Five of the possible draws each choose one sample; the others stay silent.
            const int32_t pick = Random(100);
            if (pick >= 1 && pick <= 5) PlaySfxAt(kUnderwaterSamples[pick - 1], &gCameraEye.position, 60, 128);
        }
        if (!gWasUnderwater) gWaterWobblePhase = -(int32_t)gFrameCount;
        // The view sways under water, and the lights turn slowly round.
        VecRotateAxis(&gCameraUp, &gCameraUpBase, SinWave(20.0f, (float)gFrameCount, gWaterWobblePhase) / 10.0f, 2);
        for (Light* l = lights->next; l && l != lights; l = l->next) {
            l->targetAngle[0] = WrapAngle(l->targetAngle[1] + 0.05f);
            l->targetAngle[1] = WrapAngle(l->targetAngle[1] + 0.1f);
        }
    }
    if (gCameraEye.stats) gCameraEye.stats->waterState = (uint8_t)under;
}
