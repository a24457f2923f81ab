// What the ball does on its own each tick apart from moving: the hiss and air jet of a cracked
// ball, the flight of a burst one, its rolling sound, the spell charge, snow, the crystal ball's
// shimmer, the lumps, its scale and shadow, the recall; and the debris rings and crack pieces.
#include "player/ballfx.h"

#include <cmath>

#include "core/gamestate.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "core/view.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/playerblock.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/effects.h"
#include "world/gems.h"

// Runs the ball's own effects, with UpdateBallEffects as the entry point that calls the helpers in
// a fixed order: leak, rolling sound, spell charge and texture blend, then snow, drag, lumps,
// scale, icon and recall, and at the end the burst flight and the countdown to LoseLife. The
// radius of the first collision sphere is the shared measure: snow changes it, and scale, shadow,
// mass and acceleration follow from it. Snowball reads the contact bits and they are cleared last,
// so they must be set before the run. The other functions serve single events such as debris, shed
// snow and casts.
uint8_t gBallCracks = 0;
float gBallCrackOffset = 0.003f;
AxisAngle gBallCrackTurns[4];
int32_t gBallBlendCounter = 100;
LoopSfx gBallHiss, gBallRolling;
int32_t gBallRollingVolume = 0;
int32_t gBallOverride = 0;
float gBallLumpFactor = 0.0f;
Vec3 gBallLumpCentres[3];
int16_t gBallRecall = 0;
Actor gBallPowerUpIcon;
// Indexed by ball kind: the power-up CastBallUpgrade applies, or -1 for none. The last entry, the
// crystal ball's, is rewritten on each run of UpdateBallEffects from a cheat bit.
int8_t gBallUpgrade[7] = {7, 9, -1, 12, -1, -1, -1};
const int16_t* gBallPlayMode = nullptr;
const Vec3* gBallStartPoint = nullptr;
const uint8_t* gBallReturnsWord = nullptr;

namespace {

constexpr int kLevelSnowRun = 28;
constexpr int kPowerUpSnow = 11;
constexpr int16_t kHsHold = 3, kHsOnBall = 20, kHsBallLost = 42;
// Factors in 256ths: a volume of 4 becomes 5 for rubber and 80 for bowling, while the zeros keep
// beach and crystal balls silent.
const int32_t kRollVolume[7] = {332, 5120, 332, 256, 0, 256, 0};
const int32_t kRollPitch[7] = {60, -30, 70, 90, 28, 30, 28};

int Kind() { return gBallKind >= 0 && gBallKind < 7 ? gBallKind : 0; }
float KindRadius() { return gBall.beh ? gBall.beh->radius : 9.0f; }

void WalkBallLoops(LoopSfxVisit visit, void* context) {
    visit(&gBallHiss, context);
    visit(&gBallRolling, context);
}

void LoopVolume(LoopSfx* h, int32_t volume, int32_t pitch) {
    int32_t base = int32_t(float(volume) * 1.8f);
    // A volume of 100 becomes 180, and anything from 112 up meets the cap of 200.
    h->baseVolume = base < 200 ? base : 200;
    h->pitch = uint16_t(pitch);
    UpdateLoopSfx(h);
}

// The air jet out of the newest crack, and the hiss.
void Leak() {
    if (gBallState == kBallPopped) {
        LoopVolume(&gBallHiss, int32_t(1.6f * gBallDamageFlash + 80.0f), gBallDamageFlash / 2 + 200);
        return;
    }
    if (gBallCracks == 0) return;
    // The newest crack leaks: with 2 cracks piece 1, and from a fifth on still the fourth piece.
    // The return above keeps a count of 0 from indexing -1.
    const Actor& piece = gBallCrackPieces[(gBallCracks > 4 ? 4 : gBallCracks) - 1];
    Vec3 down{0.0f, -1.0f, 0.0f}, dir;
    VecRotateByQuat(&dir, &down, &piece.rotation);
    dir = {dir.x * 4.0f + (float(Random(101)) - 50.0f) / 50.0f, dir.y * 4.0f + (float(Random(101)) - 50.0f) / 50.0f,
           dir.z * 4.0f + (float(Random(101)) - 50.0f) / 50.0f};
    Vec3 unit = dir;
    VecNormalize(&unit);
    const float r = BallRadius(0.0f);
    Vec3 at{piece.position.x + unit.x * r, piece.position.y + unit.y * r, piece.position.z + unit.z * r};
    if (Effect* e = EffectSpawn(16, &at, &dir, nullptr, nullptr)) e->actor.alpha = uint16_t(3 * gBallDamageFlash + 60);
    gBall.velocity = {gBall.velocity.x - dir.x * 0.05f, gBall.velocity.y - dir.y * 0.05f, gBall.velocity.z - dir.z * 0.05f};
    if (gBall.beh && gBall.beh->squashMax > 0.0f && gFrameCount % 3 == 0 && Random(10) < 7)
        SquashActor(&gBall, &dir, float(Random(7)) * 0.01f + 0.07f, gBall.beh->squashMax);
    // The hiss stays at LoopVolume's cap until the flash falls to 37, then fades with it, while
    // its pitch sinks toward 160.
    LoopVolume(&gBallHiss, 3 * gBallDamageFlash, gBallDamageFlash + 160);
}

void RollingSound() {
    ActCol* c = gBall.col;
    if (c && c->onGround && c->contactResting[0]) {
        float v = (gBall.speed - gGravity) * 5.0f;
        int32_t volume = int32_t(v < 0.0f ? 0.0f : v > 100.0f ? 100.0f : v);
        if (volume == 0) {
            StopLoopSfx(&gBallRolling);
            gBallRollingVolume = 0;
            return;
        }
        volume = volume * kRollVolume[Kind()] / 256;
        if (volume > 100) volume = 100;
        if (volume <= 0) {
            StopLoopSfx(&gBallRolling);
            gBallRollingVolume = 0;
            return;
        }
        float p = gBall.speed * 30.0f + float(kRollPitch[Kind()]);
        const int32_t pitch = int32_t(p < 0.0f ? 0.0f : p > 254.0f ? 254.0f : p);
        gBallRollingVolume = volume;
        if (!gBallRolling.buffer) StartLoopSfx(&gBallRolling, 103, int16_t(volume), &gBall.position, int16_t(pitch));
        else LoopVolume(&gBallRolling, volume, pitch);
    } else if (gBallRolling.buffer) {
        // Off the ground the sound fades by 30 per run instead of stopping at once: 100, 70, 40,
        // 10, then silence.
        gBallRollingVolume -= 30;
        if (gBallRollingVolume <= 0) {
            StopLoopSfx(&gBallRolling);
            gBallRollingVolume = 0;
        } else {
            LoopVolume(&gBallRolling, gBallRollingVolume, gBallRolling.pitch);
        }
    }
}

void SpellCharge() {
    // After a cast the -20 climbs back to 0 in 20 runs, with no sparkle meanwhile.
    if (gBallUpgradeCharge < 0) {
        gBallUpgradeCharge++;
        return;
    }
    if (gBallUpgradeCharge == 0) return;
    const float f = float(gFrameCount);
    Vec3 o{0.0f, 5.0f * sinf(f / 5.0f), BallRadius(0.0f) + 4.0f}, t;
    VecRotateY(&t, &o, f / 2.0f);
    Vec3 at = VecAdd(gBall.position, t), up{0.0f, 5.0f, 0.0f};
    if (Effect* e = EffectSpawn(21, &at, &up, nullptr, nullptr)) {
        e->actor.countdown = 20;
        e->sprite.r = uint8_t(230.0f + 26.0f * sinf(f / 2.1f) > 255.0f ? 255 : 230.0f + 26.0f * sinf(f / 2.1f));
        e->sprite.g = uint8_t(230.0f + 26.0f * sinf(f / 4.1f) > 255.0f ? 255 : 230.0f + 26.0f * sinf(f / 4.1f));
        e->sprite.b = uint8_t(230.0f + 26.0f * sinf(f / 6.1f) > 255.0f ? 255 : 230.0f + 26.0f * sinf(f / 6.1f));
        if (e->actor.beh) e->actor.beh->airDamp = 0.8f;
        e->actor.groundDrag = 0.8f;
        e->actor.flags &= ~kEffectStill;
    }
}

void Snowball() {
    const float growth = gLevel == kLevelSnowRun ? 0.2f : 0.05f;
    ActCol* c = gBall.col;
    if (!c) return;
    const CollisionTriangle* floor = c->contactTriangle[0];
    const bool onSnow = floor && (floor->surface == 10 || floor->surface == 11);
    const float hspeed = VecLengthXZ(gBall.velocity);
    if (gBallBlendCounter > 20 && !(gCheatMask & 1u << 7) && gBallUpgradeCharge <= 0 && gBallKind != kBallCrystal &&
        onSnow && hspeed > 3.0f) {
        // The first contact with snow only starts the power-up; the ball grows on later runs, once
        // gBallSnow is set. From a target radius of 9 it takes about 180 runs to reach 18, or 155
        // to reach 40 on kLevelSnowRun.
        if (gBallSnow == 0.0f) {
            ApplyPowerUp(kPowerUpSnow, 1);
        } else {
            const float most = gLevel == kLevelSnowRun ? 40.0f : 18.0f;
            c->spheres[0].targetRadius = fminf(c->spheres[0].targetRadius + growth, most);
        }
    }
    if (gBallSnow == 0.0f || !gBall.beh) return;
    // Held at 0.01 or more because 0 means no snow, which would end the snow handling while the
    // power-up still runs.
    gBallSnow = fmaxf((BallRadius(0.0f) - KindRadius()) / 1.0f, 0.01f);
    BlendBallTextures(kBallSnow, Kind(), gBallSnow);
    // Growth makes the ball heavier and slower to start: radius 9 gives mass 10 and acceleration
    // 0.5, radius 18 gives 15 and 0.25.
    gBall.beh->mass = (BallRadius(0.0f) - 9.0f) * 10.0f / 18.0f + 10.0f;
    gBall.beh->accel = 4.5f / fmaxf(BallRadius(0.0f), 0.1f);
    const bool slammed = (gBallContactBits & kBallSlammedByHand) != 0;
    const bool hard = c->contactTriangle[0] && VecLength(gBall.prevVelocity) > 10.0f;
    // On kLevelSnowRun, until hand and ball are both below z = -42, a hard landing alone costs no
    // snow; a slam sheds some, and a fast hit on a steep surface knocks it all off.
    if (gLevel != kLevelSnowRun || (gHand.position.z < -42.0f && gBall.position.z < -42.0f)) {
        if (slammed || hard) ShedSnow(1.0f, 3.0f, 1.5f);
    } else if (slammed) {
        ShedSnow(1.0f, 3.0f, 1.5f);
    } else if (c->contactTriangle[0] && c->contactTriangle[0]->normal.y < 0.5f && VecLength(gBall.prevVelocity) > 5.0f) {
        KnockSnowOffBall();
    }
}

void Lumps() {
    if (gBallOverride <= 0 || !gBall.col) return;
    // The lumps swell by 0.05 per run and need 20 runs for full size; over the last 40 they shrink
    // by 0.025, reaching 0 just as the count ends.
    if (gBallOverride <= 40) gBallLumpFactor = fmaxf(gBallLumpFactor - 0.025f, 0.0f);
    else gBallLumpFactor = fminf(gBallLumpFactor + 0.05f, 1.0f);
    const float s = gBall.scale.x;
    for (int i = 0; i < 3; i++) {
        ColSphere& sp = gBall.col->spheres[i + 1];
        sp.radius = (1.2f * SinWave(float(3 + i / 2), float(i), int32_t(gFrameCount)) + sp.targetRadius) * s *
                    gBallLumpFactor / 0.05f;
        const float k = s * gBallLumpFactor * 1.2f / 0.05f;
        sp.centre = VecScale(gBallLumpCentres[i], k);
        Vec3 t;
        VecRotateByQuat(&t, &sp.centre, &gBall.rotation);
        Actor& lump = gBallCopies[i];
        lump.position = VecAdd(gBall.position, t);
        lump.rotation = gBall.rotation;
        const float ls = sp.radius * 0.05f / 9.0f;
        lump.scale = {ls, ls, ls};
    }
    if (--gBallOverride == 0) {
        gBall.col->sphereCount = 1;
        for (Actor& lump : gBallCopies) RemoveActor(&lump);
    }
}

// The icon of a running ball power-up circles the ball (the vanish icon the hand once the ball
// has shrunk away).
void PowerUpIcon() {
    Actor& icon = gBallPowerUpIcon;
    // Types 1000 to 1014 stand for power-up kinds 0 to 14; anything else, such as the 0 set by
    // InitBall, means no icon.
    if (icon.type < 1000 || icon.type >= 1015) return;
    const int kind = icon.type - 1000;
    const bool vanish = icon.type == 1014;
    const float radius = vanish ? gHand.radius + 5.0f : BallRadius(0.0f) + 6.0f;
    const Vec3& centre = vanish && BallRadius(0.0f) <= 0.1f ? gHand.position : gBall.position;
    const float f = float(gFrameCount);
    Vec3 o{radius, 4.0f * sinf(f / 3.0f), 0.0f}, t;
    VecRotateY(&t, &o, -icon.angles.y);
    icon.position = VecAdd(centre, t);
    // One angle serves both the orbit and the icon's own turn; at 0.3 per run a circle takes about
    // 21 runs.
    icon.angles.y = WrapAngle(icon.angles.y + 0.3f);
    const float angles[3] = {icon.angles.x, icon.angles.y, icon.angles.z};
    EulerToQuat(&icon.rotation, angles);
    const int32_t timer = gPlayerStats.powerUpTimers[kind];
    if (timer < 30) icon.scale = {icon.scale.x - 0.01f, icon.scale.y - 0.01f, icon.scale.z - 0.01f};
    if (timer > 15 && gFrameCount % 2 == 0) {
        Vec3 up{0.0f, 5.0f, 0.0f};
        EffectSpawn(6, &icon.position, &up, nullptr, nullptr);
    }
}

void Recall() {
    if (gBallRecall <= 0) return;
    // The count only waits until it reaches 50; from then on the pull below runs on each call,
    // with gravity off.
    if (gBallRecall < 50) {
        gBallRecall++;
        return;
    }
    if (gNmeReleaseBall) gNmeReleaseBall();
    gBall.flags &= ~kActGravity;
    Vec3 to = VecSub(gHand.position, gBall.position);
    VecNormalize(&to);
    gBall.velocity = {gBall.velocity.x + to.x * 1.5f, gBall.velocity.y + to.y * 1.5f, gBall.velocity.z + to.z * 1.5f};
    const float speed = VecLength(gBall.velocity);
    if (speed > 0.6f) {
        // Takes off at most a tenth of the speed per run, so 5 becomes 4.5; only speeds just above
        // 0.6 come down to 0.6 itself. Against the 1.5 added above, a steady straight pull levels
        // out near 13.5.
        const float k = fmaxf(0.6f / speed, 0.9f);
        gBall.velocity = VecScale(gBall.velocity, k);
    }
}

// The burst ball: the hand mourns it, and a soft ball flies off deflating.
void Burst() {
    if (!gHandInvulnerable && gControlMode != 2) {
        if (HandState() != kHsBallLost) SetHandState(kHsBallLost);
        else gPlayerBlock.hintMode = 0;
    }
    gHand.velocity.y -= gGravity;
    if (gBallLossCountdown > 0) {
        gBall.flags &= ~(kActGravity | kActHitsActors);
        const bool hard = !gBall.beh || gBall.beh->squashMax == 0.0f;
        if (hard) {
            gBall.velocity = {0.0f, 0.0f, 0.0f};
        } else {
            Vec3 zero{0.0f, 0.0f, 0.0f};
            EffectSpawn(16, &gBall.position, &zero, nullptr, nullptr);
            if (gFrameCount % 4 == 0) {
                Vec3 d{float(Random(21)) - 10.0f, float(Random(21)) - 10.0f, float(Random(21)) - 10.0f};
                VecNormalize(&d);
                SquashActor(&gBall, &d, float(Random(4) + 4) / 10.0f, 10.0f);
                // The range of the random jumps widens as the countdown runs: 200 at 60 ticks
                // left, 500 at 30.
                const uint32_t S = uint32_t(2 * ((60 - gBallLossCountdown) * 5 + 100));
                gBall.velocity = {(float(Random(S)) - float(S / 2)) / 15.0f, float(Random(S)) / 50.0f,
                                  (float(Random(S)) - float(S / 2)) / 15.0f};
            }
        }
    }
}

}  // namespace

void RegisterBallLoops() { RegisterLoopSfxOwners(WalkBallLoops); }

void UpdateBallEffects() {
    // The crack pieces are scaled up from the ball by this offset, which grows with camera
    // distance: 0.002 up to a distance of 80, 0.01 from 400 on.
    float d = VecDist(&gBall.position, &gCameraEye.position) / 40000.0f;
    d = d < 0.002f ? 0.002f : d > 0.01f ? 0.01f : d;
    gBallCrackOffset += (d - gBallCrackOffset) * 0.25f;
    gBallUpgrade[kBallCrystal] = (gCheatMask & 1u << 4) ? 8 : -1;

    if (gBallDamageFlash == 0) {
        StopLoopSfx(&gBallHiss);
    } else {
        gBallDamageFlash--;
        Leak();
    }
    RollingSound();
    SpellCharge();
    if (gBallSnow == 0.0f && gBallBlendCounter <= 20)
        BlendBallTextures(Kind(), gBallPrevKind, float(gBallBlendCounter) / 20.0f);
    gBallBlendCounter++;

    // With a non-zero play mode the ball is held at its start point and the run ends here, before
    // the loss countdown, unless gBallReturnsWord points to a set value.
    if (gBallPlayMode && *gBallPlayMode != 0) {
        gBall.flags &= ~(kActGravity | kActHitsActors | kActHitsWorld);
        if (!(gBallReturnsWord && *gBallReturnsWord)) {
            if (gBallStartPoint) gBall.position = *gBallStartPoint;
            if (gBall.stats) gBall.stats->squashAmount = 0.0f, gBall.stats->wobbleCounter = 0;
            return;
        }
    }
    Snowball();

    const int16_t s = HandState();
    const float airDamp = gBall.beh ? gBall.beh->airDamp : 0.94f;
    // Under a hand with the pad at rest the loss is four times as large: an airDamp of 0.94 gives
    // a drag factor of 0.76.
    if ((s == kHsHold || s == kHsOnBall) && ActivePad().magnitude == 0.0f)
        gBall.groundDrag = fmaxf(1.0f - (1.0f - airDamp) * 4.0f, 0.0f);
    else
        gBall.groundDrag = airDamp;

    if (gBallHolderRelease > 0 && --gBallHolderRelease == 0) gBall.holder = nullptr;

    if (gBallKind == kBallCrystal && gBallState != kBallPopped) {
        if (gRenderMode == 0) {
            gBall.alpha = uint16_t(110.0f + 30.0f * sinf(float(gFrameCount) / 5.0f));
            if (gBall.shad) gBall.shad->alpha = uint8_t(fminf(1.8f * float(gBall.alpha), 255.0f));
        } else {
            gBall.alpha = 100;
        }
        if (gFrameCount % 3 == 0) {
            Vec3 at{gBall.position.x + float(Random(15)) - 7.0f, gBall.position.y + float(Random(15)) - 7.0f,
                    gBall.position.z + float(Random(15)) - 7.0f};
            Vec3 v{gBall.velocity.x, gBall.velocity.y + gGravity, gBall.velocity.z};
            EffectSpawn(10, &at, &v, nullptr, nullptr);
        }
    }
    Lumps();

    if (!(gBall.stats && gBall.stats->teleportCountdown) && !(gCheatMask & 1u << 7)) {
        // The collision radius decides the drawn size, 9 giving 0.05, so the ball has to be
        // resized through its sphere; a scale written elsewhere is replaced here.
        const float k = BallRadius(0.0f) * 0.05f / 9.0f;
        gBall.scale = {k, k, k};
        if ((gCheatMask & 1u << 9) && gPlayerStats.powerUpTimers[14] <= 0 && gBall.col) gBall.col->spheres[0].targetRadius = 20.0f;
    }
    PowerUpIcon();
    if (gBall.shad) gBall.shad->size = BallRadius(0.0f) * 0.85f;
    Recall();
    if (gBallState == kBallPopped) Burst();
    if (gBallLossCountdown > 0 && --gBallLossCountdown == 0) LoseLife();
    // The tick's contact bits have been read.
    gBallContactBits = 0;
}

// Only the part of ticks above 40 lets the lumps grow. With 100 they swell for 20 runs, stay full
// for 40 and shrink for 40; with 40 or fewer they stay at size 0.
void SetBallOverride(int32_t ticks) {
    for (Actor& lump : gBallCopies) AddActor(&lump);
    gBallOverride = ticks;
    gBallLumpFactor = 0.0f;
    if (gBall.col) gBall.col->sphereCount = 4;
}

void SpawnDebrisRing(Actor* actor, ObjectModel* model, int32_t count, float scale) {
    if (!actor || count <= 0) return;
    float angle = float(kPi);
    for (int32_t i = 0; i < count; i++, angle += float(kTwoPi) / float(count)) {
        Vec3 v{0.0f, 0.7f * float(Random(8) + 10), 0.7f * float(Random(6) + 5)}, t;
        VecRotateY(&t, &v, angle + (float(Random(11)) - 5.0f) / 20.0f);
        Effect* e = EffectSpawn(4, &actor->position, &t, nullptr, nullptr);
        // A failed spawn leaves a gap in the ring, since the angle moves on in the loop header;
        // with a count of 8 the pieces lie about 0.79 radians apart before the jitter.
        if (!e) continue;
        Actor& a = e->actor;
        a.countdown = int16_t(a.countdown - 4);
        a.groundDrag = 0.92f;
        a.flags |= 0x2000 | 0x10000;
        a.flags &= ~kActHitsWorld;
        a.model = model;
        const float k = float(Random(6) + 6) / 35.0f * scale;
        a.scale = VecScale(a.scale, k);
        a.alpha = uint16_t(actor == &gBall && gBallKind == kBallCrystal ? 100 : 255);
        a.angularVelocity = {float(Random(10)) / 5.0f, float(Random(10)) / 5.0f, 0.0f};
    }
}

void ShedSnow(float scale, float targetLoss, float radiusLoss) {
    if (gBallSnow > 0.7f) SpawnDebrisRing(&gBall, gStandardModels[kModelSnowBit], 8, scale);
    if (!gBall.col) return;
    ColSphere& s = gBall.col->spheres[0];
    s.targetRadius -= targetLoss;
    s.radius -= radiusLoss;
    // Snow ends when the target reaches the kind's radius: for a radius of 9, a loss of 3 takes a
    // target of 18 to 15 and keeps the snow, while 12 falls to 9 and ends it.
    if (s.targetRadius <= KindRadius()) {
        s.targetRadius = fmaxf(s.targetRadius, KindRadius());
        EndPowerUp(kPowerUpSnow);
    }
}

void CastBallUpgrade() {
    PlaySfxAt(176, &gBall.position, 100, 128);
    gBallSnow = 0.0f;
    const int8_t up = gBallUpgrade[Kind()];
    if (up >= 0) ApplyPowerUp(up, -1);
    gBallUpgradeCharge = -20;
    gBall.spin = {0.0f, 1.0f, 0.0f, 2.0f};
    EffectRingOfKind(&gBall.position, 5, 19);
}

void PlaceBallCrackPieces() {
    const int n = gBallCracks > kBallCrackPieces ? kBallCrackPieces : gBallCracks;
    for (int i = 0; i < n; i++) {
        Actor& p = gBallCrackPieces[i];
        p.position = gBall.position;
        p.scale = {gBall.scale.x + gBallCrackOffset, gBall.scale.y + gBallCrackOffset, gBall.scale.z + gBallCrackOffset};
        Quat t;
        AxisAngleToQuat(&t, &gBallCrackTurns[i]);
        QuatMultiply(&p.rotation, &gBall.rotation, &t);
        // Copying the ball's stats gives the pieces the same squash and wobble values as the ball.
        if (p.stats && gBall.stats) *p.stats = *gBall.stats;
    }
}

void SetBallVisible(int32_t flag) {
    gBall.alpha = flag ? 100 : 0;
    // Under snow or lumps the pieces keep the alpha they have, so showing the ball again does not
    // bring the cracks back with it.
    if (gBallSnow == 0.0f && gBallOverride == 0)
        for (Actor& p : gBallCrackPieces) p.alpha = gBall.alpha;
}

void KnockSnowOffBall() {
    PlaySfxAt(198, &gBall.position, 100, 128);
    // The debris is spawned at the ball's position, so it has to come before the ball is moved to
    // 100 above the hand; the puffs then mark the new place.
    SpawnDebrisRing(&gBall, gStandardModels[kModelSnowBit], 8, 5.0f);
    EndPowerUp(kPowerUpSnow);
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    gBall.position = {gHand.position.x, gHand.position.y + 100.0f, gHand.position.z};
    EffectPuffsToCamera(&gBall.position);
}
