// The prehistoric boss's arena, run every tick of its level while no camera sequence runs: the
// camera, the no-carry zone, the charge and retreat, the snow-ball hits, the fireballs, the smoke
// of a weakened boss and the explosion of its death, which starts the level's exit.
#include "enemies/prehistboss.h"

#include <cmath>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/camera.h"
#include "player/hand.h"
#include "core/progress.h"
#include "render/screenpass.h"
#include "world/anim.h"
#include "world/platforms.h"

namespace {

// Tested on the boss's actor flags; while it is set, Fighting calls PrehistBallTouch.
constexpr uint32_t kBallTouched = 0x4000000;
constexpr int32_t kSmokeShot = 17;
constexpr int32_t kSparkShot = 4;
constexpr int32_t kFireball = 23;

Vec3 gArenaOrigin = {0.0f, 0.0f, 0.0f};

// Each axis includes the corner and excludes the far side: corner -316 with size 690 covers x from
// -316 up to, but not including, 374.
bool InBox(const Vec3& p, const Vec3& corner, const Vec3& size) {
    return p.x >= corner.x && p.x < corner.x + size.x && p.y >= corner.y && p.y < corner.y + size.y &&
           p.z >= corner.z && p.z < corner.z + size.z;
}
// A boss without stats reads as strength 0, so PrehistBossTick treats it as beaten.
int32_t Strength(const NmeRecord* e) { return e->actor.stats ? e->actor.stats->health : 0; }
// The -1 for a missing animation matches no number tested here, so Fireballs may use a->anim
// unchecked once it has seen animation 5.
int32_t AnimOf(const Actor* a) { return a->anim ? a->anim->current : -1; }
Vec3 Sphere(const Actor* a, int i) { return a->col ? a->col->spheres[i].centre : a->position; }
uint16_t Size(uint32_t spread, uint32_t base) { return (uint16_t)(Random(spread) + base); }

// The sizes are written after the launch because the launch starts the trail sprite's animation;
// when no shot can be made the puff is skipped.
void Smoke(const Vec3& at) {
    const Vec3 v = {(float)Random(4) - 2.0f, 6.0f, (float)Random(4) - 2.0f};
    if (Projectile* p = LaunchProjectile(kSmokeShot, &at, &v)) {
        p->trail[0].width = Size(56, 156);
        p->trail[0].height = Size(56, 156);
    }
}

void Spark(const Vec3& at) {
    const Vec3 v = {(float)Random(8) - 2.0f, (float)Random(6) + 4.0f, (float)Random(8) - 2.0f};
    if (Projectile* p = LaunchProjectile(kSparkShot, &at, &v)) {
        Sprite& s = p->trail[0];
        s.width = s.height = Size(56, 256);
        s.anim.sizeStart = Size(56, 256);
        s.anim.sizeEnd = Size(56, 256);
    }
}

void Camera() {
    gCameraWantedEyeOn = 1;
    gCameraWantedEye = {gHand.position.x, 250.0f, 830.0f};
    // Inside this box, z -611 to 309, the eye itself is written as well as the wanted eye.
    if (InBox(gHand.position, {-316.0f, -370.0f, -611.0f}, {690.0f, 480.0f, 920.0f}) && gControlMode != 0)
        gCameraEye.position = {-250.0f, 260.0f, -309.0f};
}

void NoCarryZone() {
    if (!InBox(gHand.position, {-320.0f, -250.0f, 200.0f}, {630.0f, 370.0f, 300.0f})) return;
    if (HandHoldingBall() || (gHand.stats && gHand.stats->handState == HS_ON_BALL)) SetHandState(HS_RELEASE_BALL);
}

void Beaten(NmeRecord* boss) {
    // A ball left beyond z 480 while the hand is at z 0 or less is drawn back: from rest its z
    // speed goes -0.5, -1, -1.5, -2 and then stays.
    if (gBall.position.z > 480.0f && gHand.position.z <= 0.0f && gBall.velocity.z > -2.0f) gBall.velocity.z -= 0.5f;
    Actor* a = &boss->actor;
    // Smoke waits for the animation to finish, while Explosion runs only until then, so the two
    // never act on the same tick.
    if (!a->anim || a->anim->finished == 0) return;
    boss->wait = 200;
    if (a->col) a->col->spheres[0].flags |= 0x1 | 0x2;
    for (int i = 1; i <= 2; i++) {
        if (Random(2) != 0) continue;
        Vec3 at = Sphere(a, i);
        at.y += 10.0f;
        Smoke(at);
    }
}

void Fireballs(NmeRecord* boss) {
    Actor* a = &boss->actor;
    if (gHand.position.z <= 400.0f || AnimOf(a) != 5) return;
    // The difference runs from hand to boss, so half a turn is added to face the hand: boss at z
    // 0, hand at z 450 gives pi + pi, which wraps to yaw 0, along +z.
    a->targetAngles.y = WrapAngle(atan2f(a->position.x - gHand.position.x, a->position.z - gHand.position.z) + (float)kPi);
    const float f = a->anim->frame;
    // Both tests must pass, so a throw yields a fireball only on ticks divisible by 5 that fall
    // between frames 83 and 90.
    if (f > 83.0f && f < 90.0f && gFrameCount % 5 == 0)
        if (Projectile* p = FireProjectiles(a, kFireball, 0)) p->body.scale = {0.5f, 0.5f, 0.5f};
}

void Fighting(NmeRecord* boss) {
    if (gHand.position.z < 55.0f && boss->attackFrames == 0 && gHandInvulnerable == 0 && boss->coolDown == 0) {
        NmeStartAttack(boss);
        NMESetInstruction(boss, 0, 0);
    }
    // A hand that is invulnerable or blinking ends the charge, and the cool-down of 400 must run
    // out before the test above can start another.
    if (boss->attackFrames != 0 && (gHandInvulnerable != 0 || gPlayerStats.blinkTicks != 0)) {
        NMEResumeNormal(boss);
        boss->coolDown = 400;
        NMESetInstruction(boss, boss->index, 0);
    }
    if (boss->actor.flags & kBallTouched) PrehistBallTouch(boss);
    Fireballs(boss);
}

void WeakSmoke(NmeRecord* boss) {
    const int32_t s = Strength(boss);
    // Strength 2 puffs on odd ticks, strength 1 puffs twice every tick, 10 units apart, and other
    // strengths give none.
    const int puffs = s == 2 ? ((gFrameCount & 1) ? 1 : 0) : s == 1 ? 2 : 0;
    Vec3 at = Sphere(&boss->actor, 3);
    at.y += 10.0f;
    for (int i = 0; i < puffs; i++, at.x += 10.0f) Smoke(at);
}

void Explosion(NmeRecord* boss) {
    Actor* a = &boss->actor;
    if (Strength(boss) != 0 || !a->anim || a->anim->finished != 0) return;
    // The frame limit keeps the loop from starting again after the blast at frame 207 has stopped
    // it.
    if (!boss->loopA.buffer && a->anim->frame < 207.0f) StartLoopSfx(&boss->loopA, 36, 70, &gArenaOrigin, 70);
    Vec3 heart = Sphere(a, 3);
    heart.y += 10.0f;
    Spark(heart);
    if (!AnimAtFrame(207.0f, a)) return;
    StopLoopSfx(&boss->loopA);
    PlaySfxAt(106, &a->position, 130, 128);
    SetMusicTrack(4 * gWorld + 32 + (int32_t)Random(2));
    SetFade(200, 50, 50, 200);
    // The platform and its first path point move to x 0 together, so the path still begins where
    // the platform stands.
    if (Platform* exit = FindPlatform(20)) {
        exit->actor.position.x = 0.0f;
        if (exit->path) {
            if (exit->path->count > 0 && exit->path->points[0]) exit->path->points[0]->position.x = 0.0f;
            exit->path->wait = 5;
        }
    }
    const Vec3 burst = Sphere(a, 3);
    for (int i = 0; i < 20; i++) {
        const Vec3 v = {(float)Random(40) - 20.0f, (float)Random(40) - 20.0f, (float)Random(40) - 20.0f};
        if (Projectile* p = LaunchProjectile(kSparkShot, &burst, &v))
            for (Sprite& s : p->trail) {
                s.anim.sizeStart = Size(256, 212);
                s.anim.sizeEnd = Size(56, 256);
            }
    }
}

}  // namespace

bool PrehistBallTouch(NmeRecord* boss) {
    Actor* a = &boss->actor;
    const int32_t anim = AnimOf(a);
    const float speed = VecLengthXZ(gBall.velocity);
    const bool snowy = gBall.col && gBall.col->spheres[0].radius > 9.0f;
    bool hit = false;
    // Animations 12 and 3 are the reel and its recovery; refusing hits during them keeps one throw
    // from costing several points of health.
    if (anim != 12 && anim != 3 && speed > 3.0f && snowy) {
        hit = true;
        PlaySfxAt(117, &a->position, 100, 70);
        boss->current.kind = kNmeStand;
        PlayAnim(a, 12, 0, 0, 0.0f);
        PlayAnim(a, 3, 0, 1, 0.0f);
        PlayAnim(a, 5, 0, 1, 0.0f);
        boss->timeLeft = 120;
        if (a->stats && a->stats->health > 0) a->stats->health--;
        // The boss bar's pop reads this word as the hit's flash.
        boss->statsCounter = 20;
        if (Strength(boss) == 0) {
            PlaySfxAt(55, &a->position, 100, 128);
            // The reel's recovery queued above gives way to the death.
            ClearAnimQueue(a);
            PlayAnim(a, 12, 0, 0, 0.0f);
            PlayAnim(a, 2, 0, 1, 0.0f);
            boss->wait = 200;
        }
    }
    // Runs for a slow or refused touch too, and after the snow was measured, since the hit depends
    // on the ball's radius.
    KnockSnowOffBall();
    return hit;
}

void PrehistBossScript() {
    if (NmeRecord* boss = ArenaBoss("prehistoric boss")) PrehistBossTick(boss);
}

void PrehistBossTick(NmeRecord* boss) {
    if (!boss || gCameoRunning) return;
    Camera();
    NoCarryZone();
    // Counted down before Fighting, so a hit on this tick keeps its full 20.
    if (boss->statsCounter > 0) boss->statsCounter--;
    if (Strength(boss) == 0) Beaten(boss);
    else Fighting(boss);
    // Smoke and explosion follow the fight, so they already see health lost on this tick.
    WeakSmoke(boss);
    Explosion(boss);
}
