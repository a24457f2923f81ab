// Camera sequences: their steps started with the sequence, at a tick of it or when another step
// finishes, run once a tick while the controls stay locked; read from the level file.
#include "level/cameos.h"

#include <cmath>

#include "audio/sound.h"
#include "core/bytes.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/levels.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "level/levelformat.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/worldfx.h"

// Plays scripted sequences that move the camera, the hand and the enemies. ParseCameoRecord builds
// a ring of sequences from level records, TriggerCameo sets one's tick to 1 and arms the steps
// that begin with it, and UpdateCameos runs each sequence whose tick is not zero. RunCameo hands
// its active steps to CameoStep, which acts by kind and marks a step finished; StartTest uses
// those marks and the tick to start further steps. The sequence goes back to tick 0 on the first
// pass with no step unfinished or newly started. Steps share the camera globals, the saved follow
// pointers and gCameoPoint, so steps holding the same one at once overwrite each other.
CameoList gCameoList = {{&gCameoList.head, &gCameoList.head, 0, 0, {}}, 0};
Vec3 gCameoPoint;
int32_t (*gCameoPrevLevelHook)() = nullptr;
void (*gCameoExitHook)() = nullptr;

namespace {

// The sequence that step records join while the level is read; null until the first sequence
// record, and steps are refused until then.
Cameo* gCurrentCameo = nullptr;
// The camera's follow pointers while a follow step of the free point holds it.
const Vec3* gSavedFollow = nullptr;
const Vec3* gSavedFollowVelocity = nullptr;
// Kept at file scope because Follow stores the address of a velocity, so the value has to outlive
// the call.
const Vec3 kStill{0.0f, 0.0f, 0.0f};

constexpr float kTurnSnap = 0.01f;         // the turning code lands on its target within this

// Stores the pointers and not copies, so the camera keeps up with a moving actor by itself. Both
// targets must stay alive until the next Follow.
void Follow(const Vec3* point, const Vec3* velocity) {
    gCameraFollowPoint = point;
    gCamera.followVelocity = velocity;
}

// The enemy a subject names, or null (logged) when the level has no such enemy.
Actor* EnemyOf(int32_t subject, const char* what) {
    // Subjects count enemies from 1 and NmeActor from 0, so subject 3 is NmeActor(2). Subject 0 is
    // the hand in most step kinds and has to be handled before coming here.
    Actor* a = subject >= 1 && subject <= gNmeCount ? NmeActor(subject - 1) : nullptr;
    if (!a) DebugPrintf("CameoStep: %s names enemy %d, the level has %d; the step is skipped\n", what, subject, gNmeCount);
    return a;
}

// Only sets the mark. The end of CameoStep undoes what the step held and puts its age back to 0.
void Finish(CameoInst* s) { s->finished = 1; }

// An enemy number carried in a float word of the step.
int32_t IntOfTarget(float x) {
    // NaN fails x == x, and a float out of range cannot be converted reliably. Both give 0, which
    // EnemyOf rejects, so the step is skipped.
    if (!(x == x) || x > 32767.0f || x < -32768.0f) return 0;
    return (int32_t)x;
}

// True when step number n of the sequence finished in this pass.
bool StepFinished(const Cameo* c, int32_t n) { return n >= 0 && n < c->stepCount && c->steps[n]->finished; }

// A start of 0 or more names the step to wait for, and one of -2 or less names a tick: -30 starts
// the step at tick 30. Steps with -1 are left to TriggerCameo. The count returned keeps the
// sequence alive for the steps just started.
int StartTest(Cameo* c) {
    int started = 0;
    for (int32_t i = 0; i < c->stepCount; i++) {
        CameoInst* t = c->steps[i];
        if (t->startedThisPass) continue;
        bool atTick = t->start <= -2 && t->start == -c->tick;
        bool chained = t->start >= 0 && StepFinished(c, t->start);
        if (!atTick && !chained) continue;
        t->age = 1;
        t->startedThisPass = 1;
        started++;
    }
    return started;
}

// The free point takes over what the camera followed in the step's first tick, and the camera
// follows it standing still.
Vec3* FreePoint(const CameoInst* s) {
    if (s->age == 1) {
        // With nothing followed, the point begins at the hand. This is done only at age 1, since
        // later the followed point is gCameoPoint itself.
        gCameoPoint = gCameraFollowPoint ? *gCameraFollowPoint : gHand.position;
        Follow(&gCameoPoint, &kStill);
    }
    gCameraAimEasing = 0;
    return &gCameoPoint;
}

// The glide's moved point by subject; null ends the step's tick at once (with the step
// skipped when the subject is missing).
Vec3* GlidePoint(CameoInst* s, bool* skipped) {
    // Negative subjects are special: -1 the camera's eye, -2 the free point, -4 and -5 the blades
    // changing holder, -6 a hook call and -7 a burst of effects before the second enemy moves.
    // Nothing here looks at the age except FreePoint, so side effects repeat on every tick of the
    // step.
    switch (s->subject) {
        case 0: return &gHand.position;
        case -1:
            // Held at 2 while the step moves the eye; it goes back to 1 when the glide arrives or
            // the step finishes.
            gCameraFollowOn = 2;
            return &gCameraEye.position;
        case -2: return FreePoint(s);
        case -4:
        case -5: {
            // The subject already says which way the blades go, so the enemy's number travels in
            // the point's x.
            Actor* nme = EnemyOf(IntOfTarget(s->point.x), "a hand-over");
            if (!nme) {
                *skipped = true;
                return nullptr;
            }
            Actor* blades = &gPlayerBlock.bladesActor;
            if (s->subject == -4) {
                nme->flags |= 0x11;
                blades->holder = &gHand;
                EffectRingOfKind(&blades->position, 5, 19);
            } else {
                nme->flags &= ~0x11u;
                blades->holder = nme;
                if (nme->anim) {
                    nme->anim->current = 5;
                    nme->anim->frame = 184.0f;
                    nme->anim->speed = 0.0f;
                }
            }
            return &blades->position;
        }
        case -6:
            if (gCameoExitHook) gCameoExitHook();
            return nullptr;
        case -7: {
            Actor* nme = NmeActor(1);
            if (!nme) {
                *skipped = true;
                DebugPrintf("CameoStep: a burst needs the level's second enemy; the step is skipped\n");
                return nullptr;
            }
            const Vec3& at = s->point;
            EffectSpawn(15, &at, nullptr, nullptr, nullptr);
            EffectRingOfKind(&at, 5, 19);
            for (int i = 0; i < 10; i++) {
                Vec3 v{(float)((int32_t)Random(11) - 5), (float)((int32_t)Random(6) + 3), (float)((int32_t)Random(11) - 5)};
                if (Effect* e = EffectSpawn(16, &at, &v, nullptr, nullptr)) {
                    e->actor.countdown = 5;
                    if (e->actor.beh) e->actor.beh->airDamp = 0.6f;
                    e->actor.groundDrag = 0.6f;
                }
            }
            return &nme->position;
        }
        default: {
            Actor* nme = s->subject > 0 ? EnemyOf(s->subject, "a glide") : nullptr;
            if (!nme) {
                if (s->subject <= 0) DebugPrintf("CameoStep: a glide of subject %d moves nothing; the step is skipped\n", s->subject);
                *skipped = true;
                return nullptr;
            }
            return &nme->position;
        }
    }
}

// Moves the point in a straight line by at most speed a tick. At distance 10 and speed 4 it moves
// 4, then 4, then lands on the target in the third tick. After that it stays there until the
// duration ends the step, or finishes at once when the duration is -1.
void Glide(CameoInst* s, bool* skipped) {
    Vec3* p = GlidePoint(s, skipped);
    if (!p) return;
    const Vec3& target = s->point;
    // A target x from about 0.05 to 0.15 is a marker, not a coordinate: only the height glides,
    // and x and z stay as they are.
    const bool yOnly = std::fabs(target.x - 0.1f) <= 0.05f;
    Vec3 d = yOnly ? Vec3{0.0f, target.y - p->y, 0.0f} : Vec3{target.x - p->x, target.y - p->y, target.z - p->z};
    float dist = VecLength(d);
    // A glide without a positive speed would never arrive: it lands at once.
    if (s->speed > 0.0f && dist > s->speed) {
        // The distance is above a positive speed here, so the division is sound. An offset of (30,
        // 0, 40) is 50 long; at speed 5 k is 0.1 and the point moves by (3, 0, 4).
        float k = s->speed / dist;
        p->x += d.x * k;
        p->y += d.y * k;
        p->z += d.z * k;
    } else {
        if (yOnly) p->y = target.y;
        else *p = target;
        if (s->duration == -1) Finish(s);
        if (s->subject == -1) gCameraFollowOn = 1;
    }
    if (s->subject == -2) {
        // The look-at point goes over the free point, raised by the camera's height offset. Target
        // and present height get the same value, so no gap is left between them. In
        // kLevelSpaceBoss2 the look-at point is the free point itself, without the offset.
        const float y = (gCameraFollowPoint ? gCameraFollowPoint->y : gCameoPoint.y) + gCamera.heightOffset;
        gCameraLookAt.position.x = gCameoPoint.x;
        gCameraLookAt.position.z = gCameoPoint.z;
        gCamera.targetHeight = y;
        gCameraLookAt.position.y = y;
        if (gLevel == kLevelSpaceBoss2) gCameraLookAt.position = gCameoPoint;
    }
    CameraLookAngles();
    if (s->subject > 0) {
        Actor* nme = NmeActor(s->subject - 1);
        // The glide has changed the enemy's position, so the floor under its shadow is looked up
        // again from the new place.
        if (nme && (nme->flags & 0x100) && nme->shad) {
            CollisionTriangle* floor = nullptr;
            Platform* platform = nullptr;
            nme->shad->drop = FindFloor(&nme->position, &floor, &platform, nullptr);
            nme->shad->floor = floor;
        }
    }
}

}  // namespace

// Forgets the sequences without freeing them; FreeCameos calls it after the blocks are gone.
void ResetCameos() {
    gCameoList.head.next = gCameoList.head.prev = &gCameoList.head;
    gCameoList.count = 0;
}

void AddCameo(Cameo* cameo) {
    // A next that is not null means the sequence is already in the ring, so a new record must come
    // in with next null. Adding before the head keeps file order, which is what TriggerCameo's
    // number counts.
    if (cameo->next) return;
    Cameo* head = &gCameoList.head;
    cameo->prev = head->prev;
    cameo->next = head;
    head->prev->next = cameo;
    head->prev = cameo;
    gCameoList.count++;
}

bool AnyCameos() { return gCameoList.count > 0; }

bool CameoListRunningFirst() { return gCameoList.count > 0 && gCameoList.head.next->tick != 0; }

void TriggerCameo(int32_t n) {
    // Coming to this level from either of the two named levels starts no sequence. Without the
    // hook the previous level is unknown and the sequence plays.
    if (gLevel == kLevelHub1 && gCameoPrevLevelHook) {
        int32_t prev = gCameoPrevLevelHook();
        if (prev == kLevelCave || prev == kLevelAssaultCourse) return;
    }
    Cameo* c = gCameoList.head.next;
    // Reaching the head means the number is too high: with three sequences, 2 is the last one and
    // 3 lands on the head.
    for (int32_t i = 0; i < n && c != &gCameoList.head; i++) c = c->next;
    if (n < 0 || c == &gCameoList.head) {
        DebugPrintf("TriggerCameo: sequence %d asked for, the level has %d\n", n, gCameoList.count);
        return;
    }
    if (gControlMode == 0) LeaveCameraLook();
    c->tick = 1;
    // Every age is set anew, so triggering a running sequence restarts it. An age of 0 means the
    // step is idle.
    for (int32_t i = 0; i < c->stepCount; i++) c->steps[i]->age = c->steps[i]->start == -1 ? 1 : 0;
}

void UpdateCameos() {
    bool ran = false;
    Cameo* head = &gCameoList.head;
    for (Cameo* c = head->next; c != head; c = c->next) {
        if (c->tick == 0) continue;
        RunCameo(c);
        ran = true;
    }
    // Stays 1 for the tick in which the last sequence ends, as that sequence still ran.
    gCameoRunning = ran ? 1 : 0;
}

void RunCameo(Cameo* c) {
    int busy = 0;
    // Cleared for all steps before any runs, because a finishing step may start one further along
    // the array and that mark must last to the closing test.
    for (int32_t i = 0; i < c->stepCount; i++) c->steps[i]->startedThisPass = 0;
    for (int32_t i = 0; i < c->stepCount; i++) {
        CameoInst* s = c->steps[i];
        s->finished = 0;
        if (s->age == 0) continue;
        CameoStep(c, s);
        if (!s->finished) busy++;
        else if (gLevel != kLevelSpaceBoss2) busy += StartTest(c);
    }
    // A step already started in this pass is not started again by the closing test.
    busy += StartTest(c);
    // A step waiting for a tick does not count as busy, so other steps must keep the sequence
    // going until then. The lock is renewed on each busy pass.
    if (busy > 0) {
        c->tick++;
        LockPlayerControl(2);
    } else {
        c->tick = 0;
    }
}

// Acts for one tick, then settles the step's end. A positive duration ends it at that age, -1
// leaves the end to the action itself, and -2 or less waits for another step to finish: -3 ends it
// with step 3, so steps 0 and 1 cannot be named this way.
void CameoStep(Cameo* c, CameoInst* s) {
    bool skipped = false;
    switch (s->kind) {
        case 0: {
            Actor* actor = s->subject == 0 ? &gHand : EnemyOf(s->subject, "an animation");
            if (!actor) {
                skipped = true;
                break;
            }
            if (s->subject == 0) gHandStateHold = 2;
            if (s->age == 1) {
                if (actor->anim) actor->anim->loop = 0;
                PlayAnim(actor, (uint32_t)(uint16_t)s->a, (int8_t)s->b, 0, s->speed);
                // Finishing at once lets steps that wait for this one start while the animation
                // plays on.
                if (s->duration == 0) Finish(s);
            } else if (s->duration == -1 && actor->anim && actor->anim->finished != 0) {
                Finish(s);
            }
            break;
        }
        case 1:
            gCameraAimEasing = 0;
            if (s->subject == -1) {
                // Saved only in the first tick: afterwards the camera follows the step's own
                // point, and saving that would lose what to return to.
                if (s->age == 1) {
                    gSavedFollow = gCameraFollowPoint;
                    gSavedFollowVelocity = gCamera.followVelocity;
                }
                Follow(&s->point, &kStill);
            } else if (s->subject == 0) {
                Follow(&gHand.position, &gHand.velocity);
            } else if (Actor* nme = EnemyOf(s->subject, "a camera follow")) {
                Follow(&nme->position, &nme->velocity);
                // For an enemy the point's x serves as a switch: any value but zero also puts the
                // look-at point on the enemy each tick.
                if (s->point.x != 0.0f) gCameraLookAt.position = nme->position;
            } else {
                skipped = true;
            }
            break;
        case 2:
            // Returning here passes over the finishing and ageing below, so the step stays busy
            // and the hook is called on every pass.
            if (s->subject == -6) {
                GlidePoint(s, &skipped);
                return;
            }
            Glide(s, &skipped);
            break;
        case 3:
            if (s->subject == -1) {
                // Pushes the eye along a direction a quarter turn from its yaw, adding to the
                // velocity on each tick. A duration of -1 would not end this, as nothing here
                // finishes the step.
                gCameraEye.velocity.x += std::sin(gCameraYaw - kHalfPiF) * s->speed;
                gCameraEye.velocity.z += std::cos(gCameraYaw - kHalfPiF) * s->speed;
                break;
            }
            if (Actor* actor = s->subject == 0 ? &gHand : EnemyOf(s->subject, "a turn")) {
                // The speed field carries an angle, and its sign picks the axis: -0.5 asks for 0.5
                // about x, while 0.5 asks for 0.5 about y.
                if (s->speed < 0.0f) actor->targetAngles.x = -s->speed;
                else actor->targetAngles.y = s->speed;
                // The turning code lands on its target within its snap, never exactly at times.
                if (s->duration == -1 && std::fabs(AngleDiff(actor->targetAngles.y, actor->angles.y)) <= kTurnSnap) Finish(s);
            } else {
                skipped = true;
            }
            break;
        case 4: {
            Actor* carrier = s->a == 0 ? &gHand : EnemyOf(s->a, "a carrier");
            if (!carrier) {
                skipped = true;
                break;
            }
            // The sphere number comes from the level file, so it is held to both the carrier's own
            // count and the array's size before it is used.
            if (!carrier->col || s->b < 0 || s->b >= carrier->col->sphereCount || s->b >= kColSpheres) {
                DebugPrintf("CameoStep: carrier sphere %d of %d asked for; the step is skipped\n", s->b,
                            carrier->col ? carrier->col->sphereCount : 0);
                skipped = true;
                break;
            }
            // Whatever is carried is put on the sphere's centre anew each tick, so it moves with
            // the carrier and keeps no offset of its own.
            Vec3* p = nullptr;
            if (s->subject == -2) {
                p = FreePoint(s);
            } else if (s->subject == -1) {
                gCameraFollowOn = 2;
                p = &gCameraEye.position;
            } else if (s->subject == 0) {
                gHand.holder = carrier;
                gPlayerBlock.haltTicks = 0;
                p = &gHand.position;
            } else if (Actor* nme = EnemyOf(s->subject, "a carried enemy")) {
                nme->holder = carrier;
                p = &nme->position;
            } else {
                skipped = true;
                break;
            }
            *p = carrier->col->spheres[s->b].centre;
            break;
        }
        case 5:
            if (EnemyOf(s->subject, "a flag")) NmeSetFlags(s->subject - 1, 0x100, 0);
            else skipped = true;
            break;
        case 6:
            gWeather.flash = (int8_t)(s->a + (int32_t)Random(s->b > 0 ? (uint32_t)s->b : 0));
            PlaySfx(248, 200, 128, 128);
            break;
        default: break;
    }
    // A step whose subject is missing finishes at once, so what waits for it goes on.
    if (skipped) Finish(s);
    // Age counts from 1, so a duration of 1 finishes in the step's first tick.
    if (s->age == s->duration || (s->duration <= -2 && StepFinished(c, -s->duration))) Finish(s);
    if (s->finished) {
        // There is one saved pair, so only one such step may hold the camera at a time.
        if (s->kind == 1 && s->subject == -1) Follow(gSavedFollow, gSavedFollowVelocity);
        if (s->kind == 1) gCameraAimEasing = 1;
        if (s->kind == 2 && s->subject == -1) gCameraFollowOn = 1;
        if (s->kind == 2 && s->subject == -2) gCameraAimEasing = 1;
        // The range is checked again because a step skipped for a missing enemy also gets here.
        if (s->kind == 5 && s->subject >= 1 && s->subject <= gNmeCount) NmeSetFlags(s->subject - 1, 0, 0x100);
    }
    // A duration of 0 runs the step once without finishing it, animations and skipped steps aside:
    // what it set stays in place and steps waiting for it are not started.
    if (s->duration == 0) s->age = 0;
    else if (s->age < INT16_MAX) s->age++;
    if (s->finished) s->age = 0;
}

void FreeCameos() {
    Cameo* head = &gCameoList.head;
    for (Cameo *c = head->next, *next; c && c != head; c = next) {
        // Read before the block is freed. The steps go first, since only the sequence holds their
        // pointers.
        next = c->next;
        for (int32_t i = 0; i < c->stepCount; i++) Jfree(&c->steps[i]);
        Jfree(&c);
    }
    ResetCameos();
}

// Needed before a level's records are read, or its first steps could join a sequence of the level
// before, whose block may be gone.
void StartCameoRecords() { gCurrentCameo = nullptr; }

// True means the tag belongs here, even when the record was refused or memory ran out; false
// leaves it to other readers.
bool ParseCameoRecord(int16_t tag, const uint8_t* p, int32_t) {
    if (tag == kTagCameraSequence) {
        Cameo* c = static_cast<Cameo*>(Jalloc(sizeof(Cameo), 1, "Cameo"));
        if (!c) return true;
        AddCameo(c);
        gCurrentCameo = c;
        return true;
    }
    if (tag != kTagCameraStep) return false;
    const int16_t kind = GetLEI16(p);
    if (!gCurrentCameo) {
        DebugPrintf("WARNING!! Cannot have a CAMERA_STEP without a CAMERA_SEQUENCE\n");
        return true;
    }
    if (gCurrentCameo->stepCount >= kCameoSteps) {
        DebugPrintf("WARNING!! Camera sequence %d already holds %d steps, the step is refused\n", gCameoList.count, kCameoSteps);
        return true;
    }
    CameoInst* s = static_cast<CameoInst*>(Jalloc(sizeof(CameoInst), 1, "CameoInst"));
    if (!s) return true;
    s->kind = kind;
    const uint8_t* q = p + kKindWordBytes;
    switch (kind) {
        case 0:
            s->subject = GetLEI16(q);
            s->a = GetLEI16(q + 2);
            s->b = GetLEI16(q + 4);
            s->speed = GetLEF32(q + 6);
            break;
        case 1:
            s->subject = GetLEI16(q);
            s->point = GetLEVec3(q + 2);
            break;
        case 2:
            s->subject = GetLEI16(q);
            s->point = GetLEVec3(q + 2);
            s->speed = GetLEF32(q + 14);
            break;
        case 3:
            s->subject = GetLEI16(q);
            s->speed = GetLEF32(q + 2);
            break;
        case 4:
            s->subject = GetLEI16(q);
            s->a = GetLEI16(q + 2);
            s->b = GetLEI16(q + 4);
            break;
        case 5: s->subject = GetLEI16(q); break;
        case 6:
            s->a = GetLEI16(q);
            s->b = GetLEI16(q + 2);
            break;
        default: break;
    }
    // Duration and start follow the kind's own fields, whose size the table gives. An unknown kind
    // has no fields, so its timing is read straight after the kind word.
    const int32_t timing = kind >= 0 && kind < kCameoStepKindCount ? kCameoStepBytes[kind] : 0;
    s->duration = GetLEI16(q + timing);
    s->start = GetLEI16(q + timing + 2);
    // In Glide a NaN distance fails the comparison with the speed, and the bad target would be
    // written straight into a position.
    if (!std::isfinite(s->point.x) || !std::isfinite(s->point.y) || !std::isfinite(s->point.z) || !std::isfinite(s->speed)) {
        DebugPrintf("WARNING!! Camera step of kind %d holds a number that is not finite, refused\n", kind);
        Jfree(&s);
        return true;
    }
    // The place in this array is the number that other steps' start and duration refer to, so a
    // refused step shifts the numbers after it.
    gCurrentCameo->steps[gCurrentCameo->stepCount++] = s;
    return true;
}
