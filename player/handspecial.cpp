// The hand's longer states: flying with the rotor, calling the ball back, riding a creature,
// steering the large creature, the thought bubble that points at what is lost, and the frog's
// tongue.
#include <cmath>
#include <cstring>

#include "core/maths.h"
#include "core/vecops.h"
#include "player/handlocal.h"
#include "player/movement.h"
#include "render/sprites.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/platforms.h"

namespace {

// Moves the hand, and whatever it carries or rides, while one of its special states runs. The
// Update functions share gHand, gBall and gPlayerBlock, and most of them hand over to another
// state through SetHandState, JumpOffRide or ResetHandToIdle. Several steps are timed by
// ticksInState, so they rely on that count starting low when the state begins. For the bubble,
// EnterThoughtBubble picks the picture from hintMode first; UpdateThoughtBubble then places and
// resizes the sprites and turns the hand toward its target.
constexpr float kHalfTurn = 3.14159265f;

float HandMass() { return gHand.beh ? gHand.beh->mass : 10.0f; }
// A missing or non-positive mass becomes 5, so the carrying limits in UpdateRotor have a usable
// weight.
float BallMass() { return gBall.beh && gBall.beh->mass > 0.0f ? gBall.beh->mass : 5.0f; }

// Compares signed distances to the triangle's endless plane, not to the triangle's own area.
// Distances 2 and -3 multiply to -6, so the points are on opposite sides; a point exactly on the
// plane gives 0 and does not count.
bool OppositeSides(const CollisionTriangle* t, const Vec3* a, const Vec3* b) {
    const float sa = t->normal.x * a->x + t->normal.y * a->y + t->normal.z * a->z + t->d;
    const float sb = t->normal.x * b->x + t->normal.y * b->y + t->normal.z * b->z + t->d;
    return sa * sb < 0.0f;
}

// The bubble's pictures: what the hand thinks of.
SpriteAnim sBubbleAnim;

// Fills the one shared sBubbleAnim, so the returned pointer shows the newest call's picture. It
// returns null when no texture set has the name.
const SpriteAnim* BubbleAnim(const char* set) {
    sBubbleAnim = SpriteAnim{};
    // The walk does not stop at a match, so the last set with this name wins.
    for (TextureSet& s : gEffectTextureSets)
        if (std::strncmp(s.name, set, sizeof s.name) == 0) sBubbleAnim.frameSet = &s;
    if (!sBubbleAnim.frameSet) return nullptr;
    sBubbleAnim.period = 3;
    sBubbleAnim.mode = 1;
    sBubbleAnim.alphaStart = sBubbleAnim.alphaEnd = 255;
    sBubbleAnim.sizeStart = sBubbleAnim.sizeEnd = 48;
    sBubbleAnim.life = 0xFFFF;
    return &sBubbleAnim;
}

// Which exit the hand points to when the ball was left in another level: the first rule that
// fits each exit; a stopping rule ends the walk.
Platform* ExitToBall() {
    // Holds the best candidate so far; rules that return at once beat it, and a later candidate
    // replaces it.
    Platform* target = nullptr;
    const int32_t left = gBallLeftLevel;
    const uint32_t done = CurrentSlot()->completed;
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p)) {
        const int32_t e = (int32_t)p->exitCode;
        if (left == 8 && e == 12) return p;
        // A ball left in level 40 matches exit 4.
        if (e + 36 == left) return p;
        if (gLevel == kLevelCave && e != 0) {
            target = p;
            continue;
        }
        if (gLevel == kLevelWayroom) {
            if (left >= 1 && left <= 6 && e == 13) return p;
            const int w = gWorld;
            // Looks for the first unset bit among four for this world. World 2 tests bits 5 to 8;
            // if 5 is set and 6 is not, k is 1 and exit 17 is wanted. With all four set, 20 stays.
            int want = 20;
            for (int k = 0; k < 4; k++) {
                const int bit = 5 * w - 5 + k;
                // The range test comes first because shifting a 32-bit value by a negative count
                // or by 32 and more is undefined.
                if (bit >= 0 && bit < 32 && !(done & 1u << bit)) {
                    want = 16 + k;
                    break;
                }
            }
            if (e == want) target = p;
            continue;
        }
        if ((gLevel == kLevelHub2 && e == 6) || (gLevel == kLevelHub7 && e == 11)) target = p;
    }
    return target;
}

// Turns the sideways offset by the camera yaw, so the bubble keeps to the same side of the hand as
// seen from the camera.
void PlaceBubble() {
    PlayerBlock& pb = gPlayerBlock;
    Vec3 side0 = {-12.0f, 0.0f, 0.0f}, side;
    VecRotateY(&side, &side0, gCameraYaw);
    for (int i = 0; i < 2; i++) {
        Sprite* s = pb.bubble[i];
        if (!s) continue;
        s->position[0] = gHand.position.x + side.x;
        s->position[2] = gHand.position.z + side.z;
        // Sprite 1 gets its height only at the start; after that GrowBubble lifts it, and setting
        // it here again would undo the rise.
        if (i == 0 || pb.ticksInState < 1) s->position[1] = gHand.position.y + 20.0f;
    }
}

void GrowBubble() {
    PlayerBlock& pb = gPlayerBlock;
    for (int i = 0; i < 2; i++) {
        Sprite* s = pb.bubble[i];
        if (!s) continue;
        float target = i == 0 ? 88.0f : 48.0f;
        if (i == 1 && gBallLossTimer != 0 && pb.hintMode == 0) target += 8.0f * SinWave(2.0f, 0.0f, (int32_t)gFrameCount);
        // Closes half the gap per call, cut to a whole number: from 0 toward 88 it goes 44, 66,
        // 77, 82, 85, 86, 87 and then stays at 87.
        const float size = s->width + (target - s->width) * 0.5f;
        s->width = s->height = (uint16_t)size;
        if (i == 1) s->position[1] += 3.0f;
    }
}

// Whole-number halving does reach zero: 87, 43, 21, 10, 5, 2, 1, 0.
void ShrinkBubble() {
    for (Sprite* s : gPlayerBlock.bubble)
        if (s) s->width = s->height = (uint16_t)(s->width / 2);
}

}  // namespace

// Lift is kept in gPlayerBlock between calls. The sound is set first, so it follows the lift left
// by the previous call.
void UpdateRotor() {
    PlayerBlock& pb = gPlayerBlock;
    float& lift = pb.rotorLift;
    const float g = gGravity;
    pb.rotorSound.baseVolume = (int32_t)std::fmin(60.0f * lift + 60.0f, 220.0f);
    pb.rotorSound.pitch = (uint16_t)(int32_t)std::fmin(std::fmax(200.0f * lift - 50.0f, 10.0f), 200.0f);
    // Lift loses 5% per call and A adds 0.06g. From a lift of g that makes 1.01g, which the cap
    // cuts to 1.001g; without A it sinks no lower than 0.25g.
    lift *= 0.95f;
    if (Held(kButA) && NormalControl()) lift = std::fmin(lift + 0.06f * g, 1.001f * g);
    lift = std::fmax(lift, 0.25f * g);
    if (NormalControl()) {
        if (Held(kButB)) {
            // B flies level: gravity is off, vertical speed fades and the tilt is gentler. A stick
            // of 60 tilts by 0.2 here but by about 0.67 without B.
            gHand.targetAngles.x = WrapAngle(std::fmin(Stick() / 300.0f, 0.6f) + kHalfTurn);
            gHand.velocity.x *= 0.85f;
            gHand.velocity.z *= 0.85f;
            if (gHand.beh) gHand.beh->runSpeed = 2.3333f;
            gHand.velocity.y *= 0.98f;
            // Draws lift toward 0.8g, so g becomes 0.96g and 0.25g becomes 0.36g.
            lift = 0.8f * lift + 0.16f * g;
            gHand.flags &= ~kActGravity;
        } else {
            gHand.targetAngles.x = WrapAngle(std::fmin(Stick() / 90.0f, 0.7f) + kHalfTurn);
            gHand.flags |= kActGravity;
            // Tilting costs lift: at a tilt of 0.7 about 61% is left. The previous-frame test
            // holds the push back while B was still down a frame ago.
            if (!HandPad()->prevHeld[kButB]) gHand.velocity.y += (1.0f - WrapAngle(gHand.angles.x - kHalfTurn) / 1.8f) * lift;
        }
    } else {
        gHand.targetAngles.x = kHalfTurn;
    }
    float climb = 6.0f * g, fall = -5.0f * g;
    // Touching a free ball picks it up; the count of 19 makes the blend below start gently.
    if (gBall.holder == nullptr && gPlayerBlock.touchedBall) {
        gBall.holder = &gHand;
        pb.letGoTicks = 0;
        pb.pickUpBlock = 19;
    }
    if (gBall.holder == &gHand) {
        // A heavier ball lowers the climb limit and raises the fall limit. With masses 10 and 5
        // they become about 3.6g up and 7.5g down, against 6g and 5g with no ball.
        climb = HandMass() / (0.75f * BallMass() + HandMass()) * g * 5.0f;
        if (gHand.beh) gHand.beh->runSpeed = climb;
        fall = -((BallMass() / 2.0f + HandMass()) / HandMass()) * g * 6.0f;
        gBall.velocity = gHand.velocity;
        const bool touches = gBall.col && gBall.col->contactTriangle[0];
        if (touches) {
            gBall.flags |= kActGravity;
            // While the ball rests on something the hand may sink only slowly.
            fall = -g;
        } else {
            gBall.flags &= ~kActGravity;
            // Share of its own place that the ball keeps: 0.95 at a count of 19, and 0 at a count
            // of 0, which puts it straight below the hand.
            const float p = pb.pickUpBlock / 20.0f;
            gBall.position.x = gBall.position.x * p + gHand.position.x * (1.0f - p);
            gBall.position.z = gBall.position.z * p + gHand.position.z * (1.0f - p);
            gBall.position.y = gBall.position.y * p + (gHand.position.y - (BallRadius() + 4.0f)) * (1.0f - p);
            if (Held(kButZ)) {
                gBall.holder = nullptr;
                gBall.flags |= kActGravity;
                CameraFollowsHand();
            }
        }
    }
    // Clamped last, so it also covers the lift and the ball's limits set above.
    gHand.velocity.y = std::fmin(std::fmax(gHand.velocity.y, fall), climb);
}

void UpdateSummon() {
    PlayerBlock& pb = gPlayerBlock;
    if (gHand.col) {
        // A touched surface between hand and ball cancels the summon, and a ball already held by
        // the hand is let go.
        for (CollisionTriangle* t : gHand.col->contactTriangle) {
            if (t && OppositeSides(t, &gHand.position, &gBall.position)) {
                ResetHandToIdle();
                if (gBall.holder == &gHand) gBall.holder = nullptr;
                return;
            }
        }
    }
    TurnActorAngle(&gHand, 1);
    if (gHand.col) gHand.col->spheres[0].targetRadius = BallRadius() + 0.05f;
    // At the end of the animation the ball is set on the grip point before the holding state takes
    // over.
    if (AnimEndedWord()) {
        gBall.position = gGripPoint;
        gBall.position.y += BallRadius() - 13.0f * (gHand.scale.x / 0.05f);
        SetHandState(HS_HOLD_BALL);
        return;
    }
    const Vec3 d = VecSub(gSummonTarget, gGripPoint);
    const AnimRange* r = gHand.anim && gHand.anim->ranges && gHand.anim->current >= 0 ? &gHand.anim->ranges[gHand.anim->current] : nullptr;
    const float middle = r ? 0.5f * (r->first + r->last) : 0.0f;
    // First half of the animation: the hand reaches for the target by 0.4 divided by the tick, so
    // 40% of the gap at tick 1 and 10% at tick 4. Tick 0 is kept out because of the division.
    if (r && gHand.anim->frame <= middle && pb.ticksInState > 0) {
        const float k = 0.4f / pb.ticksInState;
        gHand.position.x += d.x * k;
        gHand.position.y += d.y * k;
        gHand.position.z += d.z * k;
    } else {
        // Second half: the hand backs away from the target and takes the ball along underneath it.
        gHand.position.x += d.x * -0.15f;
        gHand.position.z += d.z * -0.15f;
        float ballY = gBall.position.y;
        // A ball of radius 12 raises the hand's goal height by 3.
        if (BallRadius() > 9.0f) ballY += BallRadius() - 9.0f;
        gHand.position.y = 0.5f * (gHand.position.y + ballY);
        gBall.position.x = gHand.position.x;
        gBall.position.z = gHand.position.z;
    }
    gSummonPoint.y = gHand.position.y;
}

void UpdateRide() {
    PlayerBlock& pb = gPlayerBlock;
    Actor* creature = gHand.holder;
    if (!creature) {
        JumpOffRide();
        return;
    }
    creature->targetAngles = gHand.targetAngles;
    TurnActorAngle(creature, 1);
    // Letting go of A ends the chain, so the next bounce starts from the lowest height.
    if (!Held(kButA) && NormalControl()) pb.bounceCount = 0;
    // Seated on its back, a little behind its middle.
    Vec3 seat0 = {0.0f, creature->radius, -7.5f}, seat;
    VecRotateY(&seat, &seat0, gHand.angles.y);
    const Vec3 want = VecAdd(creature->position, seat);
    // For the first ticks only half the gap is closed per call, so the hand glides into the seat
    // instead of jumping there.
    const float k = pb.ticksInState < 5 ? 0.5f : 1.0f;
    gHand.position.x += (want.x - gHand.position.x) * k;
    gHand.position.y += (want.y - gHand.position.y) * k;
    gHand.position.z += (want.z - gHand.position.z) * k;
    gHand.velocity = creature->velocity;
    const bool grounded = creature->col && creature->col->onGround;
    if (Held(kButA) && NormalControl() && grounded && pb.actionDelay == 0 && pb.ticksInState > 5) {
        if (pb.bounceCount == 0) {
            PlayAnim(creature, 10, 0, 0, 0.0f);
            PlayAnim(creature, 7, 0, 1, 0.0f);
            pb.actionDelay = 5;
        } else {
            // A delay of 1 runs out further down in this same call, so a chained bounce leaves the
            // ground at once; the first one waits for its animation.
            pb.actionDelay = 1;
            PlayAnim(creature, 7, 0, 0, 0.0f);
            HandSample(19, 100, 128);
        }
    }
    if (pb.actionDelay != 0 && --pb.actionDelay == 0) {
        HandSample(19, 100, 128);
        // With A kept down the count goes 4, 8, 12, 16 and stops, giving upward speeds of 12, 16,
        // 20 and 24.
        if (pb.bounceCount < 15) pb.bounceCount = (int8_t)(pb.bounceCount + 4);
        creature->velocity = {0.0f, (float)pb.bounceCount + 8.0f, 0.0f};
    }
    if (Pressed(kButZ) && NormalControl()) JumpOffRide();
}

void UpdateCreature() {
    PlayerBlock& pb = gPlayerBlock;
    Actor* creature = pb.ridden;
    if (!creature) {
        JumpOffRide();
        return;
    }
    // An index outside the sphere array leaves this null, and the creature's own position serves
    // as the seat.
    const ColSphere* seatSphere = creature->col && pb.rideSphere >= 0 && pb.rideSphere < kColSpheres
                                      ? &creature->col->spheres[pb.rideSphere]
                                      : nullptr;
    Vec3 seat = creature->position;
    if (seatSphere) {
        seat.x += seatSphere->centre.x;
        seat.y += seatSphere->centre.y;
        seat.z += seatSphere->centre.z;
    }
    // The offset depends on speed: 8 behind the seat when standing, level with it at speed 8, in
    // front when faster.
    Vec3 off0 = {0.0f, 9.0f, HorizSpeed(creature) - 8.0f}, off;
    VecRotateByQuat(&off, &off0, &gHand.rotation);
    gHand.position = VecAdd(seat, off);
    // The hand gives the wanted yaw and takes back the creature's real one, so the rider turns
    // only as fast as the creature does.
    creature->targetAngles.y = gHand.targetAngles.y;
    gHand.angles.y = creature->angles.y;
    // Ranges from 1 to 2.5: a stick of 12 gives 1.5, and 36 or more gives 2.5.
    const float f = std::fmin(std::fmax(Stick() / 24.0f, 0.0f), 1.5f) + 1.0f;
    if (creature->anim && creature->anim->current == 15 && creature->beh) {
        const AnimRange* r = creature->anim->ranges ? &creature->anim->ranges[15] : nullptr;
        if (r) SetAnimSpeed(creature, r->speed * f);
        // The flag is cleared only around AccelerateActor and then put back as it was.
        const uint32_t keep = creature->flags & kActNoLimit;
        creature->flags &= ~kActNoLimit;
        AccelerateActor(creature, creature->beh->accel, creature->beh->runSpeed * f);
        creature->flags |= keep;
    } else {
        gHand.flags &= ~kActHitsActors;
    }
    const bool grounded = creature->col && creature->col->onGround;
    if (Pressed(kButA) && grounded) {
        PlayAnim(creature, 0, 0, 0, 0.0f);
        PlayAnim(creature, 15, 1, 1, 0.0f);
    }
    if (Pressed(kButZ) && NormalControl()) JumpOffRide();
}

// hintMode has to be set before this runs, as ThinkOfBall does, because it selects the picture.
void EnterThoughtBubble() {
    const char* set;
    if (gPlayerBlock.hintMode == 0) set = gBallLossTimer != 0 ? "ohno" : "marble";
    else set = (gCheatMask & 1u << 13) ? "rgem" : "acard00";
    InitThoughtBubble(BubbleAnim(set));
}

void UpdateThoughtBubble() {
    PlayerBlock& pb = gPlayerBlock;
    PlaceBubble();
    const bool pointing = AnimPlays(48) || AnimPlays(49);
    if (pointing) {
        GrowBubble();
        if (AnimPassedFrame(&gHand, 776.0f)) HandSample(pb.hintMode == 0 ? 178 : 177, 100, 128);
        // Coming from a jump or a spell, vertical speed is halved during the first ticks.
        const int16_t prev = PrevHandState();
        if ((prev == HS_JUMP || prev == HS_CAST_SPELL) && pb.ticksInState < 2) gHand.velocity.y *= 0.5f;
    }
    // What the hand points at.
    Vec3 t;
    Vec3 side0 = {-12.0f, 0.0f, 0.0f}, side;
    VecRotateY(&side, &side0, gCameraYaw);
    t = {gHand.position.x + side.x, gHand.position.y, gHand.position.z + side.z};
    if (pb.hintMode == 1) {
        // A new random point on every call, so the hand finds no steady direction.
        t = {(float)Random(20000) - 10000.0f, (float)Random(20000) - 10000.0f, (float)Random(20000) - 10000.0f};
    } else if (gBallMode < 2) {
        t = gBall.position;
        if (Pressed(kButR) && !(gCheatMask & 1u << 7) && !gBall.holder) {
            static const int32_t kSpells[7] = {7, 9, -1, 12, -1, -1, -1};
            // The behaviour's index in its table picks the spell: index 1 gives 9, while index 2
            // or one outside the list gives -1.
            const int32_t kind = gBall.beh ? (int32_t)(gBall.beh - gActBehTable) : 0;
            gPlayerStats.castSpell = gPlayerStats.lastSpell = kind >= 0 && kind < 7 ? kSpells[kind] : -1;
            pb.spellArg = -1;
            SetHandState(HS_CAST_SPELL);
            return;
        }
    } else if (Platform* exit = ExitToBall()) {
        t = exit->actor.position;
    }
    if (AnimPlays(49)) {
        const float dist = VecDist(&gHand.position, &t);
        const bool asking = (pb.hintMode == 0 ? Held(kButB) : Held(kButR)) || gBallState == 2;
        const AnimRange* r = gHand.anim && gHand.anim->ranges ? &gHand.anim->ranges[49] : nullptr;
        // A nearer target makes the hand point faster: distance 600 gives speed 0.5, with limits
        // of 0.2 and 3.
        if (asking && dist > 0.0f) SetAnimSpeed(&gHand, std::fmin(std::fmax(300.0f / dist, 0.2f), 3.0f));
        else if (r && gHand.anim->speed < r->speed) SetAnimSpeed(&gHand, r->speed);
        const float dx = t.x - gHand.position.x, dz = t.z - gHand.position.z;
        // With the target straight above or below there is no direction to take, so the old yaw
        // stays.
        if (dx != 0.0f || dz != 0.0f) gHand.angles.y = gHand.targetAngles.y = WrapAngle(std::atan2(dx, dz));
    }
    if (!pointing) ShrinkBubble();
}

// Ticks the tongue goes out before turning back; UpdateTongue only ever lowers it.
int16_t gTongueReach = 4;

void UpdateTongue() {
    PlayerBlock& pb = gPlayerBlock;
    // Without a tongue there is nothing to reach out with: the frog closes its mouth at once.
    if (!gHandTongue) {
        SetHandState(HS_FROG);
        return;
    }
    if (gTongueCaught && pb.ticksInState < gTongueReach) gTongueReach = pb.ticksInState;
    // Out and back take the same time plus two ticks: a reach of 4 ends at tick 10, a catch at
    // tick 2 ends at tick 6.
    if (pb.ticksInState >= 2 * gTongueReach + 2) {
        gHandTongue = nullptr;
        SetHandState(HS_FROG);
    }
}
