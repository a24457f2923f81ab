// The carnival boss's arena, run every tick of its level: the carousel, the spring, the glove, the
// crushing drop, the thrown klospie, the camera and the boss's pace at each of its strengths.
#include "enemies/carnivalboss.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/namehash.h"
#include "core/vecops.h"
#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/movement.h"
#include "render/screenpass.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/banks.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Runs the boss fight in phases chosen by the boss's strength, which is its health stat, going
// from 3 down to 0. A hard ball hit on the right platform sets off one shared spring actor, which
// leaps and explodes at 3, punches as a glove at 2 and drops as a crushing weight at 1. HitBoss
// lowers the strength and so opens the next phase. These two actors and gArena hold the state
// between ticks; CarnivalBossTick resets them on frame 0, so it must run on that frame.
Actor gKlospieProp;
Actor gCarnivalSpring;

namespace {

constexpr float kPiF = (float)kPi;
constexpr int32_t kWalkAnim = 15;
constexpr int16_t kNotStarted = -101;  // a path counter before its first start
constexpr uint32_t kFalls = 0x1;
constexpr int16_t kHandCarryState = 16;
constexpr int16_t kHitFlash = 20;  // ticks the boss bar flashes after a hit

struct ArenaState {
    // Ticks until the spring leaps, set to 20 at strength 3; 0 means no leap is due.
    int32_t launchDelay;
    // Ticks until the leaping spring explodes; SpringFlight starts it at 80.
    int32_t fallCounter;
    uint8_t caught;        // the spring holds the boss
    uint8_t carouselFast;  // the carousel runs at its top speed
    // Remembers contact with the ground, so the landing sound plays once per landing.
    uint8_t springGrounded;
    uint8_t gloveMissing;  // logged once
    // Kept here because the camera is given its address and reads it after the tick has returned.
    Vec3 followPoint;
    Vec3 handBefore;
};
ArenaState gArena;

// A boss without stats reads as strength 0, for which no phase runs.
int32_t Strength(const Actor* boss) { return boss->stats ? boss->stats->health : 0; }
void SetStrength(Actor* boss, int32_t s) {
    if (boss->stats) boss->stats->health = (int8_t)s;
    SetBossPace(boss, s);
}

Platform* Tagged(int16_t tag) { return FindPlatform(tag); }

// Matches the untouched counter exactly, so a path that has been started does not pass again
// unless its counter returns to -101.
bool PathWaiting(Platform* p) { return p && p->path && p->path->wait == kNotStarted; }
void StartPath(Platform* p, int16_t counter) {
    if (p && p->path) p->path->wait = counter;
}

// A push that does not add to a velocity already carrying it that far along its direction.
void AddPush(Vec3* velocity, const Vec3& push) {
    const float len = VecLength(push);
    if (len == 0.0f) return;
    const float along = VecDot(*velocity, push) / len;
    // With a push of length 2, a velocity already 3 along it is left alone, while one of 1 takes
    // the whole push and reaches 3.
    if (along >= len) return;
    velocity->x += push.x;
    velocity->y += push.y;
    velocity->z += push.z;
}

void SetUpArena(Actor* boss) {
    SetBossPace(boss, Strength(boss));
    // Clears what an earlier fight may have left, such as a caught boss or a fast carousel.
    gArena = ArenaState{};
    gKlospieProp = Actor{};
    gKlospieProp.flags = 0x4;
    ActorInit(&gKlospieProp, "klospie.ndo", 0.0f, 600.0f, 0.0f, kCompBeh | kCompStats);
    gKlospieProp.scale = {0.05f, 0.05f, 0.05f};
    // An actor whose model did not load is kept out of the actor list.
    if (gKlospieProp.model) AddActor(&gKlospieProp);
    gCarnivalSpring = Actor{};
    ActorInit(&gCarnivalSpring, "spring.ndo", 0.0f, 0.0f, 0.0f, kCompBeh | kCompCol | kCompAnim | kCompStats);
    gCarnivalSpring.flags |= 0x4;
    gCarnivalSpring.scale = {0.05f, 0.05f, 0.05f};
    if (gCarnivalSpring.model) AddActor(&gCarnivalSpring);
    if (ActBeh* b = gCarnivalSpring.beh) {
        b->radius = 20.0f;
        b->airDamp = 0.9f;
        b->speedCap = 30.0f;
        b->runSpeed = 30.0f;
        b->mass = 0.5f;
    }
    if (gCarnivalSpring.col) gCarnivalSpring.col->spheres[0].radius = 20.0f;
    gCarnivalSpring.groundDrag = 0.9f;
    gCarnivalSpring.angles.x = kPiF / 2.0f;
    // CarnivalBossTick retunes this loop's pitch and volume from the carousel's speed while it
    // runs.
    if (NmeRecord* e = NmeOfActor(boss)) StartLoopSfx(&e->loopA, 32, 100, &gSoundZero, 100);
}

// The boss's calls and footfalls, and its walk while its script plays the walk.
void BossSteps(Actor* boss) {
    NmeRecord* e = NmeOfActor(boss);
    if (!e || e->current.kind != kNmePlayAnim) return;
    const int32_t anim = boss->anim ? (int32_t)boss->anim->current : -1;
    // Both must agree: the script asks for the walk and the walk is the animation really playing.
    // Otherwise the boss would slide while another one is shown.
    if (e->current.operand.word == 0 && anim == kWalkAnim && boss->beh)
        AccelerateActor(boss, boss->beh->accel, boss->beh->runSpeed);
    // The frame count of 1 makes the call sound once per instruction.
    if (boss->lifeState != 0 && e->current.operand.word == 5 && e->framesInInstruction == 1)
        PlaySfxAt(28, &boss->position, 130, 128);
    if (anim == kWalkAnim && boss->lifeState != 2) {
        if (AnimPassedFrame(boss, 16.0f)) PlaySfxAt(29, &boss->position, 120, 128);
        if (AnimPassedFrame(boss, 32.0f)) PlaySfxAt(30, &boss->position, 120, 128);
    }
}

// The ball struck a target platform hard enough: the spring goes off by the boss's strength.
void TriggerSpring(Actor* boss, Platform* struck) {
    Actor* spring = &gCarnivalSpring;
    const Vec3 at = struck->actor.position;
    switch (Strength(boss)) {
        case 1:
            // The weight starts at height 500 straight above the boss, scaled to almost nothing;
            // CrushPhase moves and shows platform 5 in its place.
            spring->position = {boss->position.x, 500.0f, boss->position.z};
            spring->scale = {0.0001f, 0.0001f, 0.0001f};
            if (spring->col) {
                spring->col->sphereCount = 1;
                // CrushPhase recognises this drop by the behaviour radius of 90 set below, so the
                // two values must change together.
                spring->col->spheres[0].radius = 90.0f;
            }
            if (spring->beh) {
                spring->beh->radius = 90.0f;
                spring->beh->airDamp = 1.0f;
            }
            spring->groundDrag = 1.0f;
            spring->flags |= kFalls;
            break;
        case 2: {
            ObjectModel* glove = nullptr;
            FindObject(&glove, NameHash("boxingg.ndo"), "boxingg.ndo", 0);
            // Without the glove model or the spring's collision data the punch is left out, and
            // this is logged once per fight.
            if (!glove || !spring->col) {
                if (!gArena.gloveMissing) DebugPrintf("carnival boss: no boxing glove, its punch is skipped\n");
                gArena.gloveMissing = 1;
                break;
            }
            spring->model = glove;
            InitAnimState(spring);
            // The second sphere is the fist. GlovePhase also takes a count of 2 as the sign that
            // the glove is out.
            spring->col->sphereCount = 2;
            ColSphere& fist = spring->col->spheres[1];
            fist.flags = 0x14;
            fist.radius = fist.targetRadius = 20.0f;
            // Tying the sphere to the glove's node is what lets the fist move with the punch
            // animation.
            if (ModelNode* node = FindModelNode(glove->root, NameHash("bglvh"))) node->sphere = &fist;
            // Places the glove 40 percent further from the arena's centre than the struck
            // platform: x = 100 gives 140.
            spring->position = {at.x * 1.4f, at.y * 1.4f + 70.0f, at.z * 1.4f};
            // Set at once, since GlovePhase may measure from this centre in the same tick.
            fist.centre = spring->position;
            PlayAnim(spring, 0, 0, 0, 0.6f);
            PlayAnim(spring, 1, 0, 1, 0.6f);
            PlaySfxAt(169, &spring->position, 150, 128);
            spring->angles.y = spring->targetAngles.y =
                atan2f(spring->position.x - boss->position.x, spring->position.z - boss->position.z);
            spring->angles.x = 6.05f;
            spring->flags &= ~kFalls;
            if (spring->beh) spring->beh->spinDamp = 0.0f;
            break;
        }
        case 3:
            spring->position = {at.x * 1.2f, at.y + 70.0f, at.z * 1.2f};
            // The spring waits 20 ticks above the platform; SpringFlight then launches it.
            gArena.launchDelay = 20;
            break;
        default: break;
    }
}

void BallStrikes(Actor* boss, Platform* carousel) {
    Platform* on = gBall.col ? gBall.col->platformNow : nullptr;
    if (!on) return;
    // A held ball does not count, unless the hand is in its carry state.
    const bool handFree = !HandHoldingBall() || (gHand.stats && gHand.stats->handState == kHandCarryState);
    if (!handFree || VecLengthXZ(gBall.velocity) <= 3.0f) return;
    const int32_t s = Strength(boss);
    Platform* p1 = Tagged(1);
    Platform* p2 = Tagged(2);
    bool triggered = false;
    // Pad 1 goes with path 4 and pad 2 with path 3. A hit starts that path and both pads, and it
    // counts only while that path has not been started.
    if (on == p1 && s > 1 && PathWaiting(Tagged(4))) {
        StartPath(Tagged(4), 1), StartPath(p1, 1), StartPath(p2, 1);
        triggered = true;
    } else if (on == p2 && s > 1 && PathWaiting(Tagged(3))) {
        StartPath(Tagged(3), 1), StartPath(p1, 1), StartPath(p2, 1);
        triggered = true;
    } else if (on->tag == 6 && gArena.carouselFast && s == 1) {
        triggered = true;
        gArena.caught = 1;
        gCarnivalSpring.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        if (Platform* run = Tagged(20); run && run->path) {
            run->path->wait = 50;
            // Finds the side away from the boss: with the boss at (80, 60) the direction is (0.8,
            // 0.6), and the path's first three points go to (-80, -60).
            Vec3 dir = {boss->position.x, 0.0f, boss->position.z};
            VecNormalizeXZ(&dir);
            const Vec3 far = {-dir.x * 100.0f, 0.0f, -dir.z * 100.0f};
            for (int i = 0; i < 3 && i < run->path->count; i++)
                if (run->path->points[i]) run->path->points[i]->position = far;
        }
        PlaySfxAt(93, &gBall.position, 150, 128);
    }
    (void)carousel;
    // Comes after the paths are started, so they run even if the glove is missing.
    if (triggered) TriggerSpring(boss, on);
}

// The boss takes a hit: it reels until the animation ends, then its script goes on at the given
// instruction; one strength less, and the boss bar flashes.
void HitBoss(Actor* boss, int8_t resumeAt) {
    PlayAnim(boss, 4, 0, 0, 0.0f);
    if (NmeRecord* e = NmeOfActor(boss)) {
        e->wait = -1;
        e->index = resumeAt;
        e->timeLeft = 1;
        e->statsCounter = kHitFlash;
    }
    // Also resets the pace, so the boss speeds up with the loss.
    SetStrength(boss, Strength(boss) - 1);
}

void GlovePhase(Actor* boss) {
    Actor* glove = &gCarnivalSpring;
    if (AnimPassedFrame(glove, 10.0f)) PlaySfxAt(19, &glove->position, 170, 128);
    // One sphere means the glove has not been set off yet.
    if (!glove->col || glove->col->sphereCount < 2) return;
    if (VecDist(&glove->col->spheres[1].centre, &boss->position) >= 50.0f) return;
    EffectRingOfKind(&boss->position, 5, 19);
    // Strength falls to 1 here, so this phase does not run again on the next tick and one punch
    // costs one strength.
    HitBoss(boss, 13);
    PlaySfxAt(33, &boss->position, 160, 128);
    // Sends both pads' first path point far below the arena, as they have no use at strength 1.
    for (int16_t tag : {1, 2})
        if (Platform* p = Tagged(tag); p && p->path && p->path->count > 0 && p->path->points[0])
            p->path->points[0]->position.y -= 1000.0f;
}

void CrushPhase(Actor* boss) {
    Actor* spring = &gCarnivalSpring;
    if (gArena.carouselFast) {
        Platform* first = Tagged(6);
        Platform* second = first ? FindNextPlatform(first, 6) : nullptr;
        // Bit 3 of the frame count flips every 8 frames: in frames 0 to 7 the second platform is
        // the low one, in 8 to 15 the first.
        const bool swap = (gFrameCount & 8) != 0;
        if (first) first->actor.position.y = swap ? 151.0f : 800.0f;
        if (second) second->actor.position.y = swap ? 800.0f : 151.0f;
    }
    Platform* body = Tagged(5);
    // Keeping the weight over the boss means it cannot miss by the boss walking away.
    if (gArena.caught) {
        spring->position.x = boss->position.x;
        spring->position.z = boss->position.z;
        if (body) {
            body->actor.position = spring->position;
            body->actor.rotation = spring->rotation;
        }
    }
    if (spring->position.y >= 70.0f) {
        if (body) body->flags |= kPlatHidden;
    } else {
        // An exact comparison: a landing at -14.9 would not count as the crush. A change to how
        // fast the spring falls must keep -15 reachable.
        if (spring->velocity.y == -15.0f) {
            const Vec3 at = {boss->position.x, 50.0f, boss->position.z};
            EffectSmokeRingScaled(&at, 6, 0.0f, 8.0f);
            EffectSmokeRingScaled(&at, 4, 0.0f, 10.0f);
            CameraShakeAt(&at, 8, 2000.0f, 800.0f, 1, 2);
            boss->position.y = -200.0f;
            SetStrength(boss, 0);
            // Tested before NmeKill, which may change the life state.
            if (boss->lifeState != 2) PlaySfxAt(130, &spring->position, 140, 128);
            NmeKill(0);
            SetMusicTrack(4 * gWorld + 32 + (int32_t)Random(2));
            if (Platform* c = Tagged(10); c && c->spin) c->spin->damping = 0.97f;
            if (body) body->flags &= ~kPlatHidden;
        } else if (body) {
            body->flags |= kPlatHidden;
        }
        // Slow landings settle at height 70 and stop falling. Faster ones bounce: at -15 the
        // spring is lifted by 15 and leaves at 4.5.
        if (spring->velocity.y >= -5.0f) {
            spring->flags &= ~kFalls;
            spring->velocity = {0.0f, 0.0f, 0.0f};
            spring->position.y = 70.0f;
        } else {
            spring->position.y -= spring->velocity.y;
            spring->velocity.y *= -0.3f;
        }
    }
    // The weight falls 3 units more per tick at full speed; the radius test limits this to the
    // strength 1 drop.
    if (spring->beh && spring->beh->radius == 90.0f && spring->velocity.y == -15.0f) spring->position.y -= 3.0f;
}

void SpringExplodes(Actor* boss) {
    Actor* spring = &gCarnivalSpring;
    EffectSpawn(14, &spring->position, nullptr, nullptr, nullptr);
    EffectSpawn(15, &spring->position, nullptr, nullptr, nullptr);
    EffectSmokeRingScaled(&spring->position, 6, 0.0f, 8.0f);
    EffectSmokeRingScaled(&spring->position, 6, 8.0f, 2.0f);
    CameraShakeAt(&spring->position, 6, 1500.0f, 700.0f, 1, 2);
    // Copied first, because the spring is moved out of sight on the next line and the three
    // distance tests need the place of the blast.
    const Vec3 blast = spring->position;
    spring->position.y = -200.0f;
    if (VecDistXZ(&boss->position, &blast) < 100.0f) {
        // After a hit the spring is parked overhead with its falling switched off, until the next
        // phase places it anew.
        spring->flags &= ~(kFalls | 0x8u | 0x10u);
        spring->position.y = 500.0f;
        HitBoss(boss, 0);
    }
    // Boss, hand and ball are tested separately, so one blast can strike all three. Height is
    // ignored.
    if (VecDistXZ(&gHand.position, &blast) < 100.0f) HurtHand(0, 1);
    if (VecDistXZ(&gBall.position, &blast) < 100.0f) PopBall();
    PlaySfxAt(34, &boss->position, 150, 128);
}

void SpringFlight() {
    Actor* spring = &gCarnivalSpring;
    // The delay passes from 1 to 0 just once, so there is one launch for each time it is set.
    if (gArena.launchDelay > 0 && --gArena.launchDelay == 0) {
        const Vec3 flat = {spring->position.x * 0.8f, 0.0f, spring->position.z * 0.8f};
        // Half a turn makes the outward vector point back through the arena's centre, so the
        // spring leaps across it; a start further out gives a faster leap.
        VecRotateY(&spring->velocity, &flat, kPiF);
        spring->velocity.y = 13.0f;
        gArena.fallCounter = 80;
        spring->flags |= kFalls | 0x8u | 0x10u;
        spring->angularVelocity = {0.1f, 0.2f, 0.0f};
        PlaySfxAt(169, &spring->position, 150, 128);
    }
}

}  // namespace

void SetBossPace(Actor* boss, int32_t strength) {
    // The pace table has rows for strengths 1 to 3 only.
    if (!boss || strength < 1 || strength > 3) return;
    // Index 0 is strength 1, so the boss quickens as it weakens: 1.0 at 3, 1.6 at 2 and 2.3 at 1.
    // At strength 0 the last pace stays.
    static const float kWalk[3] = {2.3f, 1.6f, 1.0f};
    static const float kStride[3] = {2.0f, 1.4f, 1.0f};
    if (ActBeh* b = boss->beh) {
        b->runSpeed = kWalk[strength - 1];
        b->accel = 0.8f * kWalk[strength - 1];
    }
    if (AnimState* a = boss->anim; a && a->ranges && kWalkAnim < a->animCount) a->ranges[kWalkAnim].speed = kStride[strength - 1];
}

void CarnivalBossScript() {
    if (NmeRecord* boss = ArenaBoss("carnival boss")) CarnivalBossTick(&boss->actor);
}

void CarnivalBossTick(Actor* boss) {
    if (!boss) return;
    // Must come first: the code below uses the spring and gArena in this same tick.
    if (gFrameCount == 0) SetUpArena(boss);
    Actor* spring = &gCarnivalSpring;
    // The spring moves before the phases run, so they judge this tick's position and speed.
    if (spring->model) UpdateActor(spring);
    if (AnimPassedFrame(boss, 228.0f)) PlaySfxAt(219, &boss->position, 100, 128);

    Platform* carousel = Tagged(10);
    Plat_Spin* spin = carousel ? carousel->spin : nullptr;
    // Applies when the ball is on the carousel but was not on the ground before, so it is a push
    // on landing.
    if (spin && gBall.col && gBall.col->platformNow == carousel && !gBall.col->onGroundBefore) {
        const Vec3 flat = {gBall.position.x, 0.0f, gBall.position.z};
        Vec3 turned;
        VecRotateY(&turned, &flat, spin->speed);
        // The push is the floor's movement in one tick, scaled by distance from the centre. At 150
        // units and a speed of 0.02 the floor moves about 3, and half of that is passed on.
        const float reach = VecLengthXZ(flat) / 300.0f;
        AddPush(&gBall.velocity, {(turned.x - flat.x) * reach, 0.0f, (turned.z - flat.z) * reach});
    }

    if (!gCameoRunning) {
        const float r = VecLengthXZ(gHand.position);
        // The view widens as the hand moves out. At 150 units from the centre the followed point
        // is halfway in and 25 higher, the camera height is 50 and the distance 235.
        gArena.followPoint = {gHand.position.x * 0.5f, gHand.position.y * 0.5f + r / 6.0f, gHand.position.z * 0.5f};
        gCameraFollowPoint = &gArena.followPoint;
        gCameraHeight = (int32_t)(100.0f - r / 3.0f);
        gCameraDistance = (int32_t)(r * 0.9f + 100.0f);
        gCamera.autoTurn = 1;
        gCamera.autoTurnYaw = atan2f(gHand.position.x, gHand.position.z);
        gCamera.autoTurnSpeed = 1.3f;
    }
    BossSteps(boss);

    if (boss->anim && boss->anim->current == 0) {
        const float f = boss->anim->frame;
        // The prop shows in the boss's grip for frames 41 to 50 and is otherwise kept below the
        // floor. At frame 51 a real projectile takes over.
        if (f >= 41.0f && f < 51.0f && boss->col) gKlospieProp.position = boss->col->spheres[1].centre;
        else gKlospieProp.position = {0.0f, -200.0f, 0.0f};
        if (AnimPassedFrame(boss, 51.0f)) {
            if (Projectile* k = FireProjectiles(boss, 16, 0)) {
                Actor* shot = &k->body;
                shot->spin = {1.0f, 0.0f, 0.0f, 0.3f};
                if (shot->beh) shot->beh->spinDamp = 1.0f;
                Vec3 d = {gHand.position.x - shot->position.x, 0.0f, gHand.position.z - shot->position.z};
                const float len = VecLengthXZ(d);
                VecNormalizeXZ(&d);
                // Crosses the ground distance in about 12 ticks, so 120 units gives 10 per tick,
                // plus one and a half times the hand's last step to lead a moving target.
                shot->velocity = {d.x * len / 12.0f + 1.5f * (gHand.position.x - gHand.prevPosition.x), 8.0f,
                                  d.z * len / 12.0f + 1.5f * (gHand.position.z - gHand.prevPosition.z)};
                PlaySfxAt(167, &shot->position, 100, 100);
            }
        }
    }

    BallStrikes(boss, carousel);
    // Read once after the ball's strike, so a punch that lowers the strength to 1 does not also
    // run CrushPhase in this tick.
    const int32_t s = Strength(boss);
    if (s == 2) GlovePhase(boss);
    if (s == 1) CrushPhase(boss);
    if (s == 3 && spring->col) {
        if (!spring->col->onGround) {
            if (spring->beh) spring->beh->spinDamp = 0.9f;
            gArena.springGrounded = 0;
        } else {
            if (spring->beh) spring->beh->spinDamp = 0.0f;
            if (!gArena.springGrounded) PlaySfxAt(191, &spring->position, 100, 128);
            gArena.springGrounded = 1;
        }
    }
    // Runs before the countdown below, so a launch at 80 is already 79 when the tick ends.
    SpringFlight();
    if (gArena.fallCounter > 0) {
        gArena.fallCounter--;
        // In the last 20 ticks the spring jerks upward on odd frames as a warning, and the fade is
        // asked for in the last four, from 3 down to 0.
        if (gArena.fallCounter < 20) {
            if (gFrameCount & 1) spring->position.y += 5.0f;
            spring->angularVelocity = {0.3f, 0.2f, 0.0f};
        }
        if (gArena.fallCounter < 4) SetFade(250, 120, 80, 260);
        if (gArena.fallCounter == 0) SpringExplodes(boss);
    }
    // The boss's spinning sound follows the carousel.
    if (spin) {
        if (NmeRecord* e = NmeOfActor(boss)) {
            // At a speed of 0.25 the pitch is 250 and the volume 500; the volume stops growing at
            // 0.5. The sign is dropped, so both directions sound alike.
            e->loopA.pitch = (uint16_t)(int32_t)(fabsf(spin->speed) * 1000.0f);
            e->loopA.baseVolume = (int32_t)(fminf(2.0f * fabsf(spin->speed), 1.0f) * 1000.0f);
        }
    }
    // The carousel is driven on each tick that animation 1 spends in this range of frames, so a
    // slower animation gives it more speed.
    if (spin && boss->anim && boss->anim->current == 1 && boss->anim->frame >= 94.0f && boss->anim->frame <= 102.0f) {
        if (Strength(boss) == 1) {
            spin->speed += 0.004f;
            // Without damping the speed is kept. The flag set next opens the tag 6 platforms to
            // BallStrikes and starts their swapping in CrushPhase.
            spin->damping = 1.0f;
            gArena.carouselFast = 1;
        } else {
            spin->speed += 0.008f;
            spin->damping = 0.99f;
        }
    }
}
