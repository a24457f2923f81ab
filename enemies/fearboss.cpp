// The fear boss's arena, run every tick of its level: the camera, slams that raise an elevator and
// lower its partner with an arc between them, the boss's charge, the electrified elevator, the
// shocks near the boss, the ground blow, the death sequence and the staircase after it.
#include "enemies/fearboss.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/namehash.h"
#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/ambient.h"
#include "world/anim.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Runs the boss fight as one fixed series of steps per tick, called from FearBossTick over the
// shared state in gFear. A slam starts an arc that ArcStrike then tests against the boss. Charging
// and GoForElevator settle on the elevator nearest the hand, HandsBolt electrifies it and
// ElectricTimer later releases it. Platform moves asked for through PlatformToPoint go into a
// table that FearElevatorsTravelling works off point by point. The state is cleared on frame 0, so
// the tick has to run from the level's first frame.
Actor gElecPlatProp;

namespace {

constexpr int16_t kElevators = 8;
constexpr uint32_t kElectrified = kPlatDeadly;  // the boss's charge on an elevator
constexpr float kArcHeight = -365.0f;
constexpr int16_t kHandSprites = 2;

// A platform on its way and the path point it has to stop at; a null platform marks a free slot.
struct Travel {
    Platform* platform;
    uint8_t point;
};

struct FearArena {
    Vec3 arcFrom, arcTo;
    // Ticks in which the arc can still strike; Slam sets 5 and ArcStrike counts down.
    int32_t arcTimer;
    IDirectSoundBuffer* chargeSound;
    uint8_t chargeCalled;  // the charge's call played once
    // Ticks spent near the shocking boss. At 8 the hand is hurt or the ball pops, and the count
    // starts over.
    int32_t handShock, ballShock;
    int16_t electricTimer;
    Platform* nearest;
    // 0 until the sequence starts, then 100 down to 1, where it stays. Since the start asks for 0,
    // the sequence cannot begin twice.
    int32_t deathCounter;
    Sprite* hands[kHandSprites];
    int32_t handCount;
    uint8_t spritesLogged;
    Vec3 followPoint;
    Travel travel[16];
};
FearArena gFear;

// An actor without an animation gives -1, which matches none of the animation numbers tested here.
int32_t AnimOf(const Actor* a) { return a->anim ? a->anim->current : -1; }
bool Stunned(const NmeRecord* e) { return e->effectTicks[0] != 0; }
Platform* Elevator(int16_t tag) { return tag >= 1 && tag <= kElevators ? FindPlatform(tag) : nullptr; }
bool IsElevator(const Platform* p) { return p && p->tag >= 1 && p->tag <= kElevators; }
Vec3 SpherePoint(const Actor* a, int i) { return a->col && i < kColSpheres ? a->col->spheres[i].centre : a->position; }

// The sprite list is a ring closed by gSprites.head, so the walk ends on coming back to it. With
// no texture found the loop does not run and the count stays 0.
void FindHandSprites() {
    gFear.handCount = 0;
    TextureRecord* hands = nullptr;
    FindTexture(&hands, NameHash("frankhands.bmp"), 0);
    const Sprite* head = &gSprites.head;
    for (Sprite* s = gSprites.head.next; hands && s && s != head && gFear.handCount < kHandSprites; s = s->next)
        if (s->texture == hands) gFear.hands[gFear.handCount++] = s;
}

// The index must be below gFear.handCount; callers check BothHands or the count first.
Vec3 HandSprite(int i) {
    const Sprite* s = gFear.hands[i];
    return {s->position[0], s->position[1], s->position[2]};
}
bool BothHands() {
    if (gFear.handCount >= kHandSprites) return true;
    // Bolts between the hands need both hands: without them the bolts are left out.
    if (!gFear.spritesLogged) DebugPrintf("fear boss: %d hand sprites, its hand bolts are left out\n", gFear.handCount);
    gFear.spritesLogged = 1;
    return false;
}

void SetUpArena(NmeRecord* boss) {
    // Cleared before FindHandSprites, which writes its finds into the same structure.
    gFear = FearArena{};
    FindHandSprites();
    AddAmbientSound(63, 50, 128);
    gElecPlatProp = Actor{};
    gElecPlatProp.flags = 0x4;
    // The cover waits at y -900 until HandsBolt moves it onto an elevator; ElectricTimer puts it
    // back there.
    ActorInit(&gElecPlatProp, "elecplat.ndo", 0.0f, -900.0f, 0.0f, kCompBeh | kCompAnim | kCompStats);
    if (gElecPlatProp.model) {
        PlayAnim(&gElecPlatProp, 0, 1, 0, 1.4f);
        gElecPlatProp.scale = {0.13f, 0.24f, 0.13f};
        AddActor(&gElecPlatProp);
    }
    NmeStartAttack(boss);
    // Set after NmeStartAttack, so the attack goes on from entry 2 whatever index that call left.
    boss->index = 2;
}

void Camera() {
    if (gCameoRunning) return;
    const Vec3& h = gHand.position;
    // The camera follows a point a fifth of the way from the arena's centre to the hand. Above y
    // -100 the point rises by twice the excess as well: a hand at -50 gives -50 + 100 = 50.
    gFear.followPoint = {h.x / 5.0f, h.y, h.z / 5.0f};
    if (h.y > -100.0f) gFear.followPoint.y += (h.y + 100.0f) * 2.0f;
    // The camera keeps this pointer, so the point has to live in gFear and not on the stack.
    gCameraFollowPoint = &gFear.followPoint;
    gCameraHeight = 400;
    gCameraDistance = 100;
    gCamera.autoTurn = 1;
    gCamera.autoTurnYaw = atan2f(h.x, h.z);
    gCamera.autoTurnSpeed = 0.7f;
}

// Sets a path going one way. A null platform or one without a path is ignored, so Slam can pass a
// partner it has not checked. The wait of 1 also makes FearElevatorsTravelling count the platform
// as under way.
void StartPath(Platform* p, int8_t direction) {
    if (!p || !p->path) return;
    p->path->direction = direction;
    p->path->wait = 1;
}

void Slam(NmeRecord* boss) {
    ActCol* col = gHand.col;
    Platform* p = col ? col->platformNow : nullptr;
    // Only the tick of touchdown counts: the hand stands on a platform now, was not on the ground
    // before, and is in the slam's landing state.
    if (!p || col->onGroundBefore || !gHand.stats || gHand.stats->handState != HS_SLAM_LAND) return;
    // The hand's state machine has counted the landing tick by the time the arena runs.
    if (gPlayerBlock.ticksInState != 1 || !IsElevator(p) || !p->path || p->path->current >= 4) return;
    Platform* partner = Elevator(ElevatorPartner(p->tag));
    StartPath(p, 1);
    StartPath(partner, -1);
    // Without a partner both ends of the arc lie at the slammed elevator, so the arc has no
    // length.
    const Vec3 from = partner ? partner->actor.position : p->actor.position;
    gFear.arcFrom = {from.x, kArcHeight, from.z};
    gFear.arcTo = {p->actor.position.x, kArcHeight, p->actor.position.z};
    AddBolt(&gFear.arcFrom, &gFear.arcTo, 205, 205, 255, 10, 5, 6, 1.0f, 2.0f);
    PlaySfxAt(62, &boss->actor.position, 130, 128);
    // ArcStrike runs later in this same tick, so the five tests cover the slam's tick and the four
    // after it.
    gFear.arcTimer = 5;
}

void ArcStrike(NmeRecord* boss) {
    if (gFear.arcTimer == 0) return;
    // The count drops even when the boss's animation rules out a strike, so an arc cannot wait for
    // the boss to become open to it.
    gFear.arcTimer--;
    const int32_t anim = AnimOf(&boss->actor);
    if (anim == 0 || anim == 3 || anim == 4 || (anim >= 9 && anim <= 12)) return;
    // The reach is twice the radius of the boss's first sphere, or of the actor when it has no
    // collision component.
    const float reach = 2.0f * (boss->actor.col ? boss->actor.col->spheres[0].radius : boss->actor.radius);
    const float sx = (gFear.arcTo.x - gFear.arcFrom.x) / 10.0f, sz = (gFear.arcTo.z - gFear.arcFrom.z) / 10.0f;
    // Tests ten points a tenth of the arc apart, starting at arcFrom. From x -200 to 200 the step
    // is 40 and the last point tested is 160, not the far end itself.
    for (int i = 0; i < 10; i++) {
        const Vec3 at = {gFear.arcFrom.x + sx * (float)i, kArcHeight, gFear.arcFrom.z + sz * (float)i};
        if (VecDistXZ(&at, &boss->actor.position) >= reach) continue;
        // The boss is halted and its turn cancelled before the contact is handled.
        boss->actor.velocity = {0.0f, 0.0f, 0.0f};
        boss->actor.targetAngles.y = boss->actor.angles.y;
        NmeBallContact(boss);
        PlaySfxAt(66, &boss->actor.position, 110, 128);
    }
}

// Compares flat distances, so an elevator's height does not matter. On a tie the lower tag wins,
// and null means that no elevator was found.
Platform* NearestElevatorToHand() {
    Platform* best = nullptr;
    float bestDist = 0.0f;
    for (int16_t t = 1; t <= kElevators; t++) {
        Platform* p = Elevator(t);
        if (!p) continue;
        const float d = VecDistXZ(&p->actor.position, &gHand.position);
        if (!best || d < bestDist) best = p, bestDist = d;
    }
    return best;
}

void Charging(NmeRecord* boss) {
    Actor* a = &boss->actor;
    if (AnimOf(a) != 4 || Stunned(boss)) {
        // Only the handle is dropped; the sound is not stopped here. Clearing it and the call's
        // mark lets the next charge play both again.
        gFear.chargeSound = nullptr;
        gFear.chargeCalled = 0;
        return;
    }
    // A one in 20 chance per tick until it has started, and the kept handle prevents a second
    // start in the same charge.
    if (!gFear.chargeSound && Random(20) == 0) gFear.chargeSound = PlaySfxAt(62, &a->position, 130, 128);
    if (Platform* p = NearestElevatorToHand()) gFear.nearest = p;
    gFadeTarget = 0;
    // The screen level is 102 for the first ten frames of the instruction and 62 after that; each
    // fifth frame overrides it with a flash of 205.
    gFadeLevel = boss->framesInInstruction < 10 ? 102 : 62;
    if (gFrameCount % 5 != 0) return;
    if (!gFear.chargeCalled) PlaySfx(248, (uint8_t)(Random(20) + 150), 128, (uint8_t)(Random(26) + 140));
    gFear.chargeCalled = 1;
    gFadeLevel = 205;
    if (Random(10) & 1) SetTint(245, 245, 255);
    else SetTint(0, 0, 0);
    const Vec3 sky = {0.0f, 400.0f, 0.0f};
    for (int i = 0; i < 2; i++) {
        const Vec3 from = {a->position.x, a->position.y + (float)Random(50), a->position.z};
        AddBolt(&from, &sky, 205, 205, 255, 10, 1, 5, 1.0f, 2.0f);
    }
}

void GoForElevator(NmeRecord* boss) {
    // Turns a follow instruction into a move to the chosen elevator. The current instruction is
    // the enemy's own copy, so the script's stored one keeps its kind and runs as a follow next
    // time.
    if (boss->current.kind == kNmeFollowPlayer) {
        if (boss->attackFrames == 0) {
            if (Platform* p = NearestElevatorToHand()) gFear.nearest = p;
        }
        if (gFear.nearest) {
            boss->current.kind = kNmeTurnMoveTo;
            boss->current.operand.point[0] = gFear.nearest->actor.position;
        }
    }
    // Standing on a platform ends the approach: instruction 6 is set and run in this tick instead
    // of waiting for the next one.
    if (boss->current.kind == kNmeTurnMoveTo && boss->attackFrames == 0 && boss->actor.col && boss->actor.col->platformNow) {
        NMESetInstruction(boss, 6, 0);
        NMERunInstructions(boss);
    }
}

void ElectricTimer(NmeRecord* boss) {
    // Acts only on the tick the count reaches 0. Set to 320 by HandsBolt later in a tick, it runs
    // out 320 ticks after that.
    if (gFear.electricTimer <= 0 || --gFear.electricTimer != 0) return;
    // Clears the flag on all eight, since gFear.nearest may have moved to another elevator in the
    // meantime.
    for (int16_t t = 1; t <= kElevators; t++)
        if (Platform* p = Elevator(t)) p->flags &= ~kElectrified;
    gElecPlatProp.position = {0.0f, -900.0f, 0.0f};
    StopLoopSfx(&boss->loopA);
}

bool AnyElectrified() {
    for (int16_t t = 1; t <= kElevators; t++)
        if (Platform* p = Elevator(t); p && (p->flags & kElectrified)) return true;
    return false;
}

void HandsBolt(NmeRecord* boss) {
    if (AnimOf(&boss->actor) != 0 || Stunned(boss)) return;
    // Missing hand sprites cost only the bolt; the elevator is still electrified below.
    if (BothHands()) {
        const Vec3 l = HandSprite(0), r = HandSprite(1);
        AddBolt(&l, &r, 150, 180, 250, 8, 1, 2, 1.0f, 1.0f);
    }
    Platform* p = gFear.nearest;
    // One elevator at a time: nothing happens while one is electrified, or when the boss is 150 or
    // more from the chosen one.
    if (!(gFrameCount & 1) || AnyElectrified() || !p || VecDistXZ(&p->actor.position, &boss->actor.position) >= 150.0f) return;
    if (!boss->loopA.buffer) StartLoopSfx(&boss->loopA, 60, 100, &p->actor.position, 128);
    gElecPlatProp.position = p->actor.position;
    gElecPlatProp.rotation = p->actor.rotation;
    gFear.electricTimer = 320;
    p->flags |= kElectrified;
}

void Shocks(NmeRecord* boss) {
    Actor* a = &boss->actor;
    const int32_t anim = AnimOf(a);
    const bool shocking = anim == 0 || anim == 4 || anim == 9 || anim == 12;
    if (!shocking) {
        a->flags &= ~0x100000u;
        // Outside the shocking animations the two spheres shrink back to 17. The shock counts are
        // left as they stand, not cleared.
        if (a->col) a->col->spheres[2].targetRadius = a->col->spheres[3].targetRadius = 17.0f;
        return;
    }
    const uint32_t r = Random(60);
    // The one roll gives both the chance and the sample: 0, 1 or 2 out of 60 picks that entry, on
    // three frames of four.
    if (r < 3 && gFrameCount % 4 != 0) {
        static const int16_t kCrackles[3] = {61, 62, 55};
        PlaySfxAt(kCrackles[r], &a->position, 60, 128);
    }
    a->flags |= 0x100000u;
    if (a->col) a->col->spheres[2].targetRadius = a->col->spheres[3].targetRadius = 35.0f;
    // A ball resting on a platform suspends shocks for hand and ball alike, and both counts keep
    // their values.
    if (gBall.col && gBall.col->platformNow) return;
    if (VecDistXZ(&gHand.position, &a->position) < 35.0f) {
        gFear.handShock++;
        if (gFear.handCount > 0) {
            const Vec3 from = HandSprite((int)Random((uint32_t)gFear.handCount));
            AddBolt(&from, &gHand.position, 180, 180, 250, 6, 1, 6, 1.0f, 1.0f);
        }
        if (gFear.handShock == 8) {
            HurtHand(0, 1);
            gFear.handShock = 0;
        }
    } else {
        // Stepping out of range clears the count, so short visits do not add up to a shock.
        gFear.handShock = 0;
    }
    if (VecDistXZ(&gBall.position, &a->position) < 111.0f) {
        if (++gFear.ballShock == 8) {
            PopBall();
            gFear.ballShock = 0;
        }
    } else {
        gFear.ballShock = 0;
    }
}

void GroundBlow(NmeRecord* boss) {
    Actor* a = &boss->actor;
    if (AnimOf(a) != 1 || !AnimAtFrame(229.0f, a)) return;
    CameraShakeAt(&a->position, 15, 2000.0f, 1000.0f, 1, 3);
    PlaySfxAt(54, &a->position, 120, 128);
    // Only what stands on the ground is thrown, so being in the air at frame 229 avoids the blow.
    // Sideways speeds run from -4 to 3, upward it is 10.
    for (Actor* thrown : {&gHand, &gBall})
        if (thrown->col && thrown->col->onGround)
            thrown->velocity = {(float)Random(8) - 4.0f, 10.0f, (float)Random(8) - 4.0f};
}

void DeathSequence(NmeRecord* boss) {
    Actor* a = &boss->actor;
    Platform* lid = FindPlatform(20);
    if (lid && lid->path && lid->path->current == 1 && gFear.deathCounter == 0) {
        boss->wait = 15000;
        PlayAnim(a, 10, 0, 0, 0.0f);
        PlayAnim(a, 11, 1, 1, 0.0f);
        gFear.deathCounter = 100;
        StartLoopSfx(&boss->loopA, 60, 160, &gHand.position, 128);
    }
    if (gFear.deathCounter > 30) {
        for (int16_t t = 1; t <= kElevators; t++) {
            Platform* p = Elevator(t);
            if (!p) continue;
            // Each elevator rolls 0 to 11 per tick: 1 sends a bolt to the boss's sphere 1, 2 and 3
            // to its hand sprites 0 and 1, and the other nine do nothing.
            const uint32_t r = Random(12);
            if (r < 1 || r > 3) continue;
            if (r > 1 && !BothHands()) continue;
            const Vec3 top = {p->actor.position.x, p->actor.position.y + p->halfExtents.y, p->actor.position.z};
            const Vec3 to = r == 1 ? SpherePoint(a, 1) : HandSprite((int)r - 2);
            AddBolt(&top, &to, r == 3 ? 2 : 150, 150, (uint8_t)(Random(35) + 220), 5, 1, 6, 1.4f, 2.0f);
            if (gFrameCount & 1) SetFade(120, 120, 255, 170);
            else SetFade(0, 0, 0, 120);
            if (Random(100) == 0) PlaySfxAt(61, &a->position, 120, 128);
        }
    }
    // Leaves both before the start, at 0, and after the end, at 1.
    if (gFear.deathCounter <= 1) return;
    const int32_t c = --gFear.deathCounter;
    // The count of 20 is the collapse. It follows three black ticks, 27 to 25, and four pale ones,
    // 24 to 21.
    if (c == 20) {
        a->velocity = {0.0f, 0.0f, 0.0f};
        if (a->anim) a->anim->loop = 0;
        PlayAnim(a, 2, 0, 1, 0.0f);
        a->flags &= ~(0x1u | 0x8u | 0x10u);
        if (a->col) {
            a->col->spheres[1].flags |= 4;
            a->col->spheres[2].flags |= 8;
            a->col->spheres[3].flags |= 8;
        }
        PlaySfxAt(67, &gHand.position, 200, 128);
        if (Platform* gate = FindPlatform(30); gate && gate->path) gate->path->wait = 1;
    }
    // Picks one of two tracks of the world's group of four: in world 2 that is 40 or 41.
    if (c == 10) SetMusicTrack(4 * gWorld + 32 + (int32_t)Random(2));
    if (c < 28 && c > 24) SetFade(0, 0, 0, 255);
    if (c < 25 && c > 20) SetFade(180, 180, 255, 255);
    StopLoopSfx(&boss->loopA);
}

void Staircase() {
    Platform* p = FindPlatform(21);
    if (!p || !p->path || p->path->current != 1 || p->path->wait != 2) return;
    // Path points by tag, climbing both ways round from elevator 1 at point 0 to elevator 5 at
    // point 4; 4 and 6 both stand at 3.
    static const uint8_t kSteps[kElevators] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int16_t t = 1; t <= kElevators; t++) SendPlatformToPoint(t, kSteps[t - 1]);
}

void ElevatorSmoke() {
    if (gFrameCount % 4 != 0) return;
    for (int16_t t = 1; t <= kElevators; t++) {
        Platform* p = Elevator(t);
        // Only moving elevators smoke, and each of them about half the time.
        if (!p || p->actor.speed == 0.0f || Random(10) >= 5) continue;
        const Vec3 at = {p->actor.position.x, -390.0f, p->actor.position.z};
        EffectSmokeRingScaled(&at, 2, 0.0f, 4.0f);
    }
}

void Footsteps(NmeRecord* boss) {
    const Actor* a = &boss->actor;
    for (float f : {15.0f, 34.0f, 59.0f, 89.0f})
        if (AnimAtFrame(f, a)) PlaySfxAt(64, &a->position, 100, 128);
    if (AnimAtFrame(106.0f, a)) PlaySfxAt(65, &a->position, 100, 128);
}

}  // namespace

// Expects a tag from 1 to 8 and does not check it; Slam calls it only after IsElevator. Applied
// twice it gives the first tag back.
int16_t ElevatorPartner(int16_t tag) { return tag <= 4 ? (int16_t)(tag + 4) : (int16_t)(tag - 4); }

int32_t FearBossDeathCounter() { return gFear.deathCounter; }

void PlatformToPoint(Platform* p, uint8_t point) {
    if (!p || !p->path || point >= p->path->count || p->path->current == point) return;
    // The path holds at each of its points: the platform is sent on one point at a time until
    // it stands at the one asked for.
    StartPath(p, point > p->path->current ? 1 : -1);
    for (Travel& t : gFear.travel)
        if (t.platform == p || !t.platform) {
            t = {p, point};
            return;
        }
}

void SendPlatformToPoint(int16_t tag, uint8_t point) { PlatformToPoint(FindPlatform(tag), point); }

int32_t FearElevatorsTravelling() {
    int32_t travelling = 0;
    for (Travel& t : gFear.travel) {
        Plat_Path* path = t.platform ? t.platform->path : nullptr;
        if (!path) continue;
        // Still under way, or started but not yet at its new point; it must not be sent on before
        // it holds there.
        if (path->wait >= 0 || path->lastReached != path->current) {
            travelling = 1;
            continue;
        }
        // At a hold, either the goal is reached and the slot freed, or the next step starts. From
        // point 0 to 3 it is restarted at 1 and 2 and released at 3.
        if (path->current == t.point) t = {};
        else StartPath(t.platform, t.point > path->current ? 1 : -1), travelling = 1;
    }
    return travelling;
}

void FearBossScript() {
    if (NmeRecord* boss = ArenaBoss("fear boss")) FearBossTick(boss);
}

void FearBossTick(NmeRecord* boss) {
    if (!boss) return;
    if (gFrameCount == 0) SetUpArena(boss);
    // The order of the steps matters: Slam comes before ArcStrike so that a new arc strikes at
    // once, and Charging picks an elevator before GoForElevator and HandsBolt use it.
    Camera();
    Slam(boss);
    ArcStrike(boss);
    if (boss->attackFrames != 0) boss->savedIndex = 4;
    Charging(boss);
    GoForElevator(boss);
    ElectricTimer(boss);
    // Comes after ElectricTimer, so the tick in which the charge runs out no longer hurts the
    // hand.
    if (gHand.col && gHand.col->platformNow && (gHand.col->platformNow->flags & kElectrified)) HurtHand(1, 1);
    if (boss->current.kind == kNmeStand && boss->framesInInstruction == 1) PlaySfxAt(66, &boss->actor.position, 120, 128);
    HandsBolt(boss);
    Shocks(boss);
    GroundBlow(boss);
    DeathSequence(boss);
    Staircase();
    // Called for its effect; this is what sends the platforms on past each hold.
    FearElevatorsTravelling();
    ElevatorSmoke();
    Footsteps(boss);
}
