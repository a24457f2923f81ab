// Wind boxes with their particles and soft edges, and the fan and magnet cones of platforms.
#include "player/forcezones.h"

#include <cmath>

#include "core/components.h"
#include "core/gamestate.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "player/collision.h"
#include "world/actorlist.h"
#include "world/effects.h"
#include "world/platforms.h"

// Changes actors' velocities, either from wind boxes kept in a circular list or from the cone of a
// platform's fan. UpdateForceZones walks the list and hands each blowing zone to Particles, on odd
// frames, and to Blow. UpdatePlatformForceZone passes a platform's position and spin to
// UpdateFanForce, which works without the list. Both pushes divide by Mass and mark the actor with
// kActInForceZone. The anchor links to itself, so an empty list has valid ends.
ForceZoneList gForceZoneList = {{{}, {}, {}, 0, 0.0f, 0.0f, 0, &gForceZoneList.anchor, &gForceZoneList.anchor}, 0};

namespace {

constexpr int32_t kWindParticle = 16;

// A divisor in every push, so a missing record or a tiny mass counts as 0.1.
float Mass(const Actor* a) { return a->beh && a->beh->mass > 0.1f ? a->beh->mass : 0.1f; }

void Particles(const ForceZone* z) {
    const float size[3] = {z->boxSize.x, z->boxSize.y, z->boxSize.z};
    const float dir[3] = {z->direction.x, z->direction.y, z->direction.z};
    const float base[3] = {z->boxMin.x, z->boxMin.y, z->boxMin.z};
    // The count is the strength rounded up: 2.5 spawns three.
    for (int i = 0; (float)i < z->strength; i++) {
        // A whole number of quarter steps: the speeds come in steps of a quarter of the strength.
        float v = ((float)(Random(10) / 4) + 12.0f) * z->strength;
        int32_t life = 0;
        float at[3];
        for (int k = 0; k < 3; k++) {
            // Across the wind a particle starts anywhere in the box. Along it, it starts at the
            // upwind face and lives long enough to cross: size 240 at speed 12 gives 20 ticks, and
            // the longest axis wins.
            if (dir[k] == 0.0f) {
                int32_t span = (int32_t)size[k];
                at[k] = span > 0 ? (float)Random((uint32_t)span) : 0.0f;
            } else {
                int32_t t = v != 0.0f ? (int32_t)(size[k] / v) : 0;
                if (t > life) life = t;
                at[k] = dir[k] < 0.0f ? size[k] : 0.0f;
            }
            at[k] += base[k];
        }
        Vec3 p = {at[0], at[1], at[2]};
        Effect* e = EffectSpawn(kWindParticle, &p, &z->direction, nullptr, nullptr);
        if (!e) continue;
        e->actor.velocity = VecScale(e->actor.velocity, v);
        e->life = (uint16_t)life;
        if (Random(2) == 0) e->sprite.flags |= 0x2;
    }
}

// Which side of the box on one axis: -1 below, 0 inside, 1 above; how far out in out.
int Side(float p, float lo, float size, float* out) {
    if (p < lo) return *out = lo - p, -1;
    if (p > lo + size) return *out = p - lo - size, 1;
    return *out = 0.0f, 0;
}

void Blow(const ForceZone* z) {
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        if (!(a->flags & kActBlown)) continue;
        const float m = Mass(a);
        float ox, oy, oz;
        // Adding the three results makes every call run, so ox, oy and oz are all set. An actor
        // outside on all three axes, off a corner, gets no push.
        int sides = (Side(a->position.x, z->boxMin.x, z->boxSize.x, &ox) != 0) + (Side(a->position.y, z->boxMin.y, z->boxSize.y, &oy) != 0) +
                    (Side(a->position.z, z->boxMin.z, z->boxSize.z, &oz) != 0);
        if (sides == 0) {
            VecAddScaledTo(&a->velocity, &z->direction, z->strength * 10.0f / m);
            a->flags |= kActInForceZone;
        } else if (sides < 3) {
            float dist = sqrtf(ox * ox + oy * oy + oz * oz);
            // A falloff of zero also leaves here, before the division by it below.
            if (dist >= z->falloff) continue;
            // With falloff 100, distance 25, strength 2 and mass 10 the push is 1.5, against 2
            // inside the box.
            float push = (z->falloff - dist) * z->strength * 10.0f / (z->falloff * m);
            if (push <= 0.01f) continue;
            VecAddScaledTo(&a->velocity, &z->direction, push);
            a->flags |= kActInForceZone;
        }
    }
}

}  // namespace

// Only the anchor is relinked. Zones that were listed keep their next pointer, and AddForceZone
// refuses them until it is cleared.
void ResetForceZones() {
    gForceZoneList.anchor.next = gForceZoneList.anchor.prev = &gForceZoneList.anchor;
    gForceZoneList.count = 0;
}

void AddForceZone(ForceZone* z) {
    if (!z || z->next) return;
    ForceZone* tail = gForceZoneList.anchor.prev;
    z->prev = tail;
    z->next = &gForceZoneList.anchor;
    tail->next = z;
    gForceZoneList.anchor.prev = z;
    gForceZoneList.count++;
    VecNormalize(&z->direction);
}

ForceZone* FindForceZone(ForceZone* after, uint32_t id) {
    ForceZone* anchor = &gForceZoneList.anchor;
    for (ForceZone* z = (after ? after : anchor)->next; z && z != anchor; z = z->next)
        if (z->id == id) return z;
    return nullptr;
}

void UpdateForceZones() {
    ForceZone* anchor = &gForceZoneList.anchor;
    for (ForceZone* z = anchor->next; z && z != anchor; z = z->next) {
        if (z->kind != kForceZoneBlows) continue;
        if (gFrameCount & 1) Particles(z);
        Blow(z);
    }
}

void UpdateFanForce(Plat_Fan* fan, const Vec3* apex, const Vec3* spinChange) {
    // The axis turns before the mode test, so a fan that is off still follows its platform. One
    // axis of spin is applied, y before x before z.
    if (spinChange) {
        Vec3 turned;
        if (spinChange->y != 0.0f) VecRotateAxis(&turned, &fan->axis, spinChange->y, 1);
        else if (spinChange->x != 0.0f) VecRotateAxis(&turned, &fan->axis, spinChange->x, 0);
        else if (spinChange->z != 0.0f) VecRotateAxis(&turned, &fan->axis, spinChange->z, 2);
        else turned = fan->axis;
        fan->axis = turned;
    }
    if (fan->mode != 1) return;
    const uint32_t wants = fan->strength > 0.0f ? kActBlown : fan->strength < 0.0f ? kActMagnetic : 0;
    if (!wants) return;
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        if (!(a->flags & wants)) continue;
        Vec3 d = {a->position.x - apex->x, a->position.y - apex->y, a->position.z - apex->z};
        const Vec3& ax = fan->axis;
        float along = VecDot(ax, d);
        if (along <= 0.0f) continue;
        // Measures the angle from a point apexOffset behind the apex, which gives the cone some
        // width at the apex itself.
        Vec3 q = {d.x + ax.x * fan->apexOffset, d.y + ax.y * fan->apexOffset, d.z + ax.z * fan->apexOffset};
        VecNormalize(&q);
        float c = VecDot(ax, q);
        if (!(c > fan->cone)) continue;
        float len = VecLength(d);
        along /= len;
        // The force divides by along squared, so directions nearly square to the axis are refused,
        // as is an actor whose sphere holds the apex.
        if (!(along > 0.1f) || a->radius * a->radius > len * len) continue;
        // Fades to zero at the cone's edge and with the square of the distance along the axis: for
        // cone 0.5, a cosine of 0.75 gives half the centre's force.
        float f = (10.0f / Mass(a)) * (c - fan->cone) * fan->strength / ((1.0f - fan->cone) * along * along * len * len);
        if (fabsf((fan->blend + 1.0f) * f) <= 0.01f) continue;
        // Blend 0 pushes along the axis, 1 straight away from the apex.
        Vec3 w = {ax.x * (1.0f - fan->blend) + d.x / len * fan->blend, ax.y * (1.0f - fan->blend) + d.y / len * fan->blend,
                  ax.z * (1.0f - fan->blend) + d.z / len * fan->blend};
        VecAddScaledTo(&a->velocity, &w, f);
        if (a->velocity.y > 15.0f) a->velocity.y = 15.0f;
        a->flags |= kActInForceZone;
    }
}

void UpdatePlatformForceZone(Platform* p) {
    Plat_Fan* fan = p ? PlatformFan(p) : nullptr;
    if (!fan) return;
    Vec3 change = PlatformSpinChange(p);
    UpdateFanForce(fan, &p->actor.position, &change);
}
