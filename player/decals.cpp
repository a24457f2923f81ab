// Decals: their list grouped by texture with its limit, their set-up, ageing, fading, growing and
// deletion, and their copies for drawing.
#include "player/decals.h"

#include <cmath>
#include <cstring>

#include "core/components.h"
#include "core/config.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/maths.h"
#include "core/snapshot.h"
#include "core/vecops.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "player/shadows.h"
#include "world/actors.h"
#include "world/collisiontri.h"
#include "world/effects.h"
#include "world/platforms.h"

// Keeps decals in one circular list where those sharing a texture sit together. SetupDecal fills a
// decal whose platform the caller has already set, AddDecal links it and enforces the limit,
// UpdateDecals ages, fades and resizes it, and PublishDecals copies it for drawing. ExpireDecal
// zeroes the alpha and starts a countdown, at whose end UpdateDecals calls DeleteDecal. A decal
// set up on a platform stores its position in the platform's frame, and drawing turns it back into
// world space.
DecalList gDecalList;  // empty until its init links the head to itself
TextureRecord* gFootprintTexture = nullptr;

// A decal riding a freed platform goes with it.
[[maybe_unused]] const bool gDecalPlatformHookInstalled = [] {
    AddPlatformForgetHook([](const Platform* p) {
        Decal* head = &gDecalList.head;
        // The null test covers a head not linked yet, as a platform can be freed before the first
        // ResetDecals.
        for (Decal* d = head->next; d && d != head;) {
            Decal* next = d->next;
            if (d->platform == p) {
                d->prev->next = d->next;
                d->next->prev = d->prev;
                d->next = d->prev = nullptr;
                d->platform = nullptr;
                d->floor = nullptr;
                d->alpha = 0;
                gDecalList.count--;
            }
            d = next;
        }
    });
    return true;
}();

namespace {

void EnsureList() {
    if (!gDecalList.head.next) ResetDecals();
}

uint8_t StepToward(uint8_t v, uint8_t target, uint8_t step) {
    // Comparing the gap with the step lands exactly on the target and keeps the byte from
    // wrapping: 248 toward 250 by 5 gives 250, not 253.
    if (v < target) return (uint8_t)(target - v < step ? target : v + step);
    if (v > target) return (uint8_t)(v - target < step ? target : v - step);
    return v;
}

}  // namespace

void ResetDecals() {
    gDecalList.head.next = gDecalList.head.prev = &gDecalList.head;
    gDecalList.count = 0;
}

bool SetupDecal(Decal* d, const float position[3], CollisionTriangle* floor, float size, float lifetime,
                TextureRecord* texture, uint8_t flags) {
    // A decal on a platform needs a floor triangle. On this refusal nothing has been written to
    // the decal.
    if (d->platform && !floor) return false;
    d->texture = texture;
    d->size = d->targetSize = size;
    d->sizeRate = 0.2f;
    memcpy(d->position, position, sizeof d->position);
    if (floor) {
        d->normal[0] = floor->normal.x, d->normal[1] = floor->normal.y, d->normal[2] = floor->normal.z;
    } else {
        d->normal[0] = 0.0f, d->normal[1] = 1.0f, d->normal[2] = 0.0f;
    }
    d->flags = flags;
    // The fraction is dropped. A lifetime of 0 never runs out, because UpdateDecals counts down
    // only positive values.
    d->lifetime = (int16_t)lifetime;
    d->age = 0;
    d->fadeSpeed = 5;
    d->targetAlpha = flags & kDecalFaint ? 80 : 250;
    d->alpha = flags & kDecalFadesIn ? 0 : d->targetAlpha;
    d->r = d->g = d->b = 255;
    if (d->platform) {
        const Actor& a = d->platform->actor;
        const Vec3 rel = {position[0] - a.position.x, position[1] - a.position.y, position[2] - a.position.z};
        // Negating x, y and z inverts a unit quaternion, which turns the world offset back into
        // the platform's frame. PublishDecals applies the same rotation forwards.
        const Quat inverse = {-a.rotation.x, -a.rotation.y, -a.rotation.z, a.rotation.w};
        Vec3 local;
        VecRotateByQuat(&local, &rel, &inverse);
        d->position[0] = local.x, d->position[1] = local.y, d->position[2] = local.z;
        d->floor = floor;
    }
    return true;
}

void ExpireDecal(Decal* d) {
    d->alpha = 0;
    // UpdateDecals lowers this once per pass, so an expiry made earlier in its loop already spends
    // the first count in that pass.
    d->deleteCountdown = 5;
}

Decal* AddDecal(Decal* d) {
    EnsureList();
    Decal* head = &gDecalList.head;
    if (d->next) return d;
    // With no match the decal goes to the front; otherwise it goes just before the first of its
    // texture, keeping the group unbroken. In an empty list this is the head itself, and the same
    // linking works.
    Decal* at = head->next;
    for (Decal* s = head->next; s != head; s = s->next)
        if (s->texture == d->texture) {
            at = s;
            break;
        }
    d->next = at;
    d->prev = at->prev;
    at->prev->next = d;
    at->prev = d;
    gDecalList.count++;
    if (gDecalList.count <= kDecalLimit) return d;
    // Over the limit, the recyclable decal of greatest age gives way. Testing age > 0 spares those
    // not updated yet, and if none qualifies the new decal expires itself. The caller then gets
    // the expired decal back, which need not be the one it passed.
    Decal* oldest = nullptr;
    for (Decal* s = head->next; s != head; s = s->next)
        if ((s->flags & kDecalRecyclable) && s->age > 0 && (!oldest || s->age > oldest->age)) oldest = s;
    if (!oldest) oldest = d;
    ExpireDecal(oldest);
    return oldest;
}

void DeleteDecal(Decal* d) {
    if (d->next) {
        d->prev->next = d->next;
        d->next->prev = d->prev;
        d->next = d->prev = nullptr;
        gDecalList.count--;
    }
    // Otherwise the player block would keep a pointer to freed memory.
    if (gPlayerBlock.currentFootprint == d) gPlayerBlock.currentFootprint = nullptr;
    Jfree(&d);
}

void (*gShockwaveRingHook)(Decal* ring) = nullptr;

void UpdateDecals() {
    EnsureList();
    Decal* head = &gDecalList.head;
    for (Decal* d = head->next, *next; d != head; d = next) {
        // Saved first, because the last step of the pass may free d.
        next = d->next;
        d->age++;
        // A decal that has finished fading expires here. The countdown test keeps later passes
        // from starting the count again.
        if (d->targetAlpha == 0 && d->alpha == 0 && d->deleteCountdown == 0) ExpireDecal(d);
        if (d->lifetime > 0 && --d->lifetime == 0) {
            // A fading decal only gets a new target here and expires in a later pass, once its
            // alpha reaches 0: from 120 at fadeSpeed 2 that takes 60 steps.
            if (d->flags & kDecalFadesOut) d->targetAlpha = 0;
            else ExpireDecal(d);
        }
        d->alpha = StepToward(d->alpha, d->targetAlpha, d->fadeSpeed);
        const float r = d->sizeRate;
        if (d->platform && d->platform->restart) FollowPlatformShadow(d);
        else if (r > 0.0f) d->size += (d->targetSize - d->size) * r;
        else if (r < 0.0f) d->size -= fminf(r, fmaxf((d->targetSize - d->size) / 2.0f, -r));  // grows by -r
        // Testing d->texture keeps an untextured decal from matching while gBlastRingTexture is
        // null. Only rings lying exactly level reach the hook.
        if (gShockwaveRingHook && gLevel != kLevelSpaceBoss2 && d->texture && d->texture == gBlastRingTexture &&
            d != gPlayerBlock.currentFootprint && d->normal[1] == 1.0f)
            gShockwaveRingHook(d);
        if (d->deleteCountdown > 0 && --d->deleteCountdown == 0) DeleteDecal(d);
    }
}

void PublishDecals(RenderSnapshot* stage) {
    Decal* head = &gDecalList.head;
    for (Decal* s = head->next; s && s != head; s = s->next) {
        DecalDraw* d = StageDecal(stage);
        // With no draw slot the decal is left out of this snapshot but stays in the list.
        if (!d) continue;
        d->texture = s->texture;
        memcpy(d->position, s->position, sizeof d->position);
        memcpy(d->normal, s->normal, sizeof d->normal);
        // A decal riding a platform is drawn where the platform now holds it, on its triangle.
        if (s->platform && s->floor) {
            const Actor& a = s->platform->actor;
            const Vec3 local = {s->position[0], s->position[1], s->position[2]};
            Vec3 world;
            VecRotateByQuat(&world, &local, &a.rotation);
            d->position[0] = world.x + a.position.x;
            d->position[1] = world.y + a.position.y;
            d->position[2] = world.z + a.position.z;
            d->normal[0] = s->floor->normal.x, d->normal[1] = s->floor->normal.y, d->normal[2] = s->floor->normal.z;
        }
        d->r = s->r;
        d->g = s->g;
        d->b = s->b;
        d->alpha = s->alpha;
        d->flags = s->flags;
        d->size = s->size;
    }
}

// Leaves the mark of one step: a splash for waterState 1 or 2, nothing for other non-zero states,
// and a print for 0 if the feet are wet or the ground is soft. The side value is itself the
// sideways offset, turned by the hand's yaw; 0 puts a larger print, 0.6 against 0.3, under the
// middle.
void AddHandFootprint(int32_t side) {
    const uint8_t water = gHand.stats ? gHand.stats->waterState : 0;
    const Vec3 across = {(float)side, 0.0f, 0.0f};
    Vec3 o;
    VecRotateY(&o, &across, gHand.angles.y);
    // In shallow water a step splashes instead.
    if (water == 1 || water == 2) {
        const Vec3 at = {gHand.position.x + o.x, gHand.position.y + o.y + 3.0f, gHand.position.z + o.z};
        const Vec3& hv = gHand.velocity;
        const float speed = VecLength(hv);
        // The rise is twice the speed up to a cap: speed 2 gives 4, and from 3 upward it stays 6.
        const Vec3 up = {hv.x / 1.5f, fminf(speed * 2.0f, 6.0f), hv.z / 1.5f};
        if (Effect* e = EffectSpawn(3, &at, &up, nullptr, nullptr)) {
            e->sprite.width = (uint16_t)(e->sprite.width / 2);
            e->sprite.height = (uint16_t)(e->sprite.height / 2);
            if (Random(10) < 5) e->sprite.flags |= 0x02;
        }
        return;
    }
    if (water != 0) return;
    CollisionTriangle* floor = nullptr;
    int32_t index = 0;
    HighestContact(&gHand, &floor, &index);
    // Wet feet print white for a while; dry ones only on the soft ground that takes a print.
    uint8_t alpha;
    // Prints weaken as the feet dry: 100 ticks left gives 40, 12 left gives 12.
    if (gPlayerBlock.wetTicks != 0) alpha = (uint8_t)(gPlayerBlock.wetTicks < 40 ? gPlayerBlock.wetTicks : 40);
    else if (floor && (floor->surface == 10 || floor->surface == 11)) alpha = 120;
    else return;
    if ((floor && floor->surface == 5) || !gAlphaTextures) return;
    auto* print = static_cast<Decal*>(Jalloc((int32_t)sizeof(Decal), 1, "Footprint"));
    if (!print) return;
    // Must precede SetupDecal, which reads it to choose between world and platform coordinates.
    print->platform = gHand.col ? gHand.col->platformNow : nullptr;
    const float radius = gHand.col ? gHand.col->spheres[0].radius : 13.0f;
    const Vec3 foot = {(float)side, -(radius - 2.0f), 0.0f};
    VecRotateY(&o, &foot, gHand.angles.y);
    const float at[3] = {gHand.position.x + o.x, gHand.position.y + o.y, gHand.position.z + o.z};
    if (!SetupDecal(print, at, floor, side == 0 ? 0.6f : 0.3f, 60.0f, gFootprintTexture,
                    kDecalRecyclable | kDecalFaint | kDecalFadesOut))
        return;
    // Replaces the 80 that the faint flag gave in SetupDecal. Setting both values together keeps
    // the print from drifting to another alpha before its lifetime ends.
    print->targetAlpha = print->alpha = alpha;
    // Wet prints stop at 40, so 120 can only mean soft ground.
    if (alpha == 120) {
        print->r = print->g = print->b = 80;
        print->fadeSpeed = 2;
    } else {
        print->fadeSpeed = 1;
    }
    AddDecal(print);
}
