// The catapult: reading its level record, and each tick catching the hand (or the ball the hand
// holds) in its cup, settling it, counting down, throwing and swinging the arm back.
#include "player/catapult.h"

#include <cmath>

#include "core/bytes.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "player/ball.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "world/actors.h"
#include "world/platforms.h"

namespace {

// Runs the catapult as a state machine on two counters in Plat_Cat. Catch sets settle to 10 and
// points gPlayerBlock.catapult at the platform; Held counts settle down, then fire down to the
// throw, then fire below zero while the arm returns. The throw raises kHandLaunched, which leaves
// the flung hand or ball to Flight until it comes down.
constexpr uint32_t kHandLaunched = 0x2000;
constexpr int16_t kHsHold = 3, kHsFall = 2;


Vec3 Cup(const Platform* p, const Plat_Cat* c) {
    Vec3 o;
    VecRotateY(&o, &c->cupOffset, p->spin ? p->spin->angles.y : 0.0f);
    return VecAdd(p->actor.position, o);
}

void Flight() {
    const bool holding = HandState() == kHsHold;
    const bool handDown = gHand.col && gHand.col->onGround;
    const bool ballDown = gBall.col && gBall.col->onGround;
    // A bare hand's flight ends on the ground or below a speed of 0.5; with a held ball only the
    // ball's landing counts. Until then the two-tick control lock is renewed each tick.
    if ((!holding && (handDown || VecLength(gHand.velocity) < 0.5f)) || (holding && ballDown)) {
        gHand.flags &= ~(kHandLaunched | kActNoLimit);
        if (holding) gBall.flags &= ~kActNoLimit;
        return;
    }
    gHand.flags |= kActHitsWorld;
    gHand.groundDrag = gHandGroundDrag;
    LockPlayerControl(2);
}

void Held(Platform* p, Plat_Cat* c) {
    gHand.groundDrag = gHandGroundDrag;
    const bool holding = HandState() == kHsHold;
    Actor* flung = holding ? &gBall : &gHand;
    if (c->settle > 0) {
        const Vec3 cup = Cup(p, c);
        // A fifth of the remaining gap closes each tick, so ten ticks leave about a tenth of it
        // (0.8 to the tenth is 0.107).
        flung->position.x += (cup.x - flung->position.x) * 0.2f;
        flung->position.z += (cup.z - flung->position.z) * 0.2f;
        // The countdown starts only if the hand is still on this platform; otherwise fire stays 0
        // and the next tick releases the cup.
        if (--c->settle == 0 && gHand.col && gHand.col->platformNow == p && c->fire == 0) {
            if (!holding) gHand.targetAngles.x = float(kPi) / 2.0f;
            if (p->spin) p->spin->speed = -c->armSpin;
            c->fire = int16_t(c->fireDelay);
        }
        if (holding) {
            gBall.velocity.x = gBall.velocity.z = 0.0f;
            UpdateHandOnBall();
        } else {
            gHand.velocity.x = gHand.velocity.z = 0.0f;
        }
        return;
    }
    if (c->fire == 0) {
        // Settled off the platform: nothing will be thrown, so the cup lets go.
        gPlayerBlock.catapult = nullptr;
        return;
    }
    if (c->fire < 0) {
        c->fire--;
        // With a delay of 30 the return ends when fire reaches -116. The delay must be at least 2:
        // for 1 the target would be 0, which a count falling from -1 has already passed.
        if (-int32_t(c->fire) == 4 * c->fireDelay - 4) {
            gPlayerBlock.catapult = nullptr;
            if (p->spin) p->spin->speed = p->spin->angularVelocity.x = p->spin->angles.x = 0.0f;
            c->fire = 0;
        }
        return;
    }
    if (--c->fire != 0) return;
    if (p->spin) p->spin->speed = -p->spin->speed / 4.0f;
    c->fire = -1;
    gHand.flags &= ~kActHitsWorld;
    gHand.flags |= kHandLaunched;
    if (holding) {
        gBall.velocity = {0.0f, 0.0f, 0.0f};
        PushActorAlongYawOf(&gHand, &gBall, c->launchSpeed, 100000.0f);
        gBall.velocity.y = c->launchLift;
        gBall.flags |= kActNoLimit;
    } else {
        gHand.velocity = {0.0f, 0.0f, 0.0f};
        SetHandState(kHsFall);
        AccelerateActor(&gHand, c->launchSpeed, 100000.0f);
        gHand.velocity.y = c->launchLift;
        gHand.groundDrag = gHandGroundDrag;
        gHand.flags |= kActNoLimit;
    }
}

void Catch() {
    Platform* p = gHand.col ? gHand.col->platformNow : nullptr;
    Plat_Cat* c = p ? p->catapult : nullptr;
    if (!c || !c->armed || c->settle != 0 || c->fire != 0) return;
    const Vec3 cup = Cup(p, c);
    const bool holding = HandState() == kHsHold;
    const Actor* in = holding ? &gBall : &gHand;
    if (!in->col || !in->col->contactTriangle[0]) return;
    const float d2 = VecDistSq(&in->col->contactPoint[0], &cup);
    // The limits are squared: a ball's contact point must lie within 10 units of the cup, the bare
    // hand's within about 3.2.
    if (holding ? d2 >= 100.0f : d2 >= 10.0f) return;
    if (holding) {
        gBall.velocity.x = gBall.velocity.z = 0.0f;
        SnapHandToGrip();
        gBall.spin.angle = 0.0f;
    } else {
        ResetHandToIdle();
        gHand.velocity.x = gHand.velocity.z = 0.0f;
    }
    DebugPrintf("catapult activated\n");
    gPlayerBlock.catapult = p;
    c->settle = 10;
    c->caught = 0;
    // Ten settling ticks, the delay and one more: a delay of 30 holds the hand for 41 ticks, past
    // the throw on the 40th.
    gHandStateHold = uint16_t(c->fireDelay + 11);
    LockPlayerControl(gHandStateHold);
    if (p->spin) gHand.targetAngles.y = WrapAngle(p->spin->angles.y + float(kPi));
}

}  // namespace

Plat_Cat* ReadCatapult(const uint8_t* b, int32_t platformNumber) {
    Plat_Cat* c = static_cast<Plat_Cat*>(Jalloc(sizeof(Plat_Cat), 1, "Plat_Cat"));
    if (!c) return nullptr;
    int32_t delay = GetLEI16(b);
    if (delay < kCatapultDelayMin || delay > kCatapultDelayMax) {
        const int32_t held = delay < kCatapultDelayMin ? kCatapultDelayMin : kCatapultDelayMax;
        DebugPrintf("WARNING!! Platform %d catapult fire delay %d held to %d\n", platformNumber, delay, held);
        delay = held;
    }
    c->fireDelay = delay;
    c->cupOffset = GetLEVec3(b + 2);
    c->launchSpeed = GetLEF32(b + 14);
    c->launchLift = GetLEF32(b + 18);
    c->armSpin = GetLEF32(b + 22);
    c->armed = 1;
    return c;
}

// Catch comes last and refuses a nonzero fire, so a catapult that has just thrown cannot take the
// hand back.
void UpdateHandCatapult() {
    if (gHand.flags & kHandLaunched) Flight();
    Platform* p = gPlayerBlock.catapult;
    if (p && p->catapult) Held(p, p->catapult);
    else gPlayerBlock.catapult = nullptr;
    Catch();
}
