// The flying robot boss: its arms carried as platforms that the player's shots strike, the face
// left when both arms are gone, the smoke of its wounds, its bob and exhaust, the lift that takes
// it out of reach, its missiles, bolts and spider bombs, and its fall.
#include "enemies/flyingrobot.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/vecops.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "player/collision.h"
#include "player/movement.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/platforms.h"

// Drives the flying boss once per tick from NmeType39Think, with part health, cool-downs and shot
// timing shared in gFlyingRobot and the overall hit points in the actor's stats. Arms takes one
// hit point for each arm lost; at the last one the body itself can be struck, and at 0 Dying takes
// over until the kill. Attack fires on set animation frames and lets ChooseAttack pick what
// follows, while Lift carries the robot up and back. FlyingRobotLevel clears the state on frame 0,
// before the think function fills in the part health on frame 1.
FlyingRobotState gFlyingRobot;
// Null until something installs it, so the caller tests it first.
Actor* (*gAddForegroundHook)(const char* model, float x, float y, float z, float pitch, float yaw, float roll, float sx,
                             float sy, float sz, int32_t alpha) = nullptr;

namespace {

constexpr float kPiF = (float)kPi;
constexpr uint32_t kActBallTouch = 0x4000000;  // a ball-type actor touched it this tick
constexpr uint32_t kHurtsHand = 0x20000;
constexpr int16_t kPathHeld = kPathWaitsForBall;
constexpr int16_t kMissile = 26, kBolt = 27, kSpiderBombs = 28, kSmoke = 17, kSpark = 4;
constexpr int32_t kPuff = 21;
constexpr uint8_t kExhaust[5][3] = {{253, 173, 41}, {255, 210, 5}, {254, 141, 30}, {251, 227, 21}, {255, 106, 17}};

// An actor without stats counts as having 0 hit points, which NmeType39Think treats as dying.
int8_t HitPoints(const Actor* a) { return a->stats ? a->stats->health : 0; }
void SetHitPoints(Actor* a, int8_t n) {
    if (a->stats) a->stats->health = n;
}
Vec3 SphereCentre(const Actor* a, int i) { return a->col ? a->col->spheres[i].centre : a->position; }
// Gives -1 without an animation component, so a result of 5 or 6 also proves that a->anim can be
// used.
int32_t Anim(const Actor* a) { return a->anim ? a->anim->current : -1; }

void Sfx(const Vec3* at, int16_t sample, int16_t volume, int16_t pitch) { PlaySfxAt(sample, at, volume, pitch); }

void FastPalette() {
    if (gCyclingTextureCount > 0 && gCyclingTextures[0].record) gCyclingTextures[0].record->cycleSpeed = 8;
}

// A column of smoke rising from a part.
void Smoke(const Actor* a, int sphere) {
    Projectile* p = NewProjectile(kSmoke);
    if (!p) return;
    const Vec3 c = SphereCentre(a, sphere);
    p->body.position = {c.x, c.y + 90.0f, c.z};
    // The puff drifts with the body and rises 12 faster than it.
    p->body.velocity = {2.0f * (float)Random(4) - 4.0f + a->velocity.x, a->velocity.y + 12.0f,
                        (float)Random(4) - 4.0f + a->velocity.z};
    MoveProjectile(p, nullptr, 0);
    // Sizes run from 468 to 633 (3 * 55 + 468). Start and end are equal, so a puff keeps its size.
    const uint16_t size = (uint16_t)(3 * Random(56) + 468);
    Sprite& s = p->trail[0];
    s.width = s.height = size;
    s.anim.sizeStart = s.anim.sizeEnd = size;
    LinkProjectile(p);
}

void Sparks(const Vec3& at, int n, float spread, const Vec3& bias) {
    for (int i = 0; i < n; i++) {
        Projectile* p = NewProjectile(kSpark);
        // With no projectile to be had the burst stops short; the sparks already linked stay.
        if (!p) return;
        p->body.position = at;
        // Centres the random range: a spread of 21 gives -10 to 10 and one of 31 gives -15 to 15.
        // Another spread would need its own offset here.
        const float r = spread == 21.0f ? 10.0f : 15.0f;
        p->body.velocity = {(float)Random((uint32_t)spread) - r + bias.x, (float)Random((uint32_t)spread) - r + bias.y,
                            (float)Random((uint32_t)spread) - r + bias.z};
        MoveProjectile(p, nullptr, 0);
        for (Sprite& s : p->trail) {
            s.anim.sizeStart = (uint16_t)(Random(256) + 312);
            s.anim.sizeEnd = (uint16_t)(Random(56) + 356);
        }
        // Cleared before the spark is linked, so that the burst is only for show.
        p->body.flags &= ~kHurtsHand;
        LinkProjectile(p);
    }
}

void Dying(NmeRecord* e) {
    Actor* a = &e->actor;
    Smoke(a, 3);
    if (gFrameCount % 8 == 0 && Random(10) < 6) {
        Sfx(&a->position, 106, 150, (int16_t)(80 + Random(60)));
        const float r = a->radius;
        const uint32_t half = (uint32_t)(r / 2.0f);
        float off[3];
        for (float& o : off) {
            // Keeps the burst away from the centre on each axis: a radius of 300 gives offsets of
            // 100 to 249, with a random sign.
            o = (float)Random(half) + r / 3.0f;
            if (Random(2) != 0) o = -o;
        }
        const Vec3 at = {a->position.x + off[0], a->position.y + off[1], a->position.z + off[2]};
        Sparks(at, 6, 21.0f, {0.0f, 0.0f, 0.0f});
    }
    a->angles.z += 0.01f;
    a->velocity.y -= gGravity / 10.0f;
    a->velocity.x *= 0.6f;
    a->velocity.z *= 0.6f;
    e->wait = 5;
    // The loop cuts in and out as the robot falls, switching with a chance of 4 in 40 per tick.
    if (e->loopA.buffer) {
        if (Random(40) < 4) StopLoopSfx(&e->loopA);
    } else if (Random(40) < 4) {
        StartLoopSfx(&e->loopA, 339, 160, &a->position, 80);
    }
    // The wreck counts as down when its centre is within three quarters of its radius of height 0.
    // The kill comes last, after everything that uses the enemy.
    if (a->position.y <= 0.75f * a->radius) NmeKill(e);
}

// An arm struck on its shoulder or its gun: three strikes and it flies off in pieces.
void Arms(NmeRecord* e) {
    Actor* a = &e->actor;
    FlyingRobotState& s = gFlyingRobot;
    for (int j = 0; j < 2; j++) {
        Platform* S = FindPlatform(kRobotShoulderTags[j]);
        Platform* G = FindPlatform(kRobotGunTags[j]);
        if (!S || !G || !S->path || !G->path) continue;
        // Holding the paths during the cool-down throws away strikes made in that time, so they do
        // not count once it ends.
        if (s.coolDown[j] != 0) {
            S->path->wait = G->path->wait = kPathHeld;
            continue;
        }
        // A path wait of 1 or more on either part is the sign of a strike. Shoulder and gun share
        // one health, so hitting both in a tick costs one point.
        if (S->path->wait < 1 && G->path->wait < 1) continue;
        S->path->wait = G->path->wait = kPathHeld;
        s.coolDown[j] = kRobotPartCoolDown;
        const float turn = j == 0 ? 1.0f : -1.0f;
        a->spin.angle += 0.3f * turn;
        a->angles.y = WrapAngle(a->angles.y + 0.35f * turn);
        // Health goes 3, 2, 1, 0 and only reaching 0 breaks the arm off. A strike after that takes
        // it below 0 and ends here with the sound, so the loss is handled once.
        if (--s.health[j] != 0) {
            Sfx(&S->actor.position, 121, 220, 60);
            continue;
        }
        // Attack skips animations 5 and 6 while their loop is 0, having already chosen. Setting it
        // back lets it choose again with this arm gone.
        if ((Anim(a) == 5 || Anim(a) == 6) && a->anim->loop == 0) a->anim->loop = 1;
        const Vec3 bias = {(S->actor.position.x - a->position.x) / 8.0f, 0.0f, 0.0f};
        Sparks(S->actor.position, 10, 31.0f, bias);
        Sfx(&S->actor.position, 106, 100, 128);
        // Spheres 1 and 4 carry the first arm's parts, 2 and 5 the second's. They let go before
        // the pieces get a speed of their own.
        if (a->col) {
            a->col->spheres[j + 1].carryPlatformTag = a->col->spheres[j + 1].turnPlatformTag = 0;
            a->col->spheres[j + 4].carryPlatformTag = a->col->spheres[j + 4].turnPlatformTag = 0;
        }
        const struct {
            Platform* p;
            float k, up;
        } pieces[2] = {{S, 0.2f, 10.0f}, {G, 0.18f, 6.0f}};
        for (const auto& piece : pieces) {
            Actor& pa = piece.p->actor;
            // Pieces fly straight out from the body: a shoulder 100 to one side leaves at 20 that
            // way, with 10 added upward.
            pa.velocity = {(pa.position.x - a->position.x) * piece.k, (pa.position.y - a->position.y) * piece.k + piece.up,
                           (pa.position.z - a->position.z) * piece.k};
            RandomizeSpinAxis(&pa);
            pa.spin.angle = 0.4f;
            if (piece.p->spin) piece.p->spin->damping = 1.0f;
        }
        // Besides the arm's own health, the boss loses one hit point; when 1 is left, the body can
        // be struck.
        SetHitPoints(a, (int8_t)(HitPoints(a) - 1));
        e->statsCounter = 20;
        Sfx(&S->actor.position, 99, 180, 200);
    }
}

void Exhaust(const Actor* a) {
    FlyingRobotState& s = gFlyingRobot;
    const Vec3 v = {a->velocity.x, a->velocity.y - 20.0f, a->velocity.z};
    for (float x : {80.0f, -80.0f}) {
        const Vec3 off = {x, -100.0f, 0.0f};
        Vec3 turned;
        VecRotateY(&turned, &off, s.exhaustAngle);
        // The angle advances once per call, after the first puff, so the pair of outlets turns as
        // the robot flies.
        if (x > 0.0f) s.exhaustAngle += 0.4f;
        const Vec3 at = VecAdd(a->position, turned);
        if (Effect* fx = EffectSpawn(kPuff, &at, &v, nullptr, nullptr)) {
            const uint8_t* c = kExhaust[Random(5)];
            fx->sprite.r = c[0], fx->sprite.g = c[1], fx->sprite.b = c[2];
            // Five times the usual size; the result must stay within 16 bits, which holds up to
            // 13107.
            fx->sprite.width = (uint16_t)(fx->sprite.width * 5);
            fx->sprite.height = (uint16_t)(fx->sprite.height * 5);
            fx->sprite.anim.sizeStart = (uint16_t)(fx->sprite.anim.sizeStart * 5);
            fx->sprite.anim.sizeEnd = (uint16_t)(fx->sprite.anim.sizeEnd * 5);
        }
    }
}

// e->state counts the lift down. Attack starts it one above kRobotLiftTicks; above 140 the robot
// climbs toward 2000, from 140 on it descends toward 350.
void Lift(NmeRecord* e) {
    Actor* a = &e->actor;
    e->wait = 3;
    if (e->state <= kRobotLiftTicks && e->state > 140) {
        // Refills the count of attacks with animation 12 that ChooseAttack allows before the next
        // lift.
        e->angleA = 5.0f;
        if (e->loopA.baseVolume > 20) e->loopA.baseVolume = e->loopA.baseVolume - 2 < 20 ? 20 : e->loopA.baseVolume - 2;
        a->flags |= kActNoLimit;
        const Vec3 high = {a->position.x, 2000.0f, a->position.z};
        NmeMoveTowards(e, &high, 100.0f, 2);
    } else if (e->state <= 140) {
        e->loopA.baseVolume = e->loopA.baseVolume + 2 > 160 ? 160 : e->loopA.baseVolume + 2;
        if (a->beh) a->beh->accel = 10.0f;
        a->flags &= ~kActNoLimit;
        const Vec3 low = {a->position.x, 350.0f, a->position.z};
        // Arriving early sets 1, so the decrement below ends the lift in this tick and restores
        // the acceleration.
        if (NmeMoveTowards(e, &low, 100.0f, 2)) e->state = 1;
        gFlyingRobot.tick = 0;
    }
    if (--e->state == 0 && a->beh) a->beh->accel = 5.0f;
}

// A shot fires only six ticks after the last one; asking takes the slot either way.
bool Spaced() {
    // After a shot on frame 100, frames up to 105 are refused and 106 is the first accepted.
    if ((int32_t)gFrameCount <= gFlyingRobot.lastShot + 5) return false;
    gFlyingRobot.lastShot = (int32_t)gFrameCount;
    return true;
}

void Fire(NmeRecord* e, uint8_t mode, uint8_t shot, int16_t type) {
    e->fireMode = mode;
    e->shotIndex = shot;
    FireProjectiles(&e->actor, type, 0);
}

// The fourth argument is 1 while an animation is running and 0 when it stands still, as after
// animation 12, which Attack leaves at speed 0.
void Play(Actor* a, int32_t n) { PlayAnim(a, (uint32_t)n, 0, a->anim && a->anim->speed > 0.0f ? 1 : 0, 0.0f); }
void Hover(Actor* a) { PlayAnim(a, (uint32_t)(5 + Random(2)), 1, 1, 0.0f); }

void ChooseAttack(NmeRecord* e) {
    Actor* a = &e->actor;
    const bool left = gFlyingRobot.health[0] > 0, right = gFlyingRobot.health[1] > 0;
    const int8_t hp = HitPoints(a);
    if (hp == 1 || Random(10) < 5) {
        e->shotIndex = 0;
        // On the last hit point the choices are 12 until angleA has run down, then 11, which
        // starts the lift. A count of 5 gives five of the former and then a lift.
        if (hp == 1 && e->angleA == 0.0f) {
            Play(a, 11);
            Hover(a);
            return;
        }
        if (e->angleA != 0.0f) e->angleA -= 1.0f;
        Play(a, 12);
        // On the last hit point no hover follows, so one attack leads almost straight into the
        // next.
        if (hp > 1 && Random(10) < 6) Hover(a);
        return;
    }
    if (Random(10) < 5 && left && right) {
        Play(a, 10);
    } else {
        if (left) Play(a, 0);
        // If the left arm has just been given its animation, this one has to follow it, whatever
        // the speed was before.
        if (right) PlayAnim(a, 1, 0, (a->anim && a->anim->speed > 0.0f) || left ? 1 : 0, 0.0f);
    }
    Hover(a);
}

void Attack(NmeRecord* e) {
    Actor* a = &e->actor;
    const bool left = gFlyingRobot.health[0] > 0, right = gFlyingRobot.health[1] > 0;
    switch (Anim(a)) {
        case 0:
            if (AnimAtFrame(93.0f, a) && Spaced() && left) Fire(e, 1, 0, kMissile), Sfx(&a->position, 106, 140, 80);
            break;
        case 1:
            if (AnimAtFrame(121.0f, a) && Spaced() && right) Fire(e, 1, 1, kMissile), Sfx(&a->position, 106, 140, 80);
            break;
        case 10:
            if (AnimAtFrame(65.0f, a) && Spaced()) {
                // With both arms the guns fire together; with one left, only that arm's shot is
                // fired.
                if (left && right) Fire(e, 2, 0, kMissile);
                else Fire(e, 1, left ? 0 : 1, kMissile);
                Sfx(&a->position, 106, 250, 80);
            }
            break;
        case 11:
            if (AnimAtFrame(178.0f, a) || AnimAtFrame(210.0f, a)) Sfx(&a->position, 120, 140, 50);
            // One above the limit, so the next Lift call only counts down and the climb starts on
            // the tick after.
            if (AnimAtFrame(210.0f, a)) e->state = kRobotLiftTicks + 1;
            if (AnimAtFrame(198.0f, a) && Spaced()) {
                e->fireMode = 2;
                FireProjectiles(a, kSpiderBombs, 0);
                Sfx(&a->position, 93, 140, 50);
            }
            break;
        case 12:
            if (AnimAtFrame(156.0f, a) && Spaced()) {
                e->fireMode = 1;
                FireProjectiles(a, kBolt, 0);
                Sfx(&a->position, 84, 140, 50);
            }
            // With nothing queued, the finished animation is parked as a still, looping 5. The
            // case below reads speed 0 as a call to choose at once.
            if (a->anim->queueCount == 0 && (AnimEnded(a->anim) == 13 || a->anim->frame >= 175.5f)) {
                a->anim->current = 5;
                a->anim->speed = 0.0f;
                a->anim->loop = 1;
            }
            break;
        case 5: case 6:
            // Loop 0 means that a choice has been made and its animation is still to come.
            if (a->anim->loop == 0) break;
            // On the last hit point a choice comes on each even frame, otherwise on every
            // twentieth frame with a chance of 4 in 5.
            if ((HitPoints(a) == 1 && gFrameCount % 2 == 0) || a->anim->speed == 0.0f ||
                (gFrameCount % 20 == 0 && Random(50) < 40)) {
                a->anim->loop = 0;
                ChooseAttack(e);
            }
            break;
        default: break;
    }
}

}  // namespace

void FlyingRobotLevel() {
    if (gFrameCount != 0) return;
    gFlyingRobot = FlyingRobotState{};
    bool robot = false;
    for (int32_t i = 0; i < gNmeCount; i++) robot = robot || gNmeArray[i].actor.type == 39;
    if (!robot) DebugPrintf("flying robot: the level has no robot\n");
    // Reports missing platforms once at the start; Arms skips such an arm without a word on each
    // tick.
    for (int j = 0; j < 2; j++)
        for (int16_t tag : {kRobotShoulderTags[j], kRobotGunTags[j]}) {
            Platform* p = FindPlatform(tag);
            if (!p) DebugPrintf("flying robot: no platform %d, that arm cannot be struck\n", tag);
            else if (!p->path) DebugPrintf("flying robot: platform %d has no path, that arm cannot be struck\n", tag);
        }
}

void NmeType39Think(NmeRecord* e) {
    if (!e) return;
    Actor* a = &e->actor;
    FlyingRobotState& s = gFlyingRobot;
    s.tick++;
    // Set again each tick, so the hand keeps the wider radius of 180 throughout this fight.
    if (gHand.beh) gHand.beh->radius = 180.0f;
    if (gHand.col) gHand.col->spheres[0].radius = gHand.col->spheres[0].targetRadius = 180.0f;
    if (e->statsCounter != 0) e->statsCounter--;
    if (gFrameCount == 1) {
        // Two arms and the body, three strikes each; the reset on frame 0 left them at 0.
        s.health[0] = s.health[1] = s.health[2] = 3;
        FastPalette();
    }
    if (HitPoints(a) == 1) {
        FastPalette();
        if ((a->flags & kActBallTouch) && s.coolDown[2] == 0) {
            Sfx(&a->position, 121, 220, 60);
            s.coolDown[2] = kRobotPartCoolDown;
            // Unless the lift is still in its first half, a strike on the body uses up the
            // remaining count, so the next choice is the lift.
            if (e->state < kRobotLiftTicks / 2) e->angleA = 0.0f;
            if (--s.health[2] <= 0) {
                // The third strike on the body ends the fight; Dying begins on the next tick. Any
                // fall is stopped first, while upward speed is kept.
                SetHitPoints(a, 0);
                e->statsCounter = 20;
                a->velocity.x *= 0.6f;
                a->velocity.z *= 0.6f;
                if (a->velocity.y < 0.0f) a->velocity.y = 0.0f;
                return;
            }
        }
    }
    if (HitPoints(a) <= 0) {
        Dying(e);
        return;
    }
    // Cool-downs drop here, before Arms reads them. A part at 1 smokes each tick, one at 2 in
    // about 7 ticks of 20, and a lost one not at all; part k smokes from sphere k + 1.
    for (int k = 0; k < 3; k++) {
        if (s.coolDown[k] != 0) s.coolDown[k]--;
        if (s.health[k] == 1 || (s.health[k] == 2 && Random(20) < 7)) Smoke(a, k + 1);
    }
    if (e->bobPeriod != 0) a->velocity.y += SinWave((float)e->bobPeriod, 0.0f, s.tick);
    if (e->index == 1) {
        // A period of 0 means the fight has not opened yet. Setting it to 8 below makes this block
        // run once and also turns on the bob and the exhaust.
        if (e->bobPeriod == 0) {
            if (gAddForegroundHook) gAddForegroundHook("panel.ndo", 0.0f, 0.0f, -300.0f, 0.0f, kPiF, 0.0f, 1.0f, 1.0f, 1.0f, 255);
            e->angleA = 5.0f;
            e->bobPeriod = 8;
            s.tick = s.ramp = s.lastShot = 0;
        }
        s.ramp++;
        if (gNmeCount > 0) {
            Actor* first = &gNmeArray[0].actor;
            // Entry 5 is read only if there are more than five animations; otherwise the top speed
            // is 0.
            const float top = first->anim && first->anim->ranges && first->anim->animCount > 5 ? first->anim->ranges[5].speed : 0.0f;
            // Runs up over time: a ramp of 20 gives 0.5, until the top speed caps it.
            SetAnimSpeed(first, fminf((float)s.ramp / 40.0f, top));
        }
    }
    // Comes before Attack, so an arm lost in this tick no longer fires in it.
    Arms(e);
    if (e->bobPeriod != 0 && (gFrameCount & 1)) Exhaust(a);
    if (e->state != 0) Lift(e);
    // No attacks for most of the lift; they resume during its last 59 ticks, even if the robot is
    // still coming down.
    if (e->state >= 60) return;
    if (e->wait != 0) a->targetAngles.y = HeadingTo(a->position, gHand.position);
    // During a cameo the robot still turns to the hand but neither chooses nor fires.
    if (gCameoRunning) return;
    if (a->anim) Attack(e);
}
