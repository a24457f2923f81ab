// The rival's scenes, keyed to its animation and the level: the lightning from its hands, the
// frog-spell shot, the spring entrance out of its box, the fire spray that flattens platform 1,
// the flights under blades or jets, the cockpit's shaking of the boss and its loop, and the
// vanishing act.
#include "enemies/rival.h"

#include <cmath>
#include <utility>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/vecops.h"
#include "enemies/carnivalboss.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "player/collision.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "render/screenpass.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/platforms.h"

// Runs one enemy type's turn each tick, choosing what it does from the level number and the index
// of the animation now playing. NmeType42Think is the way in: on frame 0 it has LoadTick reset the
// shared state, then it does the level's own work and the act that belongs to the animation. The
// helpers pass data through gRival and the record's two looping sounds, loopA and loopB, so
// whether a loop has a buffer also tells them whether an act is under way. Because the reset
// clears gRival, it has to come before anything else that tick.
RivalState gRival;
void (*gRivalBladesHook)(Actor* blades, bool on) = nullptr;
// Fills in whether a camera step is active or done. A false return means there is no answer, and
// callers then ignore both outputs.
bool (*gFirstCameoStepHook)(int32_t step, bool* active, bool* done) = nullptr;

namespace {

constexpr float kPiF = (float)kPi;
constexpr uint32_t kActShadowFlag = 0x100;
constexpr int32_t kStarKind = 19, kPopKind = 15, kParticleKind = 16, kGlowKind = 6;
const Vec3 kOrigin = {0.0f, 0.0f, 0.0f};

// Gives -1 for an actor without an animation, so it matches none of the acts tested in
// NmeType42Think.
int32_t Anim(const Actor* a) { return a->anim ? a->anim->current : -1; }
uint32_t Ended(const Actor* a) { return a->anim ? AnimEnded(a->anim) : 0u; }
float Frame(const Actor* a) { return a->anim ? a->anim->frame : 0.0f; }
// An index out of range gives null, so callers can ask for enemies a level may not have.
Actor* Enemy(int32_t i) { return i >= 0 && i < gNmeCount ? &gNmeArray[i].actor : nullptr; }
// A missing actor or missing stats also reads as 0, so Cockpit's zero tests hold for a boss that
// isn't there as well as a beaten one.
int8_t HitPoints(const Actor* a) { return a && a->stats ? a->stats->health : 0; }

// Without a hook, or when the hook doesn't know the step, the answer is false, so the acts tied to
// that step just don't happen.
bool CameoStep(int32_t step, bool wantDone) {
    bool active = false, done = false;
    if (!gFirstCameoStepHook || !gFirstCameoStepHook(step, &active, &done)) return false;
    return wantDone ? done : active;
}

void Ring(const Vec3* at) { EffectRingOfKind(at, 5, kStarKind); }

void LoadTick(NmeRecord* e) {
    Actor* a = &e->actor;
    gRival = RivalState{};
    gRival.scene = 1;
    switch (gLevel) {
        case 18:
            // Takes the first animated scenery actor in the list; the loop condition stops the
            // walk as soon as the box is set. If none is found the box stays null and
            // SpringEntrance returns at once.
            for (ActorLink* l = gActorList.head.next; l && l != &gActorList.head && !gRival.box; l = l->next)
                if (ActorOfActiveLink(l)->type == kActorAnimScenery) gRival.box = ActorOfActiveLink(l);
            if (!gRival.box) DebugPrintf("rival: the level has no box to pop out of, the entrance is skipped\n");
            break;
        case 38: {
            e->bobPeriod = 5;
            e->bobAmplitude = 0.2f;
            Actor* blades = &gPlayerBlock.bladesActor;
            if (gRivalBladesHook) gRivalBladesHook(blades, true);
            blades->position = kOrigin;
            blades->holder = a;
            blades->scale = {0.15f, 0.05f, 0.15f};
            StartLoopSfx(&e->loopB, 312, 60, &blades->position, 205);
            gPlayerBlock.rotorLift = gGravity;
            break;
        }
        case 40: {
            // Only the hook's return value matters here: it shows whether step 9, which starts the
            // shaking in Cockpit, exists. The two flags are thrown away.
            bool active = false, done = false;
            if (!gFirstCameoStepHook || !gFirstCameoStepHook(9, &active, &done))
                DebugPrintf("rival: the level's first camera sequence is short of ten steps, its acts are skipped\n");
            a->angles.x = a->targetAngles.x = kPiF / 2.0f;
            // Its jets carry it here: the loop closes on itself and the held flight hangs where
            // the camera sequence leaves it, so its type's fall is switched off for the level.
            a->flags &= ~kActGravity;
            e->flying = 1;
            StartLoopSfx(&e->loopA, 342, 40, &a->position, 80);
            break;
        }
        case 39: StartLoopSfx(&e->loopB, 342, 40, &a->position, 80); break;
        default: break;
    }
}

// The cockpit level's loop: it circles in the upright plane, twirling about itself.
void LoopFlight(NmeRecord* e) {
    Actor* a = &e->actor;
    // The stored pitch carries an extra quarter turn, taken off here for the flight and put back
    // below. The net change is -0.05 radians a tick, so a full loop takes about 126 ticks.
    a->angles.x = WrapAngle(a->angles.x - 0.05f - kPiF / 2.0f);
    a->velocity = {0.0f, 0.0f, 0.0f};
    const float oldYaw = a->angles.y;
    // Yaw is set to zero while the thrust is worked out, so the twirl doesn't swing the loop out
    // of its plane. The old yaw comes back below with 0.1 added, one twirl in about 63 ticks.
    a->angles.y = a->targetAngles.y = 0.0f;
    // The facing for this step turns about z, then x, then y.
    Quat q = {0.0f, 0.0f, 0.0f, 1.0f};
    const float turn[3] = {a->angles.z, a->angles.x, a->angles.y};
    const Vec3 axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; i++) {
        if (turn[i] == 0.0f) continue;
        const AxisAngle r = {axes[i].x, axes[i].y, axes[i].z, turn[i]};
        Quat rq;
        AxisAngleToQuat(&rq, &r);
        QuatMultiply(&q, &q, &rq);
    }
    const Quat kept = a->rotation;
    a->rotation = q;
    a->flags |= kActQuatSpin;
    ThrustActor(a, 15.0f, 15.0f);
    a->rotation = kept;
    a->flags |= kActQuatSpin;
    a->angles.x = WrapAngle(a->angles.x + kPiF / 2.0f);
    a->angles.y = a->targetAngles.y = WrapAngle(oldYaw + 0.1f);
    a->rotation = q;
}

void Cockpit(NmeRecord* e) {
    Actor* a = &e->actor;
    Actor* boss = Enemy(0);
    RivalState& r = gRival;
    // Two slots hold the last two positions. After the flip, historyIndex points at the older one,
    // which the next tick overwrites, and historyIndex ^ 1 at the newest.
    const int32_t i = r.historyIndex;
    r.history[i][0] = a->position.x, r.history[i][1] = a->position.y, r.history[i][2] = a->position.z;
    r.historyIndex ^= 1;
    if (CameoStep(0, true)) r.scene = 0;
    // Tested after step 0, so if both hold in one tick step 4 wins and the looping flight ends.
    if (CameoStep(4, false)) r.scene = 1;
    if (r.scene == 1) {
        if (HitPoints(boss) == 0) a->flags |= kActQuatSpin;
        else a->flags &= ~kActQuatSpin;
    } else {
        LoopFlight(e);
    }
    if (!gCameoRunning || !boss) return;
    // Arms the countdown only when it stands at zero, so a shake under way isn't restarted.
    if (CameoStep(9, false) && a->position.y > 270.0f && r.shake == 0) {
        StopLoopSfx(&e->loopA);
        r.shake = kRivalShakeTicks;
    }
    if (r.shake > 0) {
        const int32_t t = --r.shake;
        // The first stretch alternates two sounds, one every second tick. Their last argument
        // climbs as t falls: 5 at t = 100, 250 at t = 51.
        if (t > 50) {
            if (gFrameCount % 4 == 0) PlaySfxAt(148, &boss->position, 200, (int16_t)(505 - 5 * t));
            if (gFrameCount % 4 == 2) PlaySfxAt(149, &boss->position, 200, (int16_t)(505 - 5 * t));
        } else {
            // The boss jolts in three bursts, t = 50 to 41, 30 to 21 and 10 to 0, and holds still
            // between them. Each jolt is added to the current position, so they build up instead
            // of returning to a fixed point.
            if (t <= 10 || t > 40 || (t >= 21 && t <= 30)) {
                boss->position.x += (float)Random(21) - 10.0f;
                boss->position.y += (float)Random(21) - 10.0f;
                boss->position.z += (float)Random(21) - 10.0f;
            }
            if (t == 50 || t == 30) PlaySfxAt(338, &boss->position, 200, 80);
            if (t == 10) {
                PlaySfxAt(339, &boss->position, 160, 80);
                // NmeType42Think counts this down and then starts the loop on enemy 0. Its
                // countdown runs before Cockpit, so the first step comes on the next tick.
                r.loopDelay = kRivalLoopDelay;
            }
        }
    }
    if (HitPoints(boss) == 0) {
        if (!e->loopA.buffer && a->position.y > 4000.0f) StartLoopSfx(&e->loopA, 327, 100, &a->position, 100);
        if (a->position.y > -5000.0f) {
            // The difference between the newest and the older position is the distance moved in
            // one tick, which the debris takes as its velocity.
            const float* now = r.history[r.historyIndex ^ 1];
            const float* before = r.history[r.historyIndex];
            const Vec3 v = {now[0] - before[0], now[1] - before[1], now[2] - before[2]};
            SpawnDebris(&a->position, &v, 6, 3.0f, 2.0f);
        } else {
            // The axis is drawn twice: the first gives a random starting attitude, the second an
            // unrelated axis for the spin that follows.
            RandomizeSpinAxis(a);
            AxisAngleToQuat(&a->rotation, &a->spin);
            RandomizeSpinAxis(a);
            a->spin.angle = 1.2f;
            a->position = {boss->position.x, boss->position.y + 100.0f, boss->position.z};
            gHand.alpha = 100;
        }
    } else if (a->position.y > -5000.0f) {
        EmitSideJets(e, &kOrigin);
    }
}

// The vanishing act's end: a red flash and its removal, and what each level undoes with it.
void Vanished(NmeRecord* e) {
    SetFade(255, 0, 0, 300);
    NmeKill(e);
    if (gLevel == 18) {
        Actor* spring = &gCarnivalSpring;
        ActorInit(spring, "bomb.ndo", 0.0f, 300.0f, 0.0f, 0);
        // Clearing the pointer after the delete matters, because SpringEntrance tests it before
        // touching the box.
        if (gRival.box) {
            Ring(&gRival.box->position);
            EffectSpawn(kPopKind, &gRival.box->position, &kOrigin, nullptr, nullptr);
            DeleteActor(gRival.box);
            gRival.box = nullptr;
        }
        spring->flags = (spring->flags | 0x4) & ~kActGravity;
        spring->scale = {0.05f, 0.05f, 0.05f};
        if (spring->model) AddActor(spring);
        if (ActBeh* b = spring->beh) {
            b->radius = 20.0f;
            b->airDamp = 0.9f;
            b->speedCap = b->runSpeed = 28.0f;
            b->mass = 0.5f;
        }
        if (spring->col) spring->col->spheres[0].radius = 20.0f;
        spring->groundDrag = 0.9f;
        spring->position.y = -5000.0f;
    } else if (gLevel == 38) {
        // Takes back what LoadTick set up for this level: the loop sound, the hook's switch and
        // the blades actor.
        StopLoopSfx(&e->loopB);
        Actor* blades = &gPlayerBlock.bladesActor;
        blades->model = nullptr;
        if (gRivalBladesHook) gRivalBladesHook(blades, false);
        RemoveActor(blades);
    }
}

void SpringEntrance(NmeRecord* e) {
    Actor* a = &e->actor;
    Actor* spring = &gCarnivalSpring;
    RivalState& r = gRival;
    if (!r.box) return;
    if (r.box->anim) r.box->anim->speed = 0.87f;
    spring->position.y = 39.0f;
    spring->flags = 0x4;
    a->flags &= ~kActShadowFlag;
    const uint32_t f = gFrameCount;
    // Until the pop, both the rival and the spring are kept at zero size, and the early return
    // holds back the bounce and its sounds.
    if (f < kRivalPopTick) {
        a->scale = {0.0f, 0.0f, 0.0f};
        spring->scale.z = 0.0f;
        return;
    }
    if (f == kRivalPopTick) {
        PlaySfxAt(27, &kOrigin, 100, 120);
        PlaySfxAt(104, &kOrigin, 100, 120);
        Ring(&a->position);
        EffectSpawn(kPopKind, &a->position, &kOrigin, nullptr, nullptr);
        for (int i = 0; i < 10; i++) {
            Vec3 v;
            v.x = (float)Random(11) - 5.0f;
            v.z = (float)Random(6) + 3.0f;
            v.y = (float)Random(11) - 5.0f;
            std::swap(v.y, v.z);  // drawn x, z, y: the second is the rise
            if (Effect* fx = EffectSpawn(kParticleKind, &a->position, &v, nullptr, nullptr)) {
                fx->life = 5;
                fx->actor.groundDrag = 0.6f;
            }
        }
    }
    // Closes a tenth of the remaining gap to full size each tick: from zero, 10% after one tick,
    // 19% after two, about 65% after ten.
    const float s = 0.9f * a->scale.x + 0.1f * kRivalModelScale;
    a->scale = {s, s, s};
    spring->scale.y = s * 0.05f / kRivalModelScale;
    spring->scale.x = 0.6f * spring->scale.y;
    // The bounce weakens with time but never dies out: the factor is 130 at f = 100 and stays at
    // 15 from f = 215 on.
    const int32_t fade = 230 - (int32_t)f;
    const float b = fabsf(SinWave(6.0f, (float)f, -100) * (float)(fade > 15 ? fade : 15) * 0.001f);
    // The absolute value above keeps the stretch from going under 0.035. At that shortest length,
    // standing upright, the offset is 900 * 0.035 = 31.5, which puts the rival at y = 39 + 31.5 =
    // 70.5.
    spring->scale.z = 0.035f + b;
    spring->angles.z = 0.3f * SinWave(8.0f, (float)f, -100);
    spring->angles.y = 0.0f;
    const Vec3 up = {0.0f, 900.0f * spring->scale.z, 0.0f};
    Vec3 turned;
    // The rival rides the spring's tip: the length is tilted by the spring's own angle, so its
    // scale and angle must be set before this.
    VecRotateAxis(&turned, &up, spring->angles.z, 2);
    a->position.x = turned.x;
    a->position.z = turned.z;
    a->position.y = spring->position.y + turned.y;
    a->angles.z = spring->angles.z;
    if (a->prevPosition.y < a->position.y) {
        // On this level scene is a latch: 1 while rising, 0 while not, so the sound plays once per
        // bounce. LoadTick starts it at 1, so a rise is silent until there has been a tick without
        // one.
        if (r.scene == 0) {
            // Held between 50 and 100: 100 up to f = 120, 70 at f = 150, 50 from f = 170.
            const int32_t loud = 220 - (int32_t)f;
            PlaySfxAt(104, &kOrigin, (int16_t)(loud < 50 ? 50 : loud > 100 ? 100 : loud), (int16_t)(105 + Random(31)));
            r.scene = 1;
        }
    } else {
        r.scene = 0;
    }
}

void FireSpray(NmeRecord* e) {
    Actor* a = &e->actor;
    if (!e->loopB.buffer) StartLoopSfx(&e->loopB, 36, 100, &a->position, 128);
    if (Projectile* p = NewProjectile(6)) {
        p->body.position = {a->position.x, a->position.y - 8.0f, a->position.z};
        p->body.velocity = {(float)Random(9) - 4.0f, (float)Random(5) - 2.0f, -8.0f - (float)Random(3)};
        MoveProjectile(p, nullptr, 0);
        for (Sprite& s : p->trail) {
            s.anim.sizeStart = (uint16_t)(s.anim.sizeStart * 3);
            s.anim.sizeEnd = (uint16_t)(s.anim.sizeEnd * 3);
        }
        LinkProjectile(p);
    }
    // The count is read before it is raised, so the first eleven ticks leave the platform alone.
    // From the twelfth on, seven ticks take 1.1 off its height scale.
    if (gRival.sprayTicks++ > 10)
        if (Platform* p = FindPlatform(1)) p->actor.scale.y -= 0.15714285714285714f;
}

void Lightning(NmeRecord* e) {
    Actor* a = &e->actor;
    const float f = Frame(a);
    // The bolts fly only from frame 89 to 100 inclusive; outside that the loop is stopped, and the
    // buffer test keeps it from being started again every tick inside.
    if (f < 89.0f || f > 100.0f) {
        if (e->loopA.buffer) StopLoopSfx(&e->loopA);
        return;
    }
    if (!e->loopA.buffer) StartLoopSfx(&e->loopA, 62, 100, &a->position, 128);
    Vec3 target = {0.0f, 400.0f, 0.0f};
    if (gLevel == 13) {
        Actor* first = Enemy(0);
        Actor* second = Enemy(1);
        // The aim point depends on which enemies are already above 500: y is 36 once the first is,
        // 84 if only the second is, otherwise 120. A missing enemy counts as not raised.
        if (first && first->position.y > 500.0f) target = {0.0f, 36.0f, 0.0f};
        else if (second && second->prevPosition.y > 500.0f) target = {0.0f, 84.0f, 0.0f};
        else target = {0.0f, 120.0f, 0.0f};
        if (gFrameCount % 3 == 0) Ring(&target);
    }
    // One draw settles both colours, so bolt and flash are always opposites: black bolts with a
    // white tint, white bolts with a black one.
    const bool black = Random(10) < 4;
    const uint8_t c = black ? 0 : 255;
    for (float side : {8.0f, -8.0f}) {
        // The two bolts start 8 to either side, and the offset turns with the yaw so they stay in
        // place on the body whichever way it faces.
        const Vec3 off = {side, 10.0f, 10.0f};
        Vec3 turned;
        VecRotateY(&turned, &off, a->angles.y);
        const Vec3 from = VecAdd(a->position, turned);
        AddBolt(&from, &target, c, c, c, 10, 1, 6, 1.0f, 1.0f);
    }
    if (gFrameCount & 1) {
        const uint8_t flash = black ? 255 : 0;
        SetTint(flash, flash, flash);
        gFadeLevel = 235;
    }
}

void FrogShot(NmeRecord* e) {
    Actor* a = &e->actor;
    if (AnimAtFrame(86.0f, a)) PlaySfxAt(175, &a->position, 100, 128);
    if (!AnimAtFrame(89.0f, a)) return;
    Projectile* p = FireProjectiles(a, 2, 1);
    if (!p) return;
    p->body.flags &= ~kActHitsWorld;
    p->carriedKind = 2;
    p->colourRow = 2;
    Actor* target = &gHand;
    if (gLevel == 18 || gLevel == 38) target = Enemy(0);
    if (gLevel == 23) {
        p->body.flags &= ~kActHitsActors;
        // Enemies 1 and 2 are preferred, in that order, when their third effect counter is over
        // 50; otherwise the shot goes for enemy 0. The count is tested first so no slot past the
        // end is read.
        if (gNmeCount > 1 && gNmeArray[1].effectTicks[2] > 50) target = Enemy(1);
        else if (gNmeCount > 2 && gNmeArray[2].effectTicks[2] > 50) target = Enemy(2);
        else target = Enemy(0);
    }
    p->target = target;
}

}  // namespace

void NmeType42Think(NmeRecord* e) {
    if (!e) return;
    Actor* a = &e->actor;
    RivalState& r = gRival;
    if (gFrameCount == 0) LoadTick(e);
    // The decrement happens only above zero, so the loop starts once, on the tick the delay runs
    // out.
    if (r.loopDelay > 0 && --r.loopDelay == 0 && gNmeCount > 0)
        StartLoopSfx(&gNmeArray[0].loopA, 340, 160, &gNmeArray[0].actor.position, 80);
    if (gLevel == 39) {
        const Vec3 v = {a->velocity.x, a->velocity.y - 7.0f, a->velocity.z};
        EmitSideJets(e, &v);
        // Asked for only when animation 4 isn't already playing, so it isn't begun again each
        // tick.
        if (Anim(a) != 4 && e->index == 5) PlayAnim(a, 4, 0, 0, 1.5f);
    }
    if (gLevel == 40) Cockpit(e);
    if (Anim(a) == 4) {
        if (!e->loopA.buffer) {
            StartLoopSfx(&e->loopA, 28, 100, &a->position, 20);
            r.fadeArmed = 1;
        }
    }
    // Once armed, the loop loses 2 a tick after frame 150 or when the animation changes. The test
    // is for exactly zero, so the starting volume must be even: 100 reaches it in 50 ticks.
    if (r.fadeArmed && e->loopA.baseVolume != 0 && (Frame(a) > 150.0f || Anim(a) != 4)) e->loopA.baseVolume -= 2;
    if (Anim(a) == 6) {
        // The flag lets the sound play once per run of animation 6; any other animation clears it.
        if (!r.vanishSound) PlaySfxAt(176, &a->position, 100, 128);
        r.vanishSound = 1;
        if (AnimAtFrame(218.0f, a)) PlaySfxAt(165, &a->position, 100, 140);
        // Vanished has killed the record, so the tick ends here and none of the acts below run for
        // it.
        if (Ended(a) == 7) {
            Vanished(e);
            return;
        }
        const Vec3 at = {a->position.x + (float)Random(25) - 12.0f, a->position.y + (float)Random(25) - 12.0f,
                         a->position.z + (float)Random(25) - 12.0f};
        EffectSpawn(kGlowKind, &at, &kOrigin, nullptr, nullptr);
    } else {
        r.vanishSound = 0;
    }
    if (gLevel == 18) SpringEntrance(e);
    if (Anim(a) == 2) {
        FireSpray(e);
    } else if (gLevel == 28 && e->loopB.buffer) {
        // Once the spray animation is over, the flattened platform is freed and the fire sound
        // fades by 5 a tick; from 100 it stops on the twentieth.
        if (Platform* p = FindPlatform(1)) FreePlatform(p, false);
        e->loopB.baseVolume -= 5;
        if (e->loopB.baseVolume <= 0) StopLoopSfx(&e->loopB);
    }
    if (Anim(a) == 0) {
        if (gLevel == 13 || gLevel == 33) Lightning(e);
        if (gLevel == 14 || gLevel == 18 || gLevel == 23 || gLevel == 38) FrogShot(e);
    } else if ((gLevel == 13 || gLevel == 33) && e->loopA.buffer && r.fadeArmed == 0) {
        StopLoopSfx(&e->loopA);
    }
}
