// The floor probe, sphere placement, and the contacts of actors with the world's triangles and
// with each other, with their bounce, slide, edge and squeeze rules.
#include "player/collision.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "core/view.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/platcarry.h"
#include "player/playerblock.h"
#include "player/water.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/platforms.h"

// Resolves what actors touch. PlaceActorSpheres fills the two shared sphere arrays and must have
// run for an actor before CollideActor, which reads them without placing them first. CollideActor
// resets gWc, walks the scenery and then the platforms through CollideSolid and CollideSpherePoly,
// and settles velocity, edges, contact ages and squeezing from what gWc gathered. CollideActors
// handles actor against actor and places the spheres itself. FindFloor and PushOutOfSphere stand
// apart and use neither the arrays nor gWc.
Vec3 gSphereCentres[8];
// Sphere centre minus actor position, so a corrected centre turns back into an actor position by
// subtracting its offset.
Vec3 gSphereOffsets[8];
uint8_t gHandBallTouch = 0;

namespace {

// A zero vector stays zero instead of dividing by zero; SwingCarry and the squeeze step in
// CollideActor rely on that.
Vec3 Unit(const Vec3& v) {
    float l = VecLength(v);
    return l != 0.0f ? VecScale(v, 1.0f / l) : Vec3{0.0f, 0.0f, 0.0f};
}

int SphereCount(const ActCol* c) { return c->sphereCount < kColSpheres ? c->sphereCount : kColSpheres; }

// What one actor's world collision knows while it runs.
struct WorldContact {
    // Face contacts recorded so far, and so the next free contact slot; edge touches are not
    // counted.
    int32_t count;
    // How many bounces are summed in reflectSum; CollideActor divides by it to average them.
    int32_t reflections;
    // Fresh impacts, counted even when a negative bounce keeps them out of reflectSum.
    int32_t newBounces;
    // Set by a stopping sphere or a hurting surface; CollideActor then leaves out the velocity,
    // edge and squeeze steps.
    bool stop;
    bool bounced;
    bool detectOnly;
    // 0 means no edge was near, and EdgeResponse is not called.
    float edgeDist;
    Vec3 edgePoint;
    CollisionTriangle* edgeTri;
    int32_t edgeSphere;
    // A triangle struck on its face while the starting position was already close to its edge. Of
    // several, the one with the lowest normal.y is kept; a later pure edge touch clears it.
    CollisionTriangle* ledgeTri;
    Vec3 pushVelocity;
    Vec3 reflectSum;
    // The latest bounce. CollideSpherePoly writes it back to the actor before the next sphere and
    // on its normal way out, so position fixes in between do not lose it.
    Vec3 bounceVelocity;
    Vec3 start;
    float entryVy;
    // Horizontal speed on entry, the cap that keeps push-outs from adding speed.
    float entryH;
    // Last tick's triangles, which tell a fresh impact from a lasting contact.
    CollisionTriangle* before[kMaxContacts];
};
// One shared record: a world collision must finish before another actor's begins.
WorldContact gWc;

bool IsCameraEye(const Actor* a) { return a == &gCameraEye; }
// The eye and the hand's ledge probe only note what they touch.
bool DetectsOnly(const Actor* a) { return IsCameraEye(a) || a == &gPlayerBlock.probeB; }

// The ball's kind is the row of the motion table its record points at.
int32_t BallKind(const Actor* a) {
    if (!a->beh) return 0;
    // The row is the pointer's distance from the table's start; a record outside rows 0 to 6
    // counts as kind 0.
    ptrdiff_t k = a->beh - gActBehTable;
    return k >= 0 && k < 7 ? (int32_t)k : 0;
}

// Only balls sound, except on level 19. It needs a fresh impact, or a first contact after a tick
// without any, so rolling on stays silent.
void LandingSound(Actor* a, bool hadContacts) {
    if (a->type != kActorBall && gLevel != 19) return;
    if (!(gWc.newBounces > 0 || (gWc.count > 0 && !hadContacts))) return;
    float loudest = 0.0f;
    for (int k = 0; k < gWc.count; k++) {
        // Loudness is 15 times the speed along the contact normal, capped at 100: a speed of 4
        // gives 60, and from about 6.7 it is full.
        float v = fminf(15.0f * fabsf(VecDot(a->col->contactTriangle[k]->normal, a->velocity)), 100.0f);
        if (v > loudest) loudest = v;
    }
    int16_t sample = 131, pitch = 128;
    if (a->type == kActorBall) {
        static const int16_t kSamples[7] = {131, 132, 133, 134, 135, 0, 137};
        int32_t kind = BallKind(a);
        sample = kSamples[kind];
        // Kind 5 has no sample and lands silently.
        if (!sample) return;
        if (kind == 1) pitch = (int16_t)(Random(40) + 20);
        else if (kind == 3 || kind == 6) pitch = (int16_t)(Random(36) + 110);
        else pitch = (int16_t)(Random(56) + 100);
    }
    PlaySfxAt(sample, &a->position, (int16_t)loudest, pitch);
}

// Moves the actor off the last edge it met and gives it a new velocity. Here handled means the
// edge needs no answer because the face contacts already cover it.
void EdgeResponse(Actor* a, ActCol* c) {
    bool handled = false;
    Vec3 swept = {0.0f, 0.0f, 0.0f};
    const ColSphere& es = c->spheres[gWc.edgeSphere];
    const Vec3 offset = gSphereOffsets[gWc.edgeSphere];
    const bool airborne = gWc.count == 0 || !c->onGround;
    // A ledge strike counts as covered unless the actor falls fast with no other face touched.
    // Then the tick's path is replayed in eleven steps from prevPosition, and the actor is put
    // back at the first step where the sphere meets the edge.
    if (gWc.ledgeTri) {
        handled = true;
        bool onlyLedge = gWc.count == 0 || (gWc.count == 1 && c->contactTriangle[0] == gWc.ledgeTri);
        if (airborne && a->velocity.y < -3.75f && onlyLedge) {
            for (int i = 0; i <= 10; i++) {
                float t = (float)i * 0.1f;
                Vec3 at = VecAdd(VecAdd(VecScale(a->position, t), VecScale(a->prevPosition, 1.0f - t)), offset);
                Vec3 closest;
                if (DistToPolyEdges(&at, gWc.ledgeTri, es.radius, &closest) != 0.0f) {
                    gWc.edgePoint = closest;
                    a->position = VecSub(at, offset);
                    swept = at;
                    handled = false;
                    break;
                }
            }
        }
    }
    // An edge shared with a touched face in nearly the same plane is only a seam in a flat
    // surface. Without this a ball rolling from one floor triangle to the next would bump on it.
    for (int k = 0; k < gWc.count && !handled; k++) {
        const CollisionTriangle* t = c->contactTriangle[k];
        if (t == gWc.edgeTri) continue;
        if (VecDot(t->normal, gWc.edgeTri->normal) > 0.95f && fabsf(t->d - gWc.edgeTri->d) < 0.5f) handled = true;
    }
    if (handled) return;
    Vec3 away = VecSub(a->position, gWc.edgePoint);
    // A falling ball whose centre has slipped under the triangle would be pushed further beneath
    // it. When both its offset from the edge and its velocity lead toward the triangle's middle,
    // the push is turned round to point up and out.
    if (a->type == kActorBall && gWc.count == 0 && away.y < 0.0f && a->velocity.y < 0.0f) {
        const Vec3* v = gWc.edgeTri->vertices;
        Vec3 centroid = VecScale(VecAdd(VecAdd(v[0], v[1]), v[2]), 1.0f / 3.0f);
        Vec3 toward = VecSub(centroid, a->position);
        if (VecDot(toward, away) > 0.0f && VecDot(a->velocity, toward) > 0.0f) {
            DebugPrintf("COLLISION PROB FOUND!!!!!!!!!!!!!!!!!!!!\n");
            away = VecScale(away, -1.0f);
        }
    }
    // The fall is taken out of prevPosition, so the difference taken below holds only the push off
    // the edge and gives the bounce its direction.
    if (airborne && a->velocity.y < -3.75f) a->prevPosition = a->position;
    // Adding the offset to away gives the direction from the edge to the sphere's centre. That
    // centre is set one radius from the edge, then turned back into an actor position.
    a->position = VecSub(VecAdd(gWc.edgePoint, VecScale(Unit(VecAdd(away, offset)), es.radius)), offset);
    const float bounce = a->beh ? a->beh->bounce : 0.0f;
    if (gWc.ledgeTri) {
        a->velocity = VecScale(Unit(VecSub(swept, gWc.edgePoint)), bounce * a->speed);
    } else {
        a->velocity = VecSub(a->position, a->prevPosition);
        if (airborne && gWc.entryVy < -3.75f) a->velocity = VecScale(Unit(a->velocity), bounce * a->speed);
    }
    ClampActorHorizSpeed(a, gWc.entryH);
}

// Walks the triangles of one solid (a scenery actor or a platform); false ends the actor's tests.
enum class Walk { Go, Full, Abort };
// Abort ends CollideActor at once with nothing settled. Full only ends the walk because the
// contact slots are used up, and the settling still runs.
Walk CollideSolid(Actor* a, Actor* solid, Platform* p) {
    int32_t n = ActorPolyCount(solid);
    for (int32_t i = 0; i < n && solid->planes; i++) {
        uint32_t r = CollideSpherePoly(a, &solid->planes[i], p);
        if (r & kCollideRinging) solid->alpha = 210;
        if (r & kCollideAbort) return Walk::Abort;
        if (r & kCollideFull) return Walk::Full;
    }
    return Walk::Go;
}


// A pushable platform is shoved by what runs into it, or pressed down by what stands on it.
void PushPlatform(Actor* a, Platform* p, const Vec3& n) {
    const Plat_Push* push = p->push;
    const int16_t hs = HandState();
    // The hand's state is asked whichever actor is touching, so nothing pushes platforms while the
    // hand holds a ball or winds up. Flag 0x40000000 is what CollideActors puts on actors the hand
    // touches.
    if (!push || push->factor == 0.0f || (a->flags & 0x40000000) || hs == HS_HOLD_BALL || hs == HS_SLAP_WINDUP || hs == HS_THROW_WINDUP) return;
    Actor& pa = p->actor;
    const ActCol* c = a->col;
    Vec3 rv = VecSub(a->velocity, pa.velocity);
    bool standing = c->platformNow == p || c->platformBefore == p;
    // A rider presses with gravity in place of its own vertical speed, and on a rising platform
    // also with the platform's upward speed.
    if (standing) rv.y = pa.velocity.y <= 0.0f ? -gGravity : -pa.velocity.y - gGravity;
    if ((a->flags & kActFloats) && (pa.flags & kActFloats)) {
        standing = false;
        if (a->stats && a->stats->waterState) {
            rv.y /= 2.0f;
        } else {
            pa.velocity.y *= 0.9f;
            rv.y /= 1.2f;
        }
    }
    rv = VecScale(rv, a->beh->mass / push->factor);
    // Sideways pushes lose 0.2, so light touches move nothing. For example, mass 2 against factor
    // 4 at a head-on speed of 3 gives 1.5, and a shove of 1.3.
    const float shove = standing ? -rv.y : -VecDot(n, rv) - 0.2f;
    if (!(shove > 0.0f)) return;
    Vec3 dv = VecScale(n, -shove);
    // The platform moves only along the axes its push record allows.
    for (int i = 0; i < 3; i++)
        if (!push->axes[i]) VecAxis(dv, i) = 0.0f;
    pa.velocity = VecAdd(pa.velocity, dv);
    pa.speed = VecLength(pa.velocity);
    // pathSpeed also limits pushed movement; the direction is kept and the length scaled down.
    if (pa.speed > p->pathSpeed) {
        pa.velocity = pa.speed > 0.0f ? VecScale(pa.velocity, p->pathSpeed / pa.speed) : pa.velocity;
        pa.speed = VecLength(pa.velocity);
    }
}

// A tilting platform leans under what lands on it, the more the farther from its middle.
void TiltPlatform(const Actor* a, Platform* p) {
    const Vec3 d = VecSub(a->position, p->actor.position);
    const float L = VecLengthXZ(d);
    const float inertia = p->spin ? p->spin->inertia : 0.0f;
    if (L == 0.0f || inertia == 0.0f) return;
    // The axis lies flat and at right angles to the offset, so the loaded side sinks. Landing 10
    // units along +x at a vertical speed of -5 with mass 2 and inertia 1000 gives -0.1 radians
    // about +z, which lowers the +x side.
    const AxisAngle lean = {-d.z / L, 0.0f, d.x / L, a->velocity.y * a->beh->mass * L / inertia};
    Quat before, turn, q;
    AxisAngleToQuat(&before, &p->actor.spin);
    AxisAngleToQuat(&turn, &lean);
    QuatMultiply(&q, &turn, &before);
    QuatToAxisAngle(&p->actor.spin, &q);
}

// The last axis the spin turns about; -1 for none.
int SpinAxis(const Plat_Spin* s) {
    int axis = -1;
    for (int i = 0; i < 3; i++)
        if (s->axes[i]) axis = i;
    return axis;
}

// A turnstile turns about its spin axis when pushed off its axis.
void TurnTurnstile(const Actor* a, Platform* p, const Vec3& n, const Vec3& touch) {
    Plat_Spin* s = p->spin;
    const int axis = SpinAxis(s);
    if (axis < 0 || s->inertia == 0.0f) return;
    // The two axes of the plane it turns in: y and z for a turn about x, x and z about y, x and y
    // about z.
    const int ia = axis == 0 ? 1 : 0, ib = axis == 2 ? 1 : 2;
    Vec3 rv = VecSub(a->velocity, p->actor.velocity);
    // Gravity is added so that something resting on a wheel with a level axle still weighs it
    // down.
    if (a->flags & kActGravity) rv.y -= gGravity;
    const float S = sqrtf(VecAxis(rv, ia) * VecAxis(rv, ia) + VecAxis(rv, ib) * VecAxis(rv, ib));
    if (S == 0.0f) return;
    Vec3 nn = n;
    // The cosine between the face normal and the motion within that plane; only motion into the
    // face, where it is negative, turns the wheel.
    const float f = (VecAxis(nn, ia) * VecAxis(rv, ia) + VecAxis(nn, ib) * VecAxis(rv, ib)) / S;
    if (!(f < 0.0f)) return;
    Vec3 arm = VecSub(touch, p->actor.position);
    if (s->angles.y != 0.0f) VecRotateY(&arm, &arm, -s->angles.y);
    const float m = sqrtf(VecAxis(arm, ia) * VecAxis(arm, ia) + VecAxis(arm, ib) * VecAxis(arm, ib));
    const float cross = VecAxis(rv, ia) * VecAxis(arm, ib) - VecAxis(rv, ib) * VecAxis(arm, ia);
    // A push aimed almost through the axle has next to no leverage and is dropped.
    if (fabsf(cross) < 0.25f) return;
    s->pushAge = 0;
    // The gain grows with leverage, impact speed, arm length and mass. A cross of 20, an impact
    // speed of 5, an arm of 10, mass 2 and inertia 1 give 0.02 radians.
    const float dw = cross * -(f * S * m) * a->beh->mass / (s->inertia * 100000.0f);
    // The x-z plane runs the other way round than the two others, so the sign flips for y; both
    // cases then follow the torque of arm and velocity.
    VecAxis(s->angularVelocity, axis) += axis == 1 ? dw : -dw;
}

// What first meets a turning platform takes on the speed of its surface there. The arm is turned
// back by the tick's turn (a turn about y runs the other way round its plane's angle), so u points
// the way the surface moves. A turnstile that meets something on its far side is thrown back.
// Riders of a turn about y are carried by the platform carry instead.
void SwingCarry(Actor* a, const CollisionTriangle* t, Platform* p, const Vec3& at, int axis, float w, const Vec3* refl,
                float surface) {
    const int ia = axis == 0 ? 1 : 0, ib = axis == 2 ? 1 : 2;
    Vec3 arm = VecSub(at, p->actor.position);
    VecAxis(arm, axis) = 0.0f;
    const float R = VecLength(arm);
    const float g = atan2f(VecAxis(arm, ib), VecAxis(arm, ia)) + (axis == 1 ? w : -w);
    Vec3 u = {0.0f, 0.0f, 0.0f};
    // The arm minus where it was a tick ago. For a turn of 0.1 about z and an arm of 10 along x
    // this is about (0.05, 1.0), so the surface moves toward +y.
    VecAxis(u, ia) = VecAxis(arm, ia) - cosf(g) * R;
    VecAxis(u, ib) = VecAxis(arm, ib) - sinf(g) * R;
    u = Unit(u);
    if (u.x == 0.0f && u.y == 0.0f && u.z == 0.0f) return;
    ActCol* c = a->col;
    if (p->flags & kPlatTurnstile) {
        const float bounce = a->beh ? a->beh->bounce : 0.0f;
        // Another contact facing against the motion means the actor is pinned between the
        // turnstile and something else, so the wheel is sent back at its old speed times the
        // actor's bounce.
        for (int k = 0; k < gWc.count; k++) {
            const CollisionTriangle* other = c->contactTriangle[k];
            if (other && other != t && VecDot(other->normal, u) < -0.5f) VecAxis(p->spin->angularVelocity, axis) = -(w * bounce);
        }
    }
    if (axis == 1) return;
    const Vec3 dv = VecScale(u, fabsf(w) * R);
    a->velocity = VecAdd(a->velocity, dv);
    // CollideActor may rebuild velocity as position minus prevPosition; shifting prevPosition
    // keeps the swing in that difference.
    a->prevPosition = VecSub(a->prevPosition, dv);
    // A contact that bounced will have its velocity overwritten from gWc, so the swing must go in
    // there too. The contact's own share of the sum is taken out and replaced by the bent
    // direction, and the number of reflections stays right.
    if (refl) {
        gWc.bounceVelocity = VecAdd(gWc.bounceVelocity, dv);
        const Vec3 bent = Unit(VecAdd(VecScale(*refl, a->speed), dv));
        gWc.reflectSum = VecAdd(VecSub(gWc.reflectSum, VecScale(*refl, surface)), VecScale(bent, surface));
    }
    a->speed = VecLength(a->velocity);
}

bool WithinRadii(const Actor* a, const Actor* b) {
    float reach = a->radius + b->radius;
    return VecDistSq(&a->position, &b->position) <= reach * reach;
}

}  // namespace

// Spheres sit at the actor's position, at a world position of their own, or at a local centre
// turned by the actor's rotation. Run it again after moving or turning the actor, as both arrays
// hold a snapshot.
void PlaceActorSpheres(Actor* actor) {
    ActCol* c = actor->col;
    if (!c) return;
    for (int k = 0; k < SphereCount(c); k++) {
        const ColSphere& s = c->spheres[k];
        if (s.flags & kSphereCentred) {
            gSphereCentres[k] = actor->position;
            gSphereOffsets[k] = {0.0f, 0.0f, 0.0f};
        } else if (s.flags & kSphereWorldPosition) {
            gSphereCentres[k] = s.centre;
            gSphereOffsets[k] = VecSub(s.centre, actor->position);
        } else {
            VecRotateByQuat(&gSphereOffsets[k], &s.centre, &actor->rotation);
            gSphereCentres[k] = VecAdd(actor->position, gSphereOffsets[k]);
        }
    }
}

// Keeps the actor inside the sphere: it acts when the actor's own radius reaches past the surface
// and moves it toward the centre. With radius 100, actor radius 5 and a distance of 98 it moves 3
// units, loses its outward speed and gains 3 inward.
void PushOutOfSphere(Actor* actor, const Vec3* centre, float radius) {
    Vec3 d = VecSub(*centre, actor->position);
    float l = VecLength(d);
    if (l == 0.0f) return;
    Vec3 n = VecScale(d, 1.0f / l);
    float out = actor->radius + l - radius;
    if (l + actor->radius <= radius) return;
    if (actor->col && actor->position.y < centre->y) actor->col->onGround = 1;
    actor->position = VecAdd(actor->position, VecScale(n, out));
    float along = VecDot(actor->velocity, n);
    if (along < 0.0f) actor->velocity = VecSub(actor->velocity, VecScale(n, along));
    actor->velocity = VecAdd(actor->velocity, VecScale(n, out));
}

// Returns the height of p above the nearest floor below it, or -1 with both results null when
// there is none.
float FindFloor(const Vec3* p, CollisionTriangle** floor, Platform** platform, const ActCol* hint) {
    *floor = nullptr;
    *platform = nullptr;
    // A nearly level first contact at or below p answers straight away, and no triangle is
    // searched.
    if (hint && hint->contactTriangle[0] && hint->contactTriangle[0]->normal.y >= 0.95f && p->y >= hint->contactPoint[0].y) {
        *floor = hint->contactTriangle[0];
        *platform = hint->platformNow;
        return p->y - hint->contactPoint[0].y;
    }
    float best = kRayMiss;
    Vec3 hit;
    ActorLink* head = &gCollisionObjectList.head;
    for (ActorLink* l = head->next; l && l != head; l = l->next) {
        Actor* o = ActorOfCollideLink(l);
        // A solid is passed over when p is beyond its radius sideways, or when its highest
        // possible point is already further down than the best floor. With a best of 20, p at 100
        // and a solid at 50 with radius 10, the gap of 40 rules it out.
        if (!o->planes || VecDistXZ(p, &o->position) > o->radius || p->y - o->position.y - o->radius > best) continue;
        int32_t n = ActorPolyCount(o);
        for (int32_t i = 0; i < n; i++) {
            float h = RayDownPoly(p, &o->planes[i], &hit, best);
            if (h < best) best = h, *floor = &o->planes[i];
        }
    }
    for (Platform* pl = NextPlatform(nullptr); pl; pl = NextPlatform(pl)) {
        Actor* o = &pl->actor;
        if ((pl->flags & 0x84) || p->y - o->position.y - o->radius > best || VecDistXZ(p, &o->position) > o->radius) continue;
        // Stale triangles must be rebuilt before they are read; doing it after the cheap radius
        // tests spares platforms that are out of reach.
        if (PlatformPolysStale(pl)) RefreshPlatformPolys(pl);
        if (!o->planes) continue;
        int32_t n = ActorPolyCount(o);
        for (int32_t i = 0; i < n; i++) {
            float h = RayDownPoly(p, &o->planes[i], &hit, best);
            // The platform is set only here, so a floor that stays with the scenery leaves it
            // null.
            if (h < best) best = h, *floor = &o->planes[i], *platform = pl;
        }
    }
    return *floor ? best : -1.0f;
}

// Tests the actor's spheres against one triangle, moves the actor out, notes contacts and bounces
// in gWc, and lets a platform react. The returned bits tell CollideSolid whether to ring, stop for
// full slots or abort.
uint32_t CollideSpherePoly(Actor* a, CollisionTriangle* t, Platform* p) {
    if (PolyDegenerate(t)) return 0;
    ActCol* c = a->col;
    const ActBeh* beh = a->beh;
    const float bounce = beh ? beh->bounce : 0.0f;
    const Vec3& n = t->normal;
    uint32_t result = 0;
    for (int s = SphereCount(c) - 1; s >= 0; s--) {
        const ColSphere& sphere = c->spheres[s];
        if (sphere.flags & kSphereNoWorld) continue;
        // Full slots are noticed before the next sphere is tested, which keeps the slot index
        // inside the contact arrays.
        if (result & kCollideFull) return result;
        if (gWc.bounced) a->velocity = gWc.bounceVelocity;
        Vec3 centre = gSphereCentres[s];
        const float r = sphere.radius;
        // Positive when the centre lies behind the plane. For a floor at height 10, a centre at 12
        // gives -2, a contact for any radius of 2 or more.
        float depth = -(VecDot(n, centre) + t->d);
        if (depth > 0.0f) {
            // Triangles are one-sided: an actor that was already behind the plane last tick
            // passes. One that crossed it this tick is walked back toward prevPosition, a tenth of
            // the remaining way per step. From 1 behind with prevPosition 4 in front, three steps
            // bring it about 0.36 in front.
            if (-(VecDot(n, a->prevPosition) + t->d) > 0.0f) continue;
            for (int i = 0; i < 20 && depth > 0.0f; i++) {
                centre = VecAdd(VecScale(centre, 0.9f), VecScale(a->prevPosition, 0.1f));
                depth = -(VecDot(n, centre) + t->d);
            }
            if (depth > 0.0f) centre = a->prevPosition;
            depth = -(VecDot(n, centre) + t->d);
        }
        if (-depth > r) continue;
        Vec3 foot = VecAdd(centre, VecScale(n, depth));
        Vec3 touch = foot;  // where the sphere meets the triangle
        // This contact's own bounce, which a platform's swing may bend.
        bool contactBounced = false;
        Vec3 contactRefl = {0.0f, 0.0f, 0.0f};
        float contactSurface = 1.0f;
        if (!PointInPoly(&foot, t)) {
            Vec3 closest;
            float e = DistToPolyEdges(&centre, t, r, &closest);
            // Zero means no edge lies within the radius, so the sphere misses the triangle
            // altogether.
            if (e == 0.0f) continue;
            touch = closest;
            // It counts as an edge from above only when the face points upward and the actor is
            // falling.
            c->contactFlags |= n.y <= 0.2f || a->velocity.y >= 0.0f ? kContactEdgeSide : kContactEdgeAbove;
            gWc.edgePoint = closest;
            gWc.edgeTri = t;
            gWc.edgeSphere = s;
            gWc.edgeDist = e;
            gWc.ledgeTri = nullptr;
            if (a->flags & kActDiesOnContact) {
                a->countdown = 1;
                result |= kCollideAbort;
            }
            if (sphere.flags & kSphereStops) gWc.stop = true;
        } else {
            Vec3 closest;
            // The position the actor had on entry is used, not the corrected one, to tell whether
            // it came down near the rim.
            float e = DistToPolyEdges(&gWc.start, t, r, &closest);
            if (e != 0.0f) {
                gWc.edgePoint = closest;
                gWc.edgeTri = t;
                gWc.edgeSphere = s;
                gWc.edgeDist = e;
                if (!gWc.ledgeTri || n.y < gWc.ledgeTri->normal.y) gWc.ledgeTri = t;
            }
            const int slot = gWc.count;
            c->contactTriangle[slot] = t;
            c->contactPoint[slot] = foot;
            c->contactSphere[slot] = s;
            c->contactResting[slot] = n.y > 0.0f;
            c->contactFlags |= kContactFace;
            if (++gWc.count == kMaxContacts) result |= kCollideFull;
            // The eye and the probe get the triangle, the point and the distance, and are neither
            // moved nor bounced.
            if (gWc.detectOnly) {
                c->contactDist[slot] = VecDot(n, centre) + t->d;
                return result;
            }
            // A stopping sphere leaves the actor where it is; the others are set one radius off
            // the plane.
            if (sphere.flags & kSphereStops) gWc.stop = true;
            else a->position = VecSub(VecAdd(foot, VecScale(n, r)), gSphereOffsets[s]);
            if (a->flags & kActDiesOnContact) {
                a->countdown = 1;
                return result | kCollideAbort;
            }
            // The bounce is worked out relative to the platform, so a moving platform's own speed
            // counts in the impact.
            Vec3 refl = p ? VecSub(a->velocity, p->actor.velocity) : a->velocity;
            ReflectVector(&refl, &n);
            // A fall slower than 2 away from edges loses its vertical rebound, so the actor
            // settles instead of hopping on.
            if (gWc.edgeDist == 0.0f && a->velocity.y < 0.0f && fabsf(a->velocity.y) < 2.0f) refl.y = 0.0f;
            Vec3 dir = Unit(a->velocity);
            float q = VecDot(n, dir);
            // Being in last tick's list is not enough: the slot's age must be above 0, which takes
            // a touch in two ticks running.
            bool wasContact = false;
            for (int k = 0; k < kMaxContacts; k++)
                if (gWc.before[k] == t && c->contactAge[k] > 0) wasContact = true;
            bool resting = (a->flags & kActGravity) && fabsf(a->velocity.y) < gGravity && a->speed < 2.0f * gGravity;
            // q is -1 for a head-on hit. Anything more than about 73 degrees off head-on is a
            // graze, and for actors without bounce or on the ground the limit tightens to about 37
            // degrees. Resting and lasting contacts never count as impacts.
            bool applies = !(resting || wasContact || q > -0.3f || (q > -0.8f && (bounce <= 0.0f || c->onGround)));
            const float* surface = gSurfaceTable[t->surface < kSurfaceKinds ? t->surface : 0];
            if (applies) {
                if (t->surface == kSurfaceWater) WaterEntrySplash(foot.y + 2.0f, a, &n, 1);
                if (t->surface == kSurfaceRings) {
                    // A ringing floor leaves two rings where it was struck, bigger the harder it was hit.
                    const Vec3 at = VecAdd(foot, n);
                    // A speed of 12 into the floor gives size 3; the size stays between 1 and 5.
                    const float size = fmaxf(1.0f, fminf(fabsf(VecDot(a->velocity, n)) / 4.0f, 5.0f));
                    SpawnSplashRipples(at.x, at.y, at.z, size, 2, &n, gBlastRingTexture);
                    result |= kCollideRinging;
                }
                if (beh && beh->squashMax != 0.0f && !(a->flags & kActNoSquash))
                    SquashActor(a, &n, -VecDot(a->velocity, n) / 25.0f, beh->squashMax);
                if (p && (p->flags & kPlatConveyor)) PlatformVelocityAt(&gWc.pushVelocity, p, &a->position, 1);
                // A bounce pad throws back harder along its axes, with a boing for each.
                if (p) {
                    float* axes[3] = {&refl.x, &refl.y, &refl.z};
                    for (int i = 0; i < 3; i++) {
                        if (!p->bounceAxes[i]) continue;
                        PlaySfxAt(18, &a->position, 100, (int16_t)(Random(50) + 100));
                        *axes[i] *= p->bounceBoost;
                    }
                }
                gWc.newBounces++;
                // A bounce of 0 is summed as well; CollideActor then multiplies by it and the
                // actor stops dead. A negative bounce skips this, and the actor slides on.
                if (bounce >= 0.0f) {
                    gWc.bounceVelocity = VecScale(refl, surface[1] * a->speed);
                    gWc.bounced = true;
                    c->contactResting[slot] = 0;
                    gWc.reflectSum = VecAdd(gWc.reflectSum, VecScale(refl, surface[1]));
                    gWc.reflections++;
                    contactBounced = true;
                    contactRefl = refl;
                    contactSurface = surface[1];
                }
            }
            if (!applies || bounce <= 0.0f) {
                if (t->surface == kSurfaceWater) SpawnRipple(&foot, &a->velocity, foot.y + 2.0f, gWc.entryH, &n);
                if (t->surface == kSurfaceRings && VecDot(a->velocity, n) < -0.5f) result |= kCollideRinging;
                // Scenery passes a null p here, so standing on it clears platformNow.
                if (n.y > 0.3f || (a->flags & kActSticky)) c->platformNow = p;
            }
        }
        // The actor may just have moved, and the next sphere or triangle reads the shared centres.
        PlaceActorSpheres(a);
        if (t->surface == kSurfaceDeadly && (a->flags & kActDeadlyKills)) {
            a->countdown = 1;
            if (a == &gHand) HurtHand(0, -1);
            return result | (a->type == kActorBall ? kCollideAbort : 0);
        }
        // A ball counts while the hand holds one, so a hurting surface reaches the hand through
        // it.
        if (t->surface == kSurfaceHurts && (a == &gHand || (a->type == kActorBall && HandHoldingBall()))) {
            HurtHand(0, 1);
            gWc.stop = true;
            return result;
        }
        if (!p) continue;
        // A smashable platform breaks under a slam, or under the runner's other spheres.
        if ((p->flags & 0x100) && (((a->flags & 0x200) && a->speed > 1.0f) || (a->type == 16 && s != 0))) p->flags |= 0x2;
        // Only a kind 1 ball that nobody carries, going faster than 6, breaks this sort of
        // platform.
        if ((p->flags & 0x40000) && a->type == kActorBall && BallKind(a) == 1 && a->speed > 6.0f && a->holder == nullptr) p->flags |= 0x2;
        if ((a->flags & kActMagnetic) && (p->actor.flags & kActMagnetic)) c->platformNow = p;
        c->touchedNow = p;
        if ((p->flags & 0x8) && a->stats) a->stats->unsafeGround = 1;
        if ((p->flags & 0x4000) && (a == &gHand || a->type == kActorBall)) {
            if (a == &gHand) HurtHand(1, 1);
            return result | kCollideAbort;
        }
        if (TouchTeleportPad(a, p)) return result | kCollideAbort;
        // The count starts once, on the first touch; actors the hand has touched do not set it
        // off.
        if (p->crumble && p->crumble->delay > 0 && p->crumble->counter == 0 && !(a->flags & 0x40000000)) p->crumble->counter = 1;
        // A path waiting for the ball starts when a ball-type actor strikes it, stopping at its next
        // point; a shot is spent.
        if (p->path && p->path->wait == kPathWaitsForBall && a->type == kActorBall) {
            if (gLevel == 19) PlaySfxAt(110, &a->position, 100, 128);
            if (gLevel == 40) {
                if (gBallFragmentsHook) gBallFragmentsHook(a);
                a->countdown = 1;
            }
            if (a != &gBall) a->type = kActorSpent;
            p->path->wait = 1;
            p->pathStopFlags = kStopAtNext;
        }
        // The spin as it was before this touch pushed it.
        Vec3 spinBefore = p->spin ? p->spin->angularVelocity : Vec3{0.0f, 0.0f, 0.0f};
        if (beh && beh->mass != 0.0f) {
            PushPlatform(a, p, n);
            if (p->flags & kPlatSelfRight) TiltPlatform(a, p);
            if ((p->flags & kPlatTurnstile) && p->spin && !(a->flags & 0x40000000)) TurnTurnstile(a, p, n, touch);
        }
        if (!p->spin || (p->flags & kPlatSelfRight)) continue;
        const int axis = SpinAxis(p->spin);
        if (axis < 0) {
            if (result & kCollideAbort) return result;
            continue;
        }
        const float w = VecAxis(spinBefore, axis);
        // Only a first meeting takes on the swing. The spin from before this touch is used, so an
        // actor is not thrown by the turn it has just caused itself.
        if (w == 0.0f || c->touchedBefore == p) continue;
        SwingCarry(a, t, p, foot, axis, w, contactBounced ? &contactRefl : nullptr, contactSurface);
    }
    if (gWc.bounced) a->velocity = gWc.bounceVelocity;
    return result;
}

// Expects PlaceActorSpheres to have run for this actor. An actor without collision data is left
// alone.
void CollideActor(Actor* a) {
    ActCol* c = a->col;
    if (!c) return;
    gWc = WorldContact{};
    gWc.start = a->position;
    gWc.entryVy = a->velocity.y;
    gWc.entryH = VecLengthXZ(a->velocity);
    gWc.detectOnly = DetectsOnly(a);
    // The old contacts are saved before the slots are cleared; fresh impacts, landing sounds and
    // contact ages are judged against them.
    bool hadContacts = false;
    for (int k = 0; k < kMaxContacts; k++) {
        gWc.before[k] = c->contactTriangle[k];
        if (c->contactTriangle[k]) hadContacts = true;
        c->contactTriangle[k] = nullptr;
        c->contactResting[k] = 0;
    }
    Walk walk = Walk::Go;
    ActorLink* head = &gCollisionObjectList.head;
    for (ActorLink* l = head->next; l && l != head && walk == Walk::Go; l = l->next) {
        Actor* o = ActorOfCollideLink(l);
        if (o == a || !o->planes || (IsCameraEye(a) && (o->flags & kActCameraIgnores)) || !WithinRadii(a, o)) continue;
        walk = CollideSolid(a, o, nullptr);
    }
    for (Platform* p = NextPlatform(nullptr); p && walk == Walk::Go; p = NextPlatform(p)) {
        Actor* o = &p->actor;
        if ((p->flags & 0x84) || (IsCameraEye(a) && (o->flags & kActCameraIgnores)) || !WithinRadii(a, o)) continue;
        if (PlatformPolysStale(p)) RefreshPlatformPolys(p);
        walk = CollideSolid(a, o, p);
    }
    // An aborted walk leaves the velocity and the contact ages as they stand.
    if (walk == Walk::Abort) return;
    if (gWc.detectOnly && walk != Walk::Full) return;
    LandingSound(a, hadContacts);
    const ActBeh* beh = a->beh;
    const float bounce = beh ? beh->bounce : 0.0f;
    if (!gWc.stop) {
        if (gWc.reflections == 0) {
            // Without a bounce the velocity becomes the distance really moved, so speed into a
            // wall is lost and speed along it stays. Actors without gravity keep their vertical
            // speed.
            Vec3 moved = VecSub(a->position, a->prevPosition);
            if (a->flags & kActGravity) a->velocity = moved;
            else a->velocity.x = moved.x, a->velocity.z = moved.z;
            ClampActorHorizSpeed(a, gWc.entryH);
            if (a->stats && a->stats->keepSpeed) a->velocity = VecScale(Unit(a->velocity), a->speed);
        } else {
            if (a->velocity.y < -3.0f && beh) a->groundDrag = beh->airDamp;
            // The average of the bounces, scaled by bounce and speed. Reflections (0, 1, 0) and
            // (1, 0, 0) with bounce 0.5 and speed 10 give (2.5, 2.5, 0).
            a->velocity = VecScale(gWc.reflectSum, bounce * a->speed / (float)gWc.reflections);
        }
        Vec3 moved = VecSub(a->position, a->prevPosition);
        // Horizontal creep below restSpeed is stopped. The conveyor's push is added afterwards, so
        // it still carries an actor at rest.
        if (beh && VecLengthXZ(moved) < beh->restSpeed) a->velocity.x = a->velocity.z = 0.0f;
        AddPushVelocity(&a->velocity, &gWc.pushVelocity);
        if (gWc.edgeDist != 0.0f && gWc.edgeTri) EdgeResponse(a, c);
    }
    if (gWc.count == 0) {
        // Without contacts, slot 0 counts the ticks since the last one, starting from 0.
        c->contactAge[0] = hadContacts ? 0 : (int16_t)(c->contactAge[0] + 1);
    }
    for (int k = 0; k < gWc.count; k++) {
        bool again = false;
        for (CollisionTriangle* b : gWc.before) again |= b == c->contactTriangle[k];
        // A triangle found anywhere in last tick's list makes the slot's age grow; a new one
        // starts at 0.
        c->contactAge[k] = again ? (int16_t)(c->contactAge[k] + 1) : 0;
    }
    // In a corner, leaving one face can press a sphere into another. The first contact still too
    // deep moves the actor along the sum of the normals: radius 5 at distance 3 gives a push of
    // 2.9 and adds 1.16 to the velocity. Opposite normals cancel and give no push.
    if (!gWc.stop && gWc.count > 1) {
        for (int k = 0; k < gWc.count; k++) {
            const CollisionTriangle* t = c->contactTriangle[k];
            int s = c->contactSphere[k];
            float r = c->spheres[s].radius;
            float dist = VecDot(t->normal, gSphereCentres[s]) + t->d;
            if (dist >= r - 0.1f) continue;
            float push = r - dist + 0.9f;
            Vec3 sum = {0.0f, 0.0f, 0.0f};
            for (int m = 0; m < gWc.count; m++) sum = VecAdd(sum, c->contactTriangle[m]->normal);
            Vec3 dir = Unit(sum);
            a->position = VecAdd(a->position, VecScale(dir, push));
            a->velocity = VecAdd(a->velocity, VecScale(dir, push / 2.5f));
            break;
        }
    }
}

namespace {

bool IsEnemy(const Actor* a) { return a->stats && a->stats->enemyIndex != -1; }
constexpr int16_t kSlamDive = 18;
// Compared exactly: an actor with this mass is not moved by Separate.
constexpr float kImmovable = 999999.0f;

// The touching actor hurts the hand: true ends the actor's tests for this tick.
bool HurtsHand(Actor* hand, Actor* other) {
    if (other->flags & 0x80000) {
        // A grounded hand under something falling faster than one tick of gravity takes the other
        // kind of hurt.
        if ((other->flags & 0x80000000u) && hand->col && hand->col->onGround && other->velocity.y < -gGravity) HurtHand(3, -1);
        else HurtHand(0, -1);
        return true;
    }
    // A slam dive shields the hand from this flag but not from the one above.
    if ((other->flags & 0x20000) && HandState() != kSlamDive) {
        HurtHand(0, 1);
        return true;
    }
    return false;
}

// The ball's touch on another actor: true ends the tests.
bool BallTouches(Actor* ball, Actor* other, bool soft) {
    // The mark is made even for soft spheres; the other effects need a solid touch.
    other->flags |= 0x4000000;
    if (soft) return false;
    if (IsEnemy(other) && gEnemyBallContact) gEnemyBallContact(other);
    if (other->flags & 0x100000) return true;  // the ball bursts on it
    // Dangers met by a held ball pass to the hand, the graver flag first; flag 0x8000000 alone
    // makes it drop the ball.
    if (HandHoldingBall() && (other->flags & (0x8000000 | 0x80000 | 0x20000))) {
        if (other->flags & 0x80000) HurtHand(0, -1);
        else if (other->flags & 0x20000) HurtHand(0, 1);
        else DropBall();
    }
    return false;
}

// n points from b to a. Each side moves by the other's share of the mass plus half a unit: an
// overlap of 4 with masses 1 and 3 moves a by 3.5 and b by 1.5 the other way.
void Separate(Actor* a, Actor* b, const Vec3& n, float overlapAB, float massA, float massB) {
    float m = massA + massB;
    float s = overlapAB * massB / m;
    s += s > 0.0f ? 0.5f : -0.5f;
    if (massA != kImmovable) a->position = VecAdd(a->position, VecScale(n, s));
    float t = -overlapAB * massA / m;
    t += t > 0.0f ? 0.5f : -0.5f;
    if (massB != kImmovable) b->position = VecAdd(b->position, VecScale(n, t));
}

}  // namespace

void (*gEnemyBallContact)(Actor*) = nullptr;
// With false as the second argument, a true result ends the actor's tests for the tick; with true
// the result is ignored. All three hooks are tested for null before use.
bool (*gEnemySlamDive)(Actor*, bool) = nullptr;
void (*gBallFragmentsHook)(Actor*) = nullptr;

// Tests one actor against the active list, changing both sides of a touch. Actors without a motion
// record, mass or collision data take no part.
void CollideActors(Actor* a) {
    if (!a->beh || a->beh->mass == 0.0f || !a->col) return;
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head;) {
        // Touches may kill or free actors; the walk holds on to the next link first.
        ActorLink* next = l->next;
        Actor* b = ActorOfActiveLink(l);
        l = next;
        if (b == a || !(b->flags & kActHitsActors) || !b->beh || b->beh->mass == 0.0f || b->type == 0 || !b->col) continue;
        const bool handBall = (a == &gHand && b->type == kActorBall) || (b == &gHand && a->type == kActorBall);
        // A teleporting actor has no physical contact; only the hand and ball coming within reach
        // of each other is still noted.
        if (b->stats && b->stats->teleport) {
            Actor* ball = a->type == kActorBall ? a : b;
            if (handBall && VecDist(&a->position, &b->position) <= ball->col->spheres[0].radius + gHand.radius) gHandBallTouch = 1;
            continue;
        }
        // A carrier and what it carries overlap on purpose. The pair also stays apart once a dying
        // shot has noted its target as holder.
        if (a->holder == b || b->holder == a) continue;
        if (!WithinRadii(a, b)) continue;
        // Placed again for each partner, because an earlier touch may have moved this actor.
        PlaceActorSpheres(a);
        for (int i = 0; i < SphereCount(a->col); i++) {
            const ColSphere& si = a->col->spheres[i];
            if ((b->type == kActorBall && (si.flags & kSphereIgnoresBall)) || (b == &gHand && (si.flags & kSphereIgnoresHand))) continue;
            for (int j = 0; j < SphereCount(b->col); j++) {
                const ColSphere& sj = b->col->spheres[j];
                if ((a->type == kActorBall && (sj.flags & kSphereIgnoresBall)) || (a == &gHand && (sj.flags & kSphereIgnoresHand))) continue;
                const bool soft = ((si.flags | sj.flags) & kSphereSoft) != 0;
                Vec3 cj;
                if (sj.flags & kSphereWorldPosition) cj = sj.centre;
                else if (sj.flags & kSphereCentred) cj = b->position;
                else {
                    VecRotateByQuat(&cj, &sj.centre, &b->rotation);
                    cj = VecAdd(cj, b->position);
                }
                const float reach = si.radius + sj.radius;
                Vec3 d = VecSub(gSphereCentres[i], cj);
                float len = VecLength(d);
                if (len > reach) continue;
                // A fast pair may have passed through each other, which would turn the normal
                // round. With a reach of 10 and speeds adding up to 5 or more, a is put half a
                // tick past prevPosition and the gap is measured again.
                if (reach / 2.0f <= a->speed + b->speed) {
                    a->position = VecAdd(a->prevPosition, VecScale(a->velocity, 0.5f));
                    PlaceActorSpheres(a);
                    d = VecSub(gSphereCentres[i], cj);
                    len = VecLength(d);
                }
                // Damage runs one way, from a to b, and is taken for each touching pair of
                // spheres.
                if (b->stats && a->stats) b->stats->health = (int8_t)(b->stats->health - a->stats->attack);
                a->col->contactFlags |= kContactActor;
                b->col->contactFlags |= kContactActor;
                if (a->flags & kActDiesOnContact) a->countdown = 1;
                if (b->flags & kActDiesOnContact) b->countdown = 1;
                if (HandState() == kSlamDive && (a == &gHand || b == &gHand)) {
                    Actor* other = a == &gHand ? b : a;
                    if (!IsEnemy(other)) {
                        if (other->type == kActorBall) {
                            gBallContactBits |= kBallSlammedByHand;
                            if (gBallCarrier && IsEnemy(gBallCarrier) && gEnemySlamDive) gEnemySlamDive(gBallCarrier, true);
                        }
                    } else if (other->lifeState != 2 && gEnemySlamDive && gEnemySlamDive(other, false)) {
                        return;
                    }
                }
                if (!soft) {
                    if (a == &gHand && !IsEnemy(b) && HurtsHand(a, b)) return;
                    if (b == &gHand && !IsEnemy(a) && HurtsHand(b, a)) return;
                }
                if (a->type == kActorBall && BallTouches(a, b, soft)) return;
                if (b->type == kActorBall && BallTouches(b, a, soft)) return;
                // CollideSpherePoly reads this mark: a marked actor does not push platforms, turn
                // turnstiles or start crumbling.
                if (a == &gHand) b->flags |= 0x40000000;
                if (b == &gHand) a->flags |= 0x40000000;
                if (b->type == 29 && b->velocity.y < -1.5f * gGravity && (a == &gHand || a->type == kActorBall)) {
                    a->velocity = VecScale(VecSub(a->position, b->position), 5.0f);
                    // The victim is thrown up at twice the falling speed: a fall of -4 gives 8.
                    // The exchange below starts from this velocity.
                    a->velocity.y = -2.0f * b->velocity.y;
                }
                if (handBall) gHandBallTouch = 1;
                const float ma = a->beh->mass, mb = b->beh->mass, m = ma + mb;
                // Nearly coinciding centres would otherwise divide by zero.
                if (len < 0.1f) len = 0.1f;
                Vec3 n = VecScale(d, 1.0f / len);
                Vec3 rv = VecSub(a->velocity, b->velocity);
                if (a->beh->squashMax != 0.0f) {
                    SquashActor(a, &n, VecLength(rv) * mb / 250.0f, a->beh->squashMax);
                    Vec3 back = VecScale(n, -1.0f);
                    SquashActor(b, &back, VecLength(rv) * ma / 250.0f, a->beh->squashMax);
                }
                // An elastic exchange along the normal. With equal masses, a moving at 4 and b at
                // rest, J is the full 4 and ta is 0: a stops and b moves off at 4.
                Vec3 J = VecScale(n, VecDot(n, rv) * ma * 2.0f / m);
                Vec3 ta = VecSub(rv, VecScale(J, mb / ma));
                if (b->type == kActorSpent) {
                    ta = VecScale(ta, 2.0f);
                    // The shot notes whom it hit in holder.
                    if (b->flags & kActDiesOnContact) b->holder = a;
                }
                if (a->type == kActorSpent) {
                    J = VecScale(J, 2.0f);
                    if (a->flags & kActDiesOnContact) a->holder = b;
                }
                // a is set from b's old velocity, so b must be changed second.
                a->velocity = VecAdd(b->velocity, ta);
                b->velocity = VecAdd(b->velocity, J);
                // On the ground a downward knock is cut to a quarter, as the floor takes the rest.
                if (a->col->onGround && a->velocity.y < 0.0f) a->velocity.y *= 0.25f;
                if (b->col->onGround && b->velocity.y < 0.0f) b->velocity.y *= 0.25f;
                if (!(a->flags & kActDiesOnContact) && !(b->flags & kActDiesOnContact)) Separate(a, b, n, reach - len, ma, mb);
                // Health of exactly 0 survives; only below it is the flag raised.
                if (b->stats && b->stats->health < 0) b->flags |= 0x2;
            }
        }
    }
}
