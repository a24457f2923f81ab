// The enemies' tick: who is near enough to update, the hit effects (stunned, dying, the frog
// spell), the kill with its score and gem, the ball's hard touch, and letting go of the ball or
// the hand.
#include <cmath>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/progress.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "render/lights.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/banks.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/gems.h"
#include "core/namehash.h"

// Runs the enemies' ticks and settles what a hit does to them. NmeUpdateAll picks who is updated;
// NmeUpdate moves one enemy and then lets it die, stand stunned, go through the frog spell or
// think. The hit effects share the effectTicks counters: 0 is the stun, 1 dying, 2 the spell.
// ApplyEnemyHitEffect adds to them, RunHitEffects counts them down, and EndEnemyHitEffect acts
// when one reaches zero. Contacts with the ball or a slam dive lead to a stun, a touched flag or
// NmeKill.
void (*gNmeDropGemHook)(const Vec3* position) = nullptr;
int32_t gNmeGemsDropped = 0;
ObjectModel* gFrogModel = nullptr;

namespace {

// Good for one tick: BallHitsHard reads it, and NmeUpdateAll clears it on all enemies after the
// last update.
constexpr uint32_t kActTouchedByBall = 0x4000000;
constexpr int16_t kEffectStar = 19;

// Compares squared distances, with 40000 added to the square: a draw distance of 1000 gives
// 1040000, a reach of about 1020. Floating enemies, frame 0, a type 28 holding the ball and a type
// 9 whose loop still has a buffer pass at any distance.
bool Updated(const NmeRecord* e) {
    const Actor* a = &e->actor;
    if (a->beh && (a->beh->kindFlags & kActFloats)) return true;
    if (gFrameCount == 0) return true;
    const int64_t d = (int64_t)gDrawDistance;
    const double reach = (double)(d * d + 40000);
    if ((double)VecDistSq(&a->position, &gCameraEye.position) <= reach) return true;
    if (a->type == 28 && gBall.holder == a) return true;
    return a->type == 9 && e->loopA.buffer;
}

void Sfx(const NmeRecord* e, int16_t sample, int16_t volume, int16_t pitch) { PlaySfxAt(sample, &e->actor.position, volume, pitch); }

// Marks the drop first, so NmeKill will not ask for a second gem. The count goes up even when no
// hook is set.
void DropGem(NmeRecord* e) {
    e->flags |= kNmeGemDropped;
    gNmeGemsDropped++;
    const Vec3 at = {e->actor.position.x, e->actor.position.y + 3.0f, e->actor.position.z};
    if (gNmeDropGemHook) gNmeDropGemHook(&at);
}

// Each world has a block of four track numbers from 32 on, so world 2 starts at 40; Random(2)
// picks within the block.
void VictorySong() { SetMusicTrack(32 + 4 * gWorld + (int32_t)Random(2)); }

void Debris(NmeRecord* e) {
    for (int i = 0; i < 10; i++) {
        Vec3 v = {(float)Random(21) - 10.0f, (float)Random(10) + 5.0f, (float)Random(21) - 10.0f};
        if (e->actor.type == 9) v.x *= 1.6f, v.z *= 1.6f;
        Effect* fx = EffectSpawn(2, &e->actor.position, &v, nullptr, nullptr);
        if (fx && e->actor.type == 9) {
            fx->sprite.r = 255, fx->sprite.g = 0, fx->sprite.b = 0;
            fx->sprite.width = (uint16_t)(fx->sprite.width * 2), fx->sprite.height = (uint16_t)(fx->sprite.height * 2);
            fx->actor.flags &= ~0x1u;
            fx->actor.groundDrag = 1.0f;
        }
    }
    const Vec3 still = {0.0f, 0.0f, 0.0f};
    EffectSpawn(14, &e->actor.position, &still, nullptr, nullptr);
    EffectSpawn(15, &e->actor.position, &still, nullptr, nullptr);
}

void KillEffects(NmeRecord* e) {
    Actor* a = &e->actor;
    const Vec3 still = {0.0f, 0.0f, 0.0f};
    // An enemy killed under the spell gives only stars and a sound. The boss's lost health, the
    // debris and the victory songs below are all passed over.
    if (e->effectTicks[2] != 0) {
        EffectRingOfKind(&a->position, 5, kEffectStar);
        Sfx(e, 69, 100, 128);
        return;
    }
    if (a->type > 42) EffectSpawn(5, &a->position, &still, nullptr, nullptr);
    EffectRingOfKind(&a->position, 5, kEffectStar);
    switch (a->type) {
        case 10: case 12: case 15: case 19: case 43: Sfx(e, 69, 100, 128); break;
        case 28: case 36: case 37:
            if (a->type == 28) Sfx(e, 27, 100, 128);
            if (a->type == 37) VictorySong();
            if (a->type != 28) Sfx(e, 69, 100, 100);
            // Types 28, 36 and 37 each cost record 0 one point of health when they die.
            if (gNmeCount > 0 && gNmeArray[0].actor.stats && gNmeArray[0].actor.stats->health > 0)
                gNmeArray[0].actor.stats->health--;  // the boss's strength never wraps below nothing
            if (gNmeCount > 0) gNmeArray[0].statsCounter = 20;
            Debris(e);
            break;
        case 9: Debris(e); break;
        case 35: EffectSmokeRingScaled(&a->position, 4, 0.0f, 5.0f); break;
        case 39: {
            VictorySong();
            if (Projectile* bomb = NewProjectile(15)) {
                bomb->body.position = a->position;
                bomb->body.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
                LinkProjectile(bomb);
            }
            break;
        }
        case 40:
            VictorySong();
            EffectSmokeRingScaled(&a->position, 4, 0.0f, 5.0f);
            EffectRingOfKind(&a->position, 5, 8);
            break;
        default: break;
    }
}

// Only positive counters run, so an effect ends once, on the tick its counter goes from 1 to 0.
// Setting a counter to 1 therefore asks for its end on the next pass.
void RunHitEffects(NmeRecord* e) {
    for (int16_t kind = 0; kind < 3; kind++) {
        if (e->effectTicks[kind] <= 0) continue;
        if (--e->effectTicks[kind] == 0) EndEnemyHitEffect(&e->actor, kind);
    }
}

// The speed must be above 5, not equal to it. A held ball counts only while the pick-up block is
// set and the player is not blinking.
bool BallHitsHard(const NmeRecord* e) {
    return (e->flags & kNmeBowled) && (e->actor.flags & kActTouchedByBall) && gBallKind == 1 && gBall.speed > 5.0f &&
           (!gBall.holder || (gPlayerBlock.pickUpBlock && gPlayerStats.blinkTicks == 0));
}

void TryRide(NmeRecord* e) {
    Actor* a = &e->actor;
    const int16_t st = HandState();
    if (st == HS_BALL_LOST || st == HS_RIDE || st == HS_RELEASE_BALL || st == HS_HURT || st == HS_SLAM_DIVE) return;
    if (HandHoldingBall() || gPlayerBlock.changedForm != 0) return;
    const float above = gHand.position.y - a->position.y;
    // The hand must be above the enemy by less than 40 and within 20 sideways: 39 up and 19 across
    // mounts, 40 up does not.
    if (!(above > 0.0f && above < 40.0f) || VecDistXZ(&gHand.position, &a->position) >= 20.0f) return;
    gHand.holder = a;
    gPlayerBlock.pickUpBlock = 0;
    SetHandState(HS_RIDE);
    PlayAnim(a, 5, 1, 0, 0.0f);
    // Clears the stun directly instead of through EndEnemyHitEffect, so the loops that the stun
    // stopped are not started again.
    e->effectTicks[0] = 0;
}

// Grows halfway toward the scale; grown back into its own form, the spell ends next tick.
void Grow(NmeRecord* e, float to, bool endsSpell) {
    Actor* a = &e->actor;
    // Halving the gap never quite closes it, so the last thousandth is snapped. From 0 towards
    // 0.05 the gap is under 0.001 after six halvings.
    if (fabsf(a->scale.x - to) < 0.001f) {
        a->scale = {to, to, to};
        if (endsSpell) e->effectTicks[2] = 1;
        return;
    }
    a->scale.x += (to - a->scale.x) * 0.5f;
    a->scale.y = a->scale.z = a->scale.x;
}

// Shrinks by half; true once the enemy has shrunk to nothing.
bool Shrink(NmeRecord* e) {
    Actor* a = &e->actor;
    a->scale.x *= 0.5f;
    a->scale.y = a->scale.z = a->scale.x;
    // From a scale of 0.05 the sixth call leaves about 0.0008 and returns true.
    return a->scale.x <= 0.001f;
}

}  // namespace

void NmeUpdateAll() {
    for (int32_t i = 0; i < gNmeCount; i++) {
        NmeRecord* e = &gNmeArray[i];
        UpdateLoopSfx(&e->loopA);
        UpdateLoopSfx(&e->loopB);
        // An enemy too far away to update still has its sprites put at its position, so they are
        // not left behind.
        if (Updated(e)) NmeUpdate(i);
        else if (e->actor.model) NmeMoveSprites(e->actor.model->root, &e->actor.position);
    }
    // A second pass, so that a touch flagged during one enemy's update stays visible until all the
    // others have had theirs.
    for (int32_t i = 0; i < gNmeCount; i++) {
        gNmeArray[i].flags &= ~kNmeTouched;
        gNmeArray[i].actor.flags &= ~kActTouchedByBall;
    }
}

// Walks siblings in the loop and children by recursion. A null node ends either, so a model
// without a root is no trouble.
void NmeMoveSprites(ModelNode* node, const Vec3* p) {
    for (; node; node = node->sibling) {
        for (int32_t i = 0; node->sprites && i < node->spriteCount; i++)
            if (Sprite* s = node->sprites[i].sprite) {
                s->position[0] = p->x;
                s->position[1] = p->y;
                s->position[2] = p->z;
            }
        NmeMoveSprites(node->child, p);
    }
}

void NmeUpdate(int32_t index) {
    if (index < 0 || index >= gNmeCount) return;
    NmeRecord* e = &gNmeArray[index];
    Actor* a = &e->actor;
    // Dead and frozen enemies do nothing but run down statsCounter.
    if (a->lifeState == 0 || (e->flags & kNmeFrozen)) {
        if (e->statsCounter != 0) e->statsCounter--;
        return;
    }
    // Once a type 8 has all but stopped spinning, its stun is cut to 1, whatever was left.
    // RunHitEffects just below takes it to 0, so the enemy can think in this same tick, from the
    // start of its normal list.
    if (a->type == 8 && fabsf(a->spin.angle) <= 0.05f) {
        e->effectTicks[0] = 1;
        e->list = e->normal;
        NMESetInstruction(e, 0, 1);
    }
    RunHitEffects(e);
    if (gBallCarrier == a) gBallCarrierYaw = a->angles.y;
    // Speed and ground contact are saved before UpdateActor changes them, so the tick can tell a
    // landing from standing.
    e->lastVelocityY = a->velocity.y;
    e->wasOnGround = a->col ? a->col->onGround : 0;
    UpdateActor(a);
    if (BallHitsHard(e)) NmeBallContact(e);
    // Only one branch runs: dying beats stunned, and stunned beats the frog spell. The counters
    // still run down together, so a stun uses up spell time.
    if (a->lifeState == 0) {
        StopLoopSfx(&e->loopA);
        StopLoopSfx(&e->loopB);
    } else if (e->effectTicks[1] > 0) {
        NmeDyingTick(e);
    } else if (e->effectTicks[0] > 0) {
        Vec3 p = a->position;
        // Type 32 wears the stars 20 above sphere 1, which its set-up ties to the head part; the
        // others wear them one radius up.
        if (a->type == 32 && a->col) p = {a->col->spheres[1].centre.x, a->col->spheres[1].centre.y + 20.0f, a->col->spheres[1].centre.z};
        else p.y += a->radius;
        NmeStunStars(&p);
    } else if (e->effectTicks[2] > 0) {
        NmeFrogSpell(e);
    } else {
        NMEThink(e);
    }
    if (a->type == 29 && a->lifeState != 0) TryRide(e);
}

// Two stars sit opposite each other, 15 out, and bob in opposite directions. Turning a third of a
// radian per frame, they go round in about 19 frames.
void NmeStunStars(const Vec3* p) {
    const float bob = 5.0f * sinf((float)gFrameCount / 2.0f);
    const Vec3 offsets[2] = {{0.0f, bob, 15.0f}, {0.0f, -bob, -15.0f}};
    const Vec3 still = {0.0f, 0.0f, 0.0f};
    for (const Vec3& v : offsets) {
        Vec3 turned;
        VecRotateY(&turned, &v, (float)gFrameCount / 3.0f);
        Vec3 at = {p->x + turned.x, p->y + turned.y, p->z + turned.z};
        EffectSpawn(kEffectStar, &at, &still, nullptr, nullptr);
    }
}

// Shrinks the enemy a little each tick: after ten ticks the scale is at about 54 percent and the
// sphere targets, which shrink more slowly, at about 66. The end comes from the counter, not from
// the size.
void NmeDyingTick(NmeRecord* e) {
    Actor* a = &e->actor;
    a->scale = VecScale(a->scale, 0.94f);
    if (a->shad) a->shad->size *= 0.94f;
    if (a->col)
        for (ColSphere& s : a->col->spheres) s.targetRadius *= 0.96f;
    const Vec3 base[3] = {{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    const float angle[3] = {(float)gFrameCount / 6.0f, (float)gFrameCount / 4.0f, (float)gFrameCount / 5.0f};
    const int8_t axis[3] = {1, 0, 2};
    Vec3 outer[3], inner[3];
    for (int i = 0; i < 3; i++) {
        Vec3 d;
        VecRotateAxis(&d, &base[i], angle[i], axis[i]);
        outer[i] = {a->position.x + d.x * a->radius * 1.5f, a->position.y + d.y * a->radius * 1.5f, a->position.z + d.z * a->radius * 1.5f};
        // The inner ends lie one unit from the centre and the outer ones at 1.5 radii. The six
        // bolts are three spokes and the three lines joining their outer ends.
        inner[i] = VecAdd(a->position, d);
    }
    const Vec3* ends[6][2] = {{&outer[0], &inner[0]}, {&outer[1], &inner[1]}, {&outer[2], &inner[2]},
                              {&outer[2], &outer[1]}, {&outer[1], &outer[0]}, {&outer[2], &outer[0]}};
    const auto Channel = []() {
        // Clamped before the cast, because 200 + 120 - 60 = 260 would wrap to 4 in a byte.
        const int32_t c = 200 + (int32_t)Random(121) - 60;
        return (uint8_t)(c <= 0 ? 0 : c > 254 ? 255 : c);
    };
    for (auto& end : ends) {
        const uint8_t r = Channel(), g = Channel(), b = Channel();
        AddBolt(end[0], end[1], r, g, b, 6, 1, 8, 4.0f, 0.7f);
    }
}

void NmeKill(NmeRecord* e) {
    if (!e) return;
    Actor* a = &e->actor;
    // A type outside the table falls back to entry 0, which scores nothing.
    const int32_t type = a->type >= 0 && a->type < kNmeTypes ? a->type : 0;
    AddScore(gNmeTypeTable[type].points);
    e->flags &= ~kNmeHandSafe;
    StopLoopSfx(&e->loopA);
    StopLoopSfx(&e->loopB);
    if ((e->flags & kNmeGem) && !(e->flags & kNmeGemDropped)) DropGem(e);
    if (gBall.holder == a) {
        ResetBallState(5);
        gBall.flags |= 0x18;
    }
    a->lifeState = 2;
    KillEffects(e);
}

// With 200 ticks, the enemy shrinks, becomes a frog and grows again; once fewer than 50 are left,
// the frog shrinks, the old form returns and grows to full scale. An enemy that has not yet
// changed by then simply grows back.
void NmeFrogSpell(NmeRecord* e) {
    Actor* a = &e->actor;
    NmeFrogHop(e);
    // The way back takes the model name and set-up from this type, so a->type must keep the
    // enemy's own type while it is a frog.
    const int32_t own = a->type;
    if (!(e->flags & kNmeFrog)) {
        if (e->effectTicks[2] < 50) {
            Grow(e, gNmeTypeTable[own].scale, true);
            return;
        }
        if (!Shrink(e)) return;
        RemoveActor(a);
        NmeFreeUnique(e, own);
        a->model = gFrogModel;
        if (gLevel != 23) SetFade(0, 200, 0, 250);
        // The set-up replaces the record's flags, so the gem bits are carried over by hand; a frog
        // killed before it turns back can then still drop its gem.
        const uint32_t gems = e->flags & (kNmeGem | kNmeGemDropped);
        NmeChangeType(e, kNmeFrogType);
        e->flags |= kNmeFrog | gems;
        EffectRingOfKind(&a->position, 5, kEffectStar);
        if (gBallCarrier == a) NmeReleaseBall();
        if (gPlayerBlock.ridden == a) NmeReleaseHand();
        // NmeFrogHop uses state as the number of extra rounds of animation 5 before a hop, so on
        // level 23 the index staggers the frogs.
        e->state = gLevel == 23 && a->stats ? a->stats->enemyIndex : 0;
        a->angles.x = a->targetAngles.x = a->angles.z = a->targetAngles.z = 0.0f;
        if (a->stats) a->stats->squashAmount = 0.0f;
        PlayAnim(a, 5, 0, 0, 0.0f);
        return;
    }
    if (e->effectTicks[2] >= 50) {
        Grow(e, gNmeTypeTable[kNmeFrogType].scale, false);
        return;
    }
    if (!Shrink(e)) return;
    RemoveActor(a);
    NmeFreeUnique(e, kNmeFrogType);
    FindObject(&a->model, NameHash(gNmeModelNames[own]), gNmeModelNames[own], 0);
    e->flags &= ~kNmeFrog;
    EffectRingOfKind(&a->position, 5, kEffectStar);
    NmeChangeType(e, own);
    NMESetInstruction(e, 0, 1);
    if (a->anim) a->anim->frame = 1.0f;
    // Needs the spheres of the restored form, so it comes after the change. A reach of 17 below
    // the position lifts the enemy by 10.
    a->position.y += NmeTopHeight(e) - 7.0f;
}

// Steps through a hop by animation number: 5 waits, 10 crouches, 7 is the flight, then 8 leads
// back to 5. Nothing changes until the current animation has ended, and on the ground the sideways
// speed halves each tick.
void NmeFrogHop(NmeRecord* e) {
    Actor* a = &e->actor;
    const int32_t cur = a->anim ? a->anim->current : -1;
    if (cur == 5 && AnimAtFrame(35.0f, a)) Sfx(e, 218, 50, 118);
    const bool ground = a->col && a->col->onGround;
    if (ground) a->velocity.x *= 0.5f, a->velocity.z *= 0.5f;
    if (!AnimEnded(a->anim)) return;
    switch (cur) {
        case 5:
            if (e->state == 0) {
                PlayAnim(a, 10, 0, 0, 0.0f);
            } else {
                e->state--;
                PlayAnim(a, 5, 0, 0, 0.0f);
            }
            break;
        case 7:
            // Still in the air, it stays in 7 and asks again next tick. Landing sets three more
            // waits and turns the frog by 1.2 radians.
            if (ground) {
                PlayAnim(a, 8, 0, 0, 0.0f);
                PlayAnim(a, 5, 0, 1, 0.0f);
                e->state = 3;
                a->targetAngles.y = WrapAngle(a->targetAngles.y + 1.2f);
            }
            break;
        case 10:
            PlayAnim(a, 7, 0, 0, 0.0f);
            a->velocity.y = 8.0f;
            Sfx(e, 104, 50, 110);
            AccelerateActor(a, 4.0f, 50.0f);
            break;
        default: break;
    }
}

void NmeBallTouch(Actor* actor) {
    NmeRecord* e = NmeOfActor(actor);
    if (!e || actor->lifeState != 1) return;
    // A vulnerable or frog-spelled enemy dies at any contact; the no-contact flag only keeps
    // the others' contacts from the ball's reactions.
    if ((e->flags & kNmeVulnerable) || e->effectTicks[2] > 0) NmeKill(e);
    else if (!(e->flags & kNmeNoBallContact)) NmeBallContact(e);
}

// The touched flag is set even when the diver hits the carrier, who is otherwise left alone.
bool NmeSlamDive(Actor* actor, bool carrier) {
    NmeRecord* e = NmeOfActor(actor);
    if (!e) return false;
    e->flags |= kNmeTouched;
    if (carrier) return false;
    if (!(e->flags & kNmeNoBallContact)) NmeBallContact(e);
    // A vulnerable or frog-spelled enemy dies of the dive.
    if ((e->flags & kNmeVulnerable) || e->effectTicks[2] != 0) {
        NmeKill(e);
        return true;
    }
    return false;
}

void NmeBallContact(NmeRecord* e) {
    Actor* a = &e->actor;
    const bool ground = a->col && a->col->onGround;
    const auto Stun = [&]() {
        // ApplyEnemyHitEffect adds to the counter, so it is cleared first: a hit with 40 ticks
        // left gives 100, not 140.
        e->effectTicks[0] = 0;
        ApplyEnemyHitEffect(a, 0, 100);
    };
    switch (a->type) {
        case 19:
            if (ground) e->flags |= kNmeTouched;
            break;
        case 27:
            if (gBall.holder == a) e->flags |= kNmeTouched;
            else Stun();
            break;
        case 30: case 41: e->flags |= kNmeTouched; break;
        case 43: NmeKill(e); break;
        default:
            // In the air only type 17 is affected. Otherwise types below 44 are stunned and the
            // rest die.
            if (!ground && a->type != 17) break;
            if (a->type < 44) Stun();
            else NmeKill(e);
            break;
    }
}

void NmeReleaseBall() {
    if (!gBallCarrier) return;
    // The carrier may be a shot rather than an enemy: only an enemy gets the enemy steps.
    if (NmeRecord* e = NmeOfActor(gBallCarrier)) {
        // An attack cut short goes back to the normal list and restarts the instruction at the
        // current index.
        if (e->attackFrames != 0) {
            NMEResumeNormal(e);
            NMESetInstruction(e, e->index, 0);
        }
        if (e->actor.type == 41) {
            if (e->actor.anim) e->actor.anim->loop = 0;
            // Old queued animations must go first, or they would play before the 11, 6, 1 sequence
            // set below.
            ClearAnimQueue(&e->actor);
            e->wait = 40;
            PlayAnim(&e->actor, 11, 0, 0, 0.0f);
            PlayAnim(&e->actor, 6, 0, 1, 0.0f);
            PlayAnim(&e->actor, 1, 0, 1, 0.0f);
        }
        // Raises the cool-down to at least 60 and keeps a longer one.
        if (e->coolDown <= 60) e->coolDown = 60;
    }
    ResetBallState(1);
}

// The enemy's attack is ended first, then the hand is let go: a ride or a grab ends in a jump off,
// and other states are halted.
void NmeReleaseHand() {
    if (!gPlayerBlock.ridden) return;
    if (NmeRecord* e = NmeOfActor(gPlayerBlock.ridden)) {
        if (e->attackFrames != 0) {
            NMEResumeNormal(e);
            NMESetInstruction(e, e->index, 0);
        }
    }
    const int16_t st = HandState();
    if (st == HS_RIDE || st == HS_GRAB_CREATURE) JumpOffRide();
    else HaltHand(1);
}

// Gives how far the counted spheres reach below the enemy's position, not above it. An offset of
// -10 with a target radius of 10 gives 20. Without collision data, or with all spheres higher up,
// the result is 0.
float NmeTopHeight(NmeRecord* e) {
    const Actor* a = &e->actor;
    float top = 0.0f;
    if (!a->col) return top;
    const int n = a->col->sphereCount < kColSpheres ? a->col->sphereCount : kColSpheres;
    for (int i = 0; i < n; i++) {
        const ColSphere& s = a->col->spheres[i];
        float h;
        if (s.flags & kSphereCentred) h = s.targetRadius;
        else if (s.flags & kSphereWorldPosition) h = a->position.y - s.centre.y + s.targetRadius;
        else h = s.targetRadius - s.centre.y;
        if (h > top) top = h;
    }
    return top;
}

// Adds ticks to whatever is left of the same effect. Actors that are not enemies, kinds outside 0
// to 2 and type 31 are ignored.
void ApplyEnemyHitEffect(Actor* enemy, int16_t kind, int16_t amount) {
    NmeRecord* e = NmeOfActor(enemy);
    if (!e || kind < 0 || kind > 2 || enemy->type == 31) return;
    // A counter that wrapped would end the effect at once.
    const int32_t sum = (int32_t)e->effectTicks[kind] + amount;
    e->effectTicks[kind] = (int16_t)(sum > INT16_MAX ? INT16_MAX : sum < INT16_MIN ? INT16_MIN : sum);
    if (kind == 0) {
        if (e->loopA.buffer) StopLoopSfx(&e->loopA);
        if (e->loopB.buffer) StopLoopSfx(&e->loopB);
        return;
    }
    if (kind != 2) return;
    // Takes the spell back off: the counter goes to zero and the given sphere aims for the
    // behaviour row's radius again.
    const auto Immune = [](NmeRecord* n, int sphere) {
        if (n->actor.col && n->actor.beh) n->actor.col->spheres[sphere].targetRadius = n->actor.beh->radius;
        n->effectTicks[2] = 0;
    };
    if (gLevel == 23) {
        if (enemy->type == 40) {
            Immune(e, 7);
        } else if (gNmeCount > 2 && gNmeArray[1].effectTicks[2] == 0 && gNmeArray[2].effectTicks[2] == 0) {
            // The ticks were added above, so a non-zero hit on record 1 or 2 does not come here.
            // While neither is under the spell, it is cancelled on record 0.
            Immune(&gNmeArray[0], 7);
        } else {
            // Replaces the amount. The next count makes it 49, below the 50 that NmeFrogSpell
            // tests, so a frog starts turning back.
            e->effectTicks[2] = 50;
        }
    } else if (enemy->type == 33 || enemy->type == 38) {
        Immune(e, 0);
    }
}

// A finished stun restarts the loops from their stored sample, volume and pitch, except for type
// 32. A finished dying counter kills; the frog spell needs nothing, as Grow has already restored
// the scale.
void EndEnemyHitEffect(Actor* enemy, int16_t kind) {
    NmeRecord* e = NmeOfActor(enemy);
    if (!e) return;
    if (kind == 0 && enemy->type != 32) {
        for (LoopSfx* l : {&e->loopA, &e->loopB})
            if (l->sample) StartLoopSfx(l, (int16_t)l->sample, (int16_t)l->baseVolume, &enemy->position, (int16_t)l->pitch);
    } else if (kind == 1) {
        NmeKill(e);
    }
}
