// Riding platforms: the conveyor and whirlpool pushes, the carry along a platform's move and
// turn; and the teleport pads, which shrink an actor away and grow it back at the destination.
#include "player/platcarry.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/maths.h"
#include "core/matrix.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "core/view.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "world/actorlist.h"
#include "world/effects.h"
#include "world/gems.h"
#include "world/platforms.h"
#include "world/worldfx.h"

namespace {

constexpr float kDropAway = -10.0f;  // a platform dropping faster than this leaves its rider
constexpr int16_t kTeleportSample = 317, kArriveSample = 318;
constexpr int32_t kTeleportEffect = 5;
constexpr int32_t kStickyPowerUp = 3;



// The offset from the centre turned about a world axis.
void TurnAbout(Vec3* position, const Vec3& centre, float angle, int8_t axis) {
    Vec3 offset = VecSub(*position, centre);
    VecRotateAxis(&offset, &offset, angle, axis);
    *position = VecAdd(centre, offset);
}

// The offset from the centre turned about an axis of the platform's yaw frame.
void TurnInYawFrame(Vec3* position, const Vec3& centre, float yaw, float angle, int8_t axis) {
    Vec3 offset = VecSub(*position, centre);
    VecRotateY(&offset, &offset, -yaw);
    VecRotateAxis(&offset, &offset, angle, axis);
    VecRotateY(&offset, &offset, yaw);
    *position = VecAdd(centre, offset);
}

// The offset from the platform turned as its surface turned this tick: from the rotation its
// last angles gave it to the one its angles give it now, both built as the platform builds its own.
void TurnWithSurface(Vec3* position, const Platform* p) {
    const Plat_Spin* s = p->spin;
    const float now[3] = {s->angles.x, s->angles.y, s->angles.z};
    const float was[3] = {s->prevAngles.x, s->prevAngles.y, s->prevAngles.z};
    Quat qNow, qWas, turn;
    EulerToQuat(&qNow, now);
    EulerToQuat(&qWas, was);
    qWas = {-qWas.x, -qWas.y, -qWas.z, qWas.w};
    QuatMultiply(&turn, &qNow, &qWas);
    Matrix m;
    QuatToMatrix(&turn, &m);
    const Vec3 offset = VecSub(*position, p->actor.position);
    Vec3 out;
    TransformPoint(&m, offset.x, offset.y, offset.z, &out.x, &out.y, &out.z);
    *position = VecAdd(p->actor.position, out);
}

void TurnYaw(Vec3* angles, Vec3* targetAngles, float d) {
    if (angles) angles->y = WrapAngle(angles->y + d);
    if (targetAngles) targetAngles->y = WrapAngle(targetAngles->y + d);
}

// The size the actor is drawn at when it is not teleporting.
float NormalScale(const Actor* a) {
    if (a->type == kActorBall && a->col) return a->col->spheres[0].radius * 0.05f / 9.0f;
    return 0.05f;
}

void SetScale(Actor* a, float s) { a->scale = {s, s, s}; }

void EndTeleport(Actor* a) {
    SetScale(a, NormalScale(a));
    a->stats->teleport = nullptr;
    a->stats->teleportCountdown = 0;
}

// Tick counts come from the level file; the countdown holds what a 16-bit word can.
int16_t Ticks(int32_t n) { return (int16_t)(n > 32767 ? 32767 : n < -32767 ? -32767 : n); }

void Give(Actor* a, Plat_Tele* t, int32_t countdown) {
    if (!a->stats) return;
    a->stats->teleport = t;
    a->stats->teleportCountdown = Ticks(countdown);
}

Actor* Partner(const Actor* a) { return a == &gHand ? &gBall : &gHand; }

// Where the pad sends the actor: the destination, or the target platform's place plus the
// destination turned by the target's spin.
Vec3 Destination(const Plat_Tele* t) {
    const Platform* p = t->target;
    if (!p) return t->destination;
    Vec3 d = t->destination;
    if (const Plat_Spin* s = p->spin) {
        if (s->angles.y != 0.0f) VecRotateAxis(&d, &d, s->angles.y, 1);
        else if (s->angles.x != 0.0f) VecRotateAxis(&d, &d, s->angles.x, 0);
        else if (s->angles.z != 0.0f) VecRotateAxis(&d, &d, s->angles.z, 2);
    }
    return VecAdd(p->actor.position, d);
}

float PlatformTop(const Platform* p) {
    float half = p->halfExtents.y;
    if (p->scaleAnim && p->scaleAnim->minimum.y != 0.0f) half *= p->actor.scale.y / p->scaleAnim->minimum.y;
    return p->actor.position.y + half;
}

void Arrive(Actor* a, Plat_Tele* t) {
    const Vec3 from = a->position;
    if (!t->target && !(t->flags & kTeleSwap)) {
        a->position = t->destination;
    } else if (!t->target) {
        Actor* other = Partner(a);
        a->position = other->position;
        other->position = other->prevPosition = from;
        // The partner grows back in place; with no growing it is whole at once. The ball keeps
        // its sphere's target radius, so that the sphere grows back with it.
        if (t->growTicks > 0 && other->stats) {
            Give(other, t, -(int32_t)t->growTicks);
            if (other == &gBall && other->col) other->col->spheres[0].radius = 0.0f;
            SetScale(other, 0.0f);
        } else if (other->stats) {
            EndTeleport(other);
        }
    } else {
        a->position = Destination(t);
        if ((t->flags & kTeleOnTarget) && a->col) {
            a->col->platformNow = a->col->platformBefore = t->target;
            a->position.y = PlatformTop(t->target);
        }
    }
    if (gCameraFollowPoint == &a->position) {
        const Vec3 moved = VecSub(a->position, from);
        gCameraEye.position = VecAdd(gCameraEye.position, moved);
        gCameraLookAt.position = VecAdd(gCameraLookAt.position, moved);
    }
    if (t->flags & kTeleStill) a->velocity = {0.0f, 0.0f, 0.0f};
    a->position.y += a->radius;
    a->prevPosition = a->position;
    PlaySfxAt(kArriveSample, &a->position, 100, 128);
    if (a == &gHand) EndPowerUp(kStickyPowerUp);
}

// An actor in the middle of a teleport through a freed pad, or toward a freed target, is whole
// again where it stands.
[[maybe_unused]] const bool gTeleportForgetInstalled = [] {
    AddPlatformForgetHook([](const Platform* p) {
        auto forget = [p](Actor* a) {
            const Plat_Tele* t = a->stats ? a->stats->teleport : nullptr;
            if (t && (t == p->teleport || t->target == p)) EndTeleport(a);
        };
        forget(&gHand);
        forget(&gBall);
        // The player block's platforms and the triangles it keeps of them.
        PlayerBlock& pb = gPlayerBlock;
        for (Platform** held : {&pb.catapult, &pb.carrierPlatform, &pb.safePlatform, &pb.ledgePlatform})
            if (*held == p) *held = nullptr;
        for (CollisionTriangle*& t : pb.savedContacts)
            if (PlatformOwnsTriangle(p, t)) t = nullptr;
        if (PlatformOwnsTriangle(p, pb.ledgeTriangle)) pb.ledgeTriangle = nullptr;
        if (PlatformOwnsTriangle(p, pb.stickyFloor)) pb.stickyFloor = nullptr;
        ActorLink* head = &gActorList.head;
        for (ActorLink* l = head->next; l && l != head; l = l->next) forget(ActorOfActiveLink(l));
    });
    return true;
}();

}  // namespace

void PlatformVelocityAt(Vec3* out, const Platform* p, const Vec3* point, uint32_t replace) {
    Vec3 v = {0.0f, 0.0f, 0.0f};
    if (p->conveyorSpeed == 0.0f) {
        v = p->conveyorDirection;
        if (p->spin) {
            const Vec3 plain = v;
            VecRotateByQuat(&v, &plain, &p->actor.rotation);
        }
    } else {
        // A whirlpool draws toward its centre, never past it.
        const Vec3 centre = VecAdd(p->actor.position, p->conveyorDirection);
        const float dx = centre.x - point->x, dz = centre.z - point->z;
        const float L = sqrtf(dx * dx + dz * dz);
        if (L != 0.0f) {
            const float pull = p->conveyorSpeed;
            const float s = pull > 0.0f ? fminf(L, pull) : fmaxf(-L, pull);
            v = {dx / L * s, 0.0f, dz / L * s};
        }
    }
    if (replace) *out = v;
    else *out = VecAdd(*out, v);
}

void AddPushVelocity(Vec3* velocity, const Vec3* push) {
    if (VecDot(*velocity, *push) < 0.0f) {
        *velocity = VecAdd(*velocity, *push);
        return;
    }
    for (int i = 0; i < 3; i++) {
        float& v = VecAxis(*velocity, i);
        const float p = VecAxis(*push, i);
        if ((p > 0.0f && v < p) || (p < 0.0f && v > p)) v = p;
    }
}

void RemovePushVelocity(Vec3* velocity, const Vec3* push) {
    if (VecDot(*velocity, *push) < 0.0f) {
        *velocity = VecSub(*velocity, *push);
        return;
    }
    for (int i = 0; i < 3; i++) {
        float& v = VecAxis(*velocity, i);
        const float p = VecAxis(*push, i);
        if ((p > 0.0f && v < p) || (p < 0.0f && v > p)) v = 0.0f;
        else v -= p;
    }
}

void CarryOnPlatform(Vec3* position, Vec3* platformPoint, Vec3* velocity, Vec3* angles, Vec3* targetAngles, Quat* rotation,
                     uint8_t yawTurnMode, uint32_t actorFlags, Platform* now, Platform* before) {
    if (now && (now->flags & kPlatConveyor)) {
        if (platformPoint) {
            *platformPoint = *position;
            if (now->spin) TurnAbout(platformPoint, now->actor.position, PlatformSpinChange(now).y, 1);
        }
        Vec3 v;
        PlatformVelocityAt(&v, now, position, 1);
        *position = VecAdd(*position, v);
        // Arriving on a conveyor: its push moves the rider from now on, not its velocity too.
        if (before != now && velocity) RemovePushVelocity(velocity, &v);
    }
    if (before && before != now && (before->flags & kPlatConveyor) && velocity) {
        // Stepping off keeps the push as momentum.
        Vec3 v;
        PlatformVelocityAt(&v, before, position, 1);
        AddPushVelocity(velocity, &v);
    }
    // A tick of grace after stepping off.
    Platform* p = now ? now : before;
    if (!p) return;
    const Actor& pa = p->actor;
    if (pa.position.y - pa.prevPosition.y > kDropAway) {
        *position = VecAdd(*position, VecSub(pa.position, pa.prevPosition));
        // A loop of parents left by a script ends after as many steps as there are platforms.
        int32_t steps = 0;
        for (const Platform* q = p->parent; q && q != p && steps++ < gPlatformList.count; q = q->parent)
            *position = VecAdd(*position, VecSub(q->actor.position, q->actor.prevPosition));
    }
    if (!p->spin) return;
    const Vec3 change = PlatformSpinChange(p);
    const Vec3& centre = pa.position;
    if (!p->catapult && !(p->flags & (kPlatGoForwards | kPlatTurnRidersInFrame))) {
        if (change.y != 0.0f) {
            if (velocity) VecRotateY(velocity, velocity, change.y);
            if (actorFlags & kActQuatSpin) {
                if (rotation) {
                    const AxisAngle r = {0.0f, 1.0f, 0.0f, change.y};
                    Quat turn, was = *rotation;
                    AxisAngleToQuat(&turn, &r);
                    QuatMultiply(rotation, &turn, &was);
                }
            } else if (yawTurnMode) {
                TurnYaw(angles, targetAngles, change.y);
            }
        }
        // A swing about x or z carries the rider with the platform's whole turn of the tick, so
        // it keeps its place on a platform that also stands turned; a turn about y alone is
        // that turn.
        if (change.x != 0.0f || change.z != 0.0f) TurnWithSurface(position, p);
        else if (change.y != 0.0f) TurnAbout(position, centre, change.y, 1);
        return;
    }
    if (change.y != 0.0f) {
        if (velocity) VecRotateY(velocity, velocity, change.y);
        if (!(actorFlags & kActRolls)) TurnYaw(angles, targetAngles, change.y);
        TurnAbout(position, centre, change.y, 1);
    }
    const float yaw = p->spin->angles.y;
    if (change.x != 0.0f) TurnInYawFrame(position, centre, yaw, change.x, 0);
    if (change.z != 0.0f) TurnInYawFrame(position, centre, yaw, change.z, 2);
}

int32_t TouchTeleportPad(Actor* a, Platform* platform) {
    Plat_Tele* t = platform ? platform->teleport : nullptr;
    if (!t || !t->enabled || !a->stats) return 0;
    const int16_t hs = HandState();
    const bool isBall = a->type == kActorBall;
    const bool uses = (a == &gHand && (t->flags & kTeleHand) && !HandHoldingBall() && hs != HS_ON_BALL && hs != HS_SLAP) ||
                      (isBall && (((t->flags & kTeleBall) && hs != HS_SLAP_WINDUP && hs != HS_HOLD_BALL) ||
                                  (hs == HS_HOLD_BALL && (t->flags & kTeleHeldBall)))) ||
                      ((t->flags & kTeleOthers) && a->type != 3 && a->type != kActorSpent);
    if (!uses) return 0;
    if (isBall) {
        if (hs == HS_BOUNCE) {
            SetHandState(HS_RELEASE_BALL);
            gHand.flags &= ~kActHalfGravity;
        } else if (hs == HS_ON_BALL) {
            SetHandState(HS_WALK);
            gBall.holder = nullptr;
        }
    }
    if (a == &gHand) {
        gPlayerStats.blinkTicks = 0;
        gHand.alpha = 100;
    }
    if (hs == HS_HOLD_BALL && (a == &gHand || isBall)) {
        // The hand and the ball it holds go together.
        if ((gHand.stats && gHand.stats->teleport) || (gBall.stats && gBall.stats->teleport)) return 0;
        Give(&gHand, t, t->shrinkTicks);
        Give(&gBall, t, t->shrinkTicks);
    } else {
        if (t->flags & kTeleSwap) {
            gPlayerBlock.pickUpBlock = Ticks((int32_t)t->shrinkTicks + t->growTicks);
            Give(Partner(a), t, (int32_t)t->shrinkTicks + 1);
        }
        Give(a, t, t->shrinkTicks);
    }
    PlaySfxAt(kTeleportSample, &a->position, 100, 128);
    return 1;
}

int32_t StepTeleport(Actor* a) {
    Act_Stats* s = a->stats;
    Plat_Tele* t = s ? s->teleport : nullptr;
    if (!t) return 0;
    const Vec3 sparkle = {a->position.x + (float)Random(31) - 15.0f, a->position.y + (float)Random(31) - 15.0f,
                          a->position.z + (float)Random(31) - 15.0f};
    const Vec3 still = {0.0f, 0.0f, 0.0f};
    EffectSpawn(kTeleportEffect, &sparkle, &still, nullptr, nullptr);
    const float normal = NormalScale(a);
    if (s->teleportCountdown > 0) {
        s->teleportCountdown--;
        // A pad that shrinks in no time has its partner gone at once, not divided by nothing.
        SetScale(a, t->shrinkTicks > 0 ? normal * (float)s->teleportCountdown / (float)t->shrinkTicks : 0.0f);
        return 1;
    }
    if (s->teleportCountdown < 0) {
        s->teleportCountdown++;
        if (s->teleportCountdown == 0 || t->growTicks <= 0) EndTeleport(a);
        else SetScale(a, normal * (float)(t->growTicks + s->teleportCountdown) / (float)t->growTicks);
        return 0;
    }
    if (t->growTicks > 0) s->teleportCountdown = Ticks(-(int32_t)t->growTicks);
    else EndTeleport(a);
    Arrive(a, t);
    return 0;
}
