// Damage points: each tick every active actor is measured against every spike.
#include "player/damage.h"

#include "core/jalloc.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "player/ball.h"
#include "player/collision.h"
#include "player/hand.h"
#include "world/actorlist.h"
#include "world/platforms.h"

// Harms actors that come near the spikes. UpdateDamagePoints pairs the points that have an owner
// with the active actors, and Measure compares the distance between centres with the shared
// gDamageRadius plus the actor's own radius and a margin. What follows depends on the actor: the
// hand is hurt, the ball pops, a swallower goes to the kill hook. The points form a circular list
// whose head links to itself when empty, so a walk ends on reaching the head.
DamagePointList gDamagePointList = {{&gDamagePointList.head, &gDamagePointList.head, nullptr}, 0};
void (*gDamageKillHook)(Actor* actor) = nullptr;

namespace {

float FirstSphere(const Actor* a) { return a->col ? a->col->spheres[0].radius : a->radius; }

void Measure(const DamagePoint* point, Actor* a) {
    const Vec3 c = point->owner->actor.position;
    const float d = VecDist(&a->position, &c);
    const float r = (float)gDamageRadius;
    if (a == &gHand) {
        const float speed = VecLengthXZ(a->velocity);
        const bool onGround = a->col && a->col->onGround;
        // A hand on the ground moving at 1.6 or less is spared. Without col it counts as airborne,
        // so distance alone decides.
        if ((speed > 1.6f || !onGround) && d < r + FirstSphere(a) + 1.0f) HurtHand(0, 1);
    } else if (a == &gBall) {
        if (gBallState != 2 && d < r + a->radius + 1.0f) PopBall();
    } else if (a->type == kActorSwallower) {
        if (d < r + FirstSphere(a) + 4.0f && gDamageKillHook) gDamageKillHook(a);
    }
}

}  // namespace

void ResetDamagePoints() {
    gDamagePointList.head.next = gDamagePointList.head.prev = &gDamagePointList.head;
    gDamagePointList.count = 0;
}

void AddDamagePoint(DamagePoint* point) {
    // A non-null next marks a linked point, so it must be null on one not yet added.
    if (!point || point->next) return;
    DamagePoint* head = &gDamagePointList.head;
    point->next = head->next;
    point->prev = head;
    head->next->prev = point;
    head->next = point;
    gDamagePointList.count++;
}

DamagePoint* NewDamagePoint(Platform* owner) {
    if (!owner) return nullptr;
    auto* point = static_cast<DamagePoint*>(Jalloc((int32_t)sizeof(DamagePoint), 1, "DamagePt"));
    if (!point) return nullptr;
    point->owner = owner;
    AddDamagePoint(point);
    return point;
}

void UpdateDamagePoints() {
    DamagePoint* head = &gDamagePointList.head;
    if (!head->next) ResetDamagePoints();
    for (DamagePoint* p = head->next; p != head; p = p->next) {
        if (!p->owner) continue;
        ActorLink* ahead = &gActorList.head;
        if (!ahead->next) continue;
        for (ActorLink* l = ahead->next; l != ahead;) {
            // Read before Measure, since a hit may take the actor out of the list.
            ActorLink* next = l->next;
            Measure(p, ActorOfActiveLink(l));
            l = next;
        }
    }
}
