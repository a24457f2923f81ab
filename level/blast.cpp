// A blast at a point: the living enemies near it die, the hand is knocked down, hurt or thrown,
// the ball is thrown and popped.
#include "level/blast.h"

#include <cmath>

#include "core/components.h"
#include "core/maths.h"
#include "enemies/enemies.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/actors.h"
#include "world/worldfx.h"

namespace {
constexpr int16_t kHandDuck = 8, kHandCrawl = 21, kHandBlown = 2;
constexpr float kBoostCap = 12.0f;

// A throw upward of at most 12 units a tick.
void Boost(Actor* a, float speedLimit) {
    if (a->velocity.y < kBoostCap) {
        a->velocity.y = fminf(a->velocity.y + 8.0f, kBoostCap);
        ClampActorSpeed(a, speedLimit);
    }
}

void Push(Actor* a, const Vec3* offset, float pushRadius, float distance, float pushFactor, float speedLimit) {
    const float k = (pushRadius - distance) * pushFactor;
    a->velocity.x += offset->x * k;
    a->velocity.y += offset->y * k;
    a->velocity.z += offset->z * k;
    ClampActorSpeed(a, speedLimit);
    Boost(a, speedLimit);
}
}  // namespace

void BlastWorld(const Vec3* point, float hitRadius, float pushRadius, const Actor* spared, float speedLimit,
                float pushFactor) {
    // Only the living: a dead enemy scores and drops its gems once.
    for (int32_t i = 0; i < gNmeCount; i++) {
        Actor* nme = NmeActor(i);
        if (!nme || nme == spared || nme->lifeState != 1) continue;
        if (ActorWithinRadius(nme, point, hitRadius, nullptr, nullptr)) NmeKill(i);
    }

    Vec3 offset;
    float distance;
    bool hit = ActorWithinRadius(&gHand, point, hitRadius, &offset, &distance);
    const int16_t state = HandState();
    const bool low = state == kHandDuck || state == kHandCrawl;
    if (distance < pushRadius) {
        if (!low && !gHandInvulnerable) SetHandState(kHandBlown);
        gHand.velocity = {0.0f, 0.0f, 0.0f};
        Push(&gHand, &offset, pushRadius, distance, pushFactor, speedLimit);
        if (HandHoldingBall()) DropBall();
        if (!low) {
            gHand.flags |= 0x1000000u | 0x2000u;
            gHand.targetAngles.x = 1.5707964f;
            gHand.targetAngles.y = WrapAngle((float)atan2(gHand.velocity.x, gHand.velocity.z));
            if (gHand.col) gHand.col->onGround = 0;
        }
    }
    if (hit) {
        if (low)
            HurtHand(0, 1);
        else
            KnockOutHand(0);
    }

    hit = ActorWithinRadius(&gBall, point, hitRadius, &offset, &distance);
    if (distance < pushRadius) {
        Push(&gBall, &offset, pushRadius, distance, pushFactor, speedLimit);
        if (gBall.col) gBall.col->onGround = 0;
    }
    if (hit) PopBall();
}
