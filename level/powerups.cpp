// Power-ups: the pick-up list, the shrink and the comeback of a taken pick-up, its sparkle, the
// pick-up by the hand, the fifteen timers and what applying and ending each kind does.
#include "level/powerups.h"

#include <cmath>

#include "audio/sound.h"
#include "core/bytes.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "core/progress.h"
#include "level/gems.h"
#include "level/levelfile.h"
#include "enemies/enemies.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/banks.h"
#include "world/effects.h"

// Pick-ups live in a ring list around gPowerUpList.head, and each kind's running time sits in
// gPlayerStats.powerUpTimers. UpdatePowerUps drives both: it animates the pick-ups, hands those
// near the hand to TakePowerUp, then counts the timers down and calls EndPowerUp as they run out.
// TakePowerUp either starts a casting state on the hand or calls ApplyPowerUp directly.
// ApplyPowerUp and EndPowerUp are a pair that change the shared hand, ball and icon actors, so
// what one sets the other has to put back. InitPowerUpList must run before a pick-up is added.
PowerUpList gPowerUpList;

// Indexed by kind, in step with the timers. A kind whose name is empty gets no model from
// PowerUpModel and is refused by NewPowerUp, though ApplyPowerUp can still start it.
const char* const gPowerUpModels[kPowerUpKinds] = {
    "rblades.ndo", "death.ndo",   "frogspell.ndo", "sticky.ndo", "hercules.ndo",
    "fast.ndo",    "blades.ndo",  "bowling.ndo",   "power.ndo",  "bearing.ndo",
    "beach.ndo",   "",            "",              "boomer.ndo", "vanish.ndo",
};

namespace {
constexpr uint32_t kPowerUpActorFlags = 0x10104;
constexpr uint32_t kIconActorFlags = 0x10004;
constexpr uint32_t kHandSticky = 0xC000;
constexpr int16_t kPickUpSample = 147;
constexpr int16_t kHandChangeSample = 146;
constexpr float kPowerUpBaseScale = 0.4f;

// Zero means not running, a positive value is the number of updates left, and a negative value
// runs without end because UpdatePowerUps only counts values above 1 and ends at exactly 1.
int32_t& Timer(int32_t kind) { return gPlayerStats.powerUpTimers[kind]; }

void SetScaleAll(Actor* a, float s) { a->scale = {s, s, s}; }

// Alpha and target are set together, so the shadow changes at once with no difference left to
// fade. An actor without a shadow component is left alone.
void SetShadowAlpha(Actor* a, uint8_t alpha) {
    if (a->shad) a->shad->alpha = a->shad->targetAlpha = alpha;
}

ObjectModel* PowerUpModel(int32_t kind) {
    if (kind < 0 || kind >= kPowerUpKinds || !gPowerUpModels[kind][0]) return nullptr;
    ObjectModel* model = nullptr;
    FindObject(&model, NameHash(gPowerUpModels[kind]), gPowerUpModels[kind], 1);
    return model;
}

// An icon loses its model and leaves the lists.
void DropIcon(Actor* icon) {
    // The model pointer doubles as the mark that the icon is listed, so a second drop does nothing
    // and InitPowerUpActor can fill the actor again later.
    if (!icon->model) return;
    icon->model = nullptr;
    RemoveActor(icon);
}

void HandChangeShow() {
    EffectPuffsToCamera(&gHand.position);
    PlaySfxAt(kHandChangeSample, &gHand.position, 100, 200);
}


// The ball takes a row of the motion table: its flags swap the old row's kind flags for the new.
void BallTakesRow(int32_t row) {
    // The old row's flags must be cleared while gBall.beh still points at it. Flags outside the
    // two rows' kindFlags survive the swap.
    if (gBall.beh) gBall.flags &= ~gBall.beh->kindFlags;
    gBall.beh = &gActBehTable[row];
    gBall.flags |= gBall.beh->kindFlags;
}

void BallSphereTarget(float r) {
    if (gBall.col) gBall.col->spheres[0].targetRadius = r;
}
}  // namespace

void HideCrackPieces(bool hide) {
    for (Actor& piece : gBallCrackPieces) piece.alpha = hide ? 0 : 100;
}

void InitPowerUpList() {
    // An empty list is the head linked to itself, which lets adding and removing work without
    // special cases for the ends.
    gPowerUpList.head.next = gPowerUpList.head.prev = &gPowerUpList.head;
    gPowerUpList.count = 0;
}

void AddPowerUp(PowerUp* p) {
    // A non-null next link means the pick-up is already listed, so adding it twice neither breaks
    // the ring nor counts it twice. A new record must therefore arrive with null links.
    if (p->next) return;
    PowerUp* head = &gPowerUpList.head;
    p->next = head->next;
    p->prev = head;
    head->next->prev = p;
    head->next = p;
    gPowerUpList.count++;
}

void RemovePowerUp(PowerUp* p) {
    if (p->next) {
        p->prev->next = p->next;
        p->next->prev = p->prev;
        p->next = p->prev = nullptr;
        gPowerUpList.count--;
    }
    // The actor leaves the actor lists before its components are freed, and the record goes last
    // because the actor is embedded in it. The caller's pointer is dead after this call.
    RemoveActor(&p->actor);
    FreeActorComponents(&p->actor, kFreeAllComponents);
    Jfree(&p);
}

// Builds a pick-up that is present and can be taken at once. Returns null for a kind without a
// model name, a model that cannot be found or a failed allocation, so callers must accept null, as
// SetPuzzlePowerUp does.
PowerUp* NewPowerUp(uint8_t kind, const Vec3* position, uint16_t respawn, uint16_t parameter) {
    if (kind >= kPowerUpKinds || !gPowerUpModels[kind][0]) {
        DebugPrintf("WARNING!! Power-up of kind %d has no pick-up, refused\n", kind);
        return nullptr;
    }
    ObjectModel* model = PowerUpModel(kind);
    if (!model) return nullptr;  // the level is unplayable now
    PowerUp* p = static_cast<PowerUp*>(Jalloc(sizeof(PowerUp), 1, "Collect"));
    if (!p) return nullptr;
    p->kind = kind;
    p->respawn = respawn;
    p->parameter = parameter;
    Actor* a = &p->actor;
    a->model = model;
    ActorAddComponents(a, kCompAnim | kCompShad);
    a->position = a->prevPosition = *position;
    if (a->anim) PlayAnim(a, 0, 1, 0, 1.0f);
    p->baseScale = kPowerUpBaseScale;
    SetScaleAll(a, kPowerUpBaseScale);
    // One above the resting alpha on purpose of the arithmetic in StepPowerUp: the halved integer
    // difference is 0 at 100, since (101 - 100) / 2 is 0, so the alpha settles at 100.
    p->targetAlpha = 101;
    a->type = kActorPowerUp;
    a->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    // Squared distance, compared directly with VecDistSq: the hand takes the pick-up when closer
    // than 20 units.
    p->radiusSq = 400.0f;
    p->present = 1;
    a->flags = kPowerUpActorFlags;
    if (Act_Shad* s = a->shad) {
        Platform* platform = nullptr;
        s->drop = FindFloor(position, &s->floor, &platform, nullptr);
        s->size = 10.0f;
        s->alpha = s->targetAlpha = 255;
        s->alphaStep = 30;
    }
    AddActor(a);
    AddPowerUp(p);
    return p;
}

void InitPowerUpActor(Actor* actor, int32_t kind, float scale) {
    // An icon that already has a model is kept as it is. To show another kind on the same actor,
    // the old icon has to be dropped first.
    if (actor->model) return;
    ObjectModel* model = PowerUpModel(kind);
    if (!model) return;
    actor->model = model;
    actor->flags = kIconActorFlags;
    actor->type = (int16_t)(1000 + kind);
    actor->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    SetScaleAll(actor, scale);
    // The spell icon and the ball's icon start half a turn apart when the other one is already
    // showing, so they do not overlap while circling. With one at 1.0 radian, the new one starts
    // at 1.0 + pi, wrapped.
    Actor* spell = &gPlayerBlock.spellActor;
    if (actor == spell && gBallPowerUpIcon.model)
        actor->angles.y = WrapAngle(gBallPowerUpIcon.angles.y + kPi);
    else if (actor == &gBallPowerUpIcon && spell->model)
        actor->angles.y = WrapAngle(spell->angles.y + kPi);
    AddActor(actor);
}

// The snowball: the ball's look, motion row 5, no cracks showing.
static void MakeSnowball() {
    PrepareBallTextureBlend(5);
    gBallSnow = 1.0f;
    // Only the row pointer changes; the ball keeps the kind flags of its former row. EndSnowball
    // likewise restores the pointer without touching flags, so the two must stay matched.
    gBall.beh = &gActBehTable[5];
    HideCrackPieces(true);
}

static void ApplyBallKind(int32_t kind) {
    if (kind == kPowerCrystal) {
        // Has to be tested before the EndPowerUp below, which resets gBallSnow to 0 and would lose
        // the debris.
        if (gBallSnow != 0.0f) SpawnDebrisRing(&gBall, gStandardModels[kModelSnowBit], 8, 1.0f);
        gCheatMask &= ~(1u << 7);
    }
    // A snowball points gBall.beh at row 5 without carrying that row's flags. Ending it first puts
    // the pointer back on the row of gBallKind, so BallTakesRow clears the flags of the right row.
    EndPowerUp(kPowerSnow);
    // The ball kinds follow one another in the same order as the motion rows: kind 8 takes row 2.
    // Row 0 is the plain ball that EndPowerUp returns to.
    const int32_t row = kind - 6;
    if (!gBallOverride) PrepareBallTextureBlend(row);
    BallTakesRow(row);
    BallSphereTarget(gActBehTable[row].radius);
    SetShadowAlpha(&gBall, 255);
    SetBallKind(row);
    gBall.groundDrag = gLevel == kLevelPrehistBoss ? 1.0f : gActBehTable[row].airDamp;
    HideCrackPieces(kind == kPowerCrystal);
}

// Starts the effect of a kind, with parameter as its time in updates, negative for no end. Kind 0
// and kPowerNone never set a timer here.
void ApplyPowerUp(int32_t kind, int32_t parameter) {
    // The kinds index the models and the timers: a level file or a script that names another is refused.
    if (kind < kPowerNone || kind >= kPowerUpKinds) {
        DebugPrintf("ApplyPowerUp: no power-up of kind %d\n", kind);
        return;
    }
    // The first snow bypasses the timers altogether: gBallSnow alone says that the snowball is on,
    // and EndPowerUp checks it before looking at the timer.
    if (kind == kPowerSnow && gBallSnow == 0.0f) {
        MakeSnowball();
        return;
    }
    if (kind > 0) {
        // Taken again while it runs: more time (or no end), never the effect a second time.
        int32_t& timer = Timer(kind);
        // With 100 updates left, a parameter of 300 makes 400, while -1 replaces the count and the
        // effect stays until something ends it.
        if (timer != 0) {
            timer = parameter < 0 ? parameter : timer + parameter;
            return;
        }
        timer = parameter;
    }
    PlayerBlock& pb = gPlayerBlock;
    switch (kind) {
        case kPowerBladesSpell:
        case kPowerDeath:
        case kPowerFrog:
            // The three spells share spellActor and spellKind. Ending the others drops the icon
            // and sets kNoSpell, so it must come before the new icon and kind are set, or it would
            // wipe them.
            for (int32_t other = 0; other <= 2; other++)
                if (other != kind) EndPowerUp(other);
            if (kind != 0) InitPowerUpActor(&pb.spellActor, kind, 0.2f);
            gPlayerStats.spellKind = kind;
            break;
        case kPowerSticky:
            gHand.flags |= kHandSticky;
            pb.stickyFloorTicks = 0;
            HandChangeShow();
            break;
        case kPowerHercules:
            pb.growStep = 1;
            pb.growShrinking = 0;
            gHandStateHold = 10;
            if (gHand.beh) gHand.beh->mass = 18.0f;
            if (gHand.col) {
                SetHandRadius(&gHand.col->spheres[0].targetRadius, 13.0f);
                gHand.col->spheres[0].radius = gHand.col->spheres[0].targetRadius;
            }
            HandChangeShow();
            break;
        case kPowerFast:
            if (gHand.beh) gHand.beh->accel = gHand.beh->runSpeed = 10.0f;
            InitPowerUpActor(&pb.fastActor, kPowerFast, 0.2f);
            HandChangeShow();
            break;
        case kPowerBlades:
            // Ending Fast resets the hand's accel to 5, so it has to precede the scaling below: 5
            // * 0.2 gives 1, and EndPowerUp's division by 0.2 brings back 5.
            EndPowerUp(kPowerSticky);
            EndPowerUp(kPowerHercules);
            EndPowerUp(kPowerFast);
            SetHandState(HS_ROTOR);
            pb.rotorLift = 0.0f;
            if (gHand.beh) gHand.beh->accel *= 0.2f;
            InitPowerUpActor(&pb.bladesActor, kPowerBladesSpell, 0.2f);
            pb.bladesActor.holder = &gHand;
            // Replaces the even 0.2 scale just given by InitPowerUpActor with a flattened one.
            pb.bladesActor.scale = {0.15f, 0.05f, 0.15f};
            HandChangeShow();
            break;
        case kPowerBowling:
        case kPowerPower:
        case kPowerBearing:
        case kPowerBeach:
        case kPowerSnow:
        case kPowerCrystal:
            ApplyBallKind(kind);
            break;
        case kPowerBoomer:
        case kPowerVanish:
            NmeReleaseBall();
            gBallMode = 0;
            if (gBall.beh) gBall.flags = gBall.beh->kindFlags;
            // Both kinds use gBallPowerUpIcon, so the old one must go before the new icon is made.
            // Ending Boomer also zeroes gBallRecall, and ending Vanish can put the ball back in
            // the hand, so the recall below is decided only afterwards.
            EndPowerUp(kind == kPowerBoomer ? kPowerVanish : kPowerBoomer);
            if (gBall.holder != &gHand) gBallRecall = 50;
            InitPowerUpActor(&gBallPowerUpIcon, kind, 0.2f);
            break;
        case kPowerNone:
            SetShadowAlpha(&gBall, 255);
            for (int32_t k = kPowerBowling; k <= kPowerCrystal; k++) EndPowerUp(k);
            break;
    }
    // Reached by every kind that did not return early: a ball whose row allows no squash must not
    // keep an amount left from its former row.
    if (gBall.beh && gBall.beh->squashMax == 0.0f && gBall.stats) gBall.stats->squashAmount = 0.0f;
}

static void EndSnowball() {
    gBallSnow = 0.0f;
    // Falls back to row 0 when gBallKind is outside the table.
    ActBeh* row = &gActBehTable[gBallKind >= 0 && gBallKind < kBallRows ? gBallKind : 0];
    if (gBall.col) gBall.col->spheres[0].targetRadius = gBall.col->spheres[0].radius = row->radius;
    gBall.beh = row;
    if (row->squashMax == 0.0f && gBall.stats) gBall.stats->squashAmount = 0.0f;
    HideCrackPieces(false);
}

// Undoes a kind's effect and does nothing when it is not running, so callers may end kinds freely
// without checking.
void EndPowerUp(int32_t kind) {
    if (kind < 0 || kind >= kPowerUpKinds) return;
    if (kind == kPowerSnow && gBallSnow != 0.0f) {
        EndSnowball();
        return;
    }
    if (Timer(kind) == 0) return;
    PowerUp* head = &gPowerUpList.head;
    // Taken pick-ups of this kind that are waiting to return have their wait set to 30 updates,
    // whatever was left of it. One still shrinking has a positive countdown and is not touched.
    for (PowerUp* p = head->next; p && p != head; p = p->next)
        if (p->kind == kind && p->countdown < 0) p->countdown = -30;
    // Cleared before the effects are undone, so a nested call for the same kind stops at the zero
    // test above.
    Timer(kind) = 0;
    PlayerBlock& pb = gPlayerBlock;
    switch (kind) {
        case kPowerDeath:
        case kPowerFrog:
            gCheatMask &= ~(1u << (kind == kPowerDeath ? 14 : 15));
            gPlayerStats.spellKind = kNoSpell;
            DropIcon(&pb.spellActor);
            break;
        case kPowerSticky:
            gHand.flags &= ~kHandSticky;
            gHand.angles.z = gHand.targetAngles.z = 0.0f;
            pb.stickyFloor = nullptr;
            EffectPuffsToCamera(&gHand.position);
            break;
        case kPowerHercules:
            pb.growStep = 1;
            pb.growShrinking = 1;
            gHandStateHold = 10;
            if (gHand.beh) {
                gHand.beh->mass = 10.0f;
                gHand.beh->accel = 5.0f;
                gHand.beh->runSpeed = 7.0f;
            }
            if (gHand.col) {
                SetHandRadius(&gHand.col->spheres[0].targetRadius, 13.0f);
                gHand.col->spheres[0].radius = gHand.col->spheres[0].targetRadius;
            }
            gHandGroundDrag = gHand.groundDrag = 0.6f;
            gCheatMask &= ~(1u << 16);
            EffectPuffsToCamera(&gHand.position);
            break;
        case kPowerFast:
            gCheatMask &= ~(1u << 17);
            if (gHand.beh) {
                gHand.beh->runSpeed = 7.0f;
                gHand.beh->accel = 5.0f;
            }
            DropIcon(&pb.fastActor);
            EffectPuffsToCamera(&gHand.position);
            break;
        case kPowerBlades: {
            // A dying hand keeps its state. Otherwise the holder decides, which also picks up a
            // ball that ending Vanish gave to the hand while the rotor was running.
            if (pb.dyingTicks == 0) {
                if (gBall.holder == &gHand) SetHandState(HS_HOLD_BALL);
                else ResetHandToIdle();
            }
            if (gHand.beh) gHand.beh->accel /= 0.2f;
            DropIcon(&pb.bladesActor);
            gHand.flags |= 0x1;
            gBall.flags |= 0x1;
            if (gHand.col) {
                gHand.col->spheres[0].flags |= 0x20;
                gHand.col->spheres[0].centre.y = 0.0f;
            }
            gHand.angles.x = gHand.targetAngles.x = 0.0f;
            // The quaternion is rebuilt because the tilt was just zeroed; the heading in angles.y
            // is kept.
            const float angles[3] = {gHand.angles.x, gHand.angles.y, gHand.angles.z};
            EulerToQuat(&gHand.rotation, angles);
            const Vec3 above{gHand.position.x, gHand.position.y + 10.0f, gHand.position.z};
            EffectPuffsToCamera(&above);
            if (gActivePad >= 0 && gActivePad < kPads) {
                gPads[gActivePad].latch[kButA] = 1;
                gPads[gActivePad].latch[kButB] = 1;
            }
            break;
        }
        case kPowerBowling:
        case kPowerPower:
        case kPowerBearing:
        case kPowerBeach:
        case kPowerSnow:
        case kPowerCrystal:
            if (!gBallOverride) PrepareBallTextureBlend(0);
            SetBallKind(0);
            BallTakesRow(0);
            BallSphereTarget(9.0f);
            gBall.groundDrag = gActBehTable[0].airDamp;
            HideCrackPieces(false);
            break;
        case kPowerBoomer:
            gCheatMask &= ~(1u << 18);
            DropIcon(&gBallPowerUpIcon);
            gBallRecall = 0;
            gBall.flags |= 0x1;
            break;
        case kPowerVanish:
            gCheatMask &= ~(1u << 19);
            DropIcon(&gBallPowerUpIcon);
            // Only a ball that has shrunk to almost nothing is brought back to the hand; one still
            // at a visible size stays where it is.
            if (gBall.radius <= 0.1f && pb.dyingTicks == 0) {
                static const int32_t kBallKinds[] = {8, 7, 10, 11, 12, 9};
                for (int32_t k : kBallKinds) EndPowerUp(k);
                BallSphereTarget(9.0f);
                gBall.velocity = gBall.prevVelocity = {0.0f, 0.0f, 0.0f};
                // While the rotor runs the hand must not leave its state, so only the holder is
                // set. Ending the blades later sees that holder and goes to HS_HOLD_BALL.
                if (Timer(kPowerBlades) == 0) {
                    gBall.position = gBall.prevPosition = gHand.position;
                    SetHandState(HS_HOLD_BALL);
                } else {
                    gBall.holder = &gHand;
                    pb.letGoTicks = 0;
                }
            }
            break;
        default:
            break;
    }
}

void EndAllPowerUps() {
    // Idle kinds return at once, and a snowball is ended too although it may have no timer.
    for (int32_t k = 0; k < kPowerUpKinds; k++) EndPowerUp(k);
}

// Countdown is the pick-up's clock: 10 down to 0 shrinks it after being taken, then -respawn up to
// 0 waits and grows it back. Zero is the resting state.
static void StepPowerUp(PowerUp* p) {
    Actor* a = &p->actor;
    a->angles.y = WrapAngle(a->angles.y - 0.2f);
    const float angles[3] = {a->angles.x, a->angles.y, a->angles.z};
    EulerToQuat(&a->rotation, angles);
    if (p->countdown > 0) {
        SetShadowAlpha(a, 0);
        p->countdown--;
        // Scale is 0.07 per count left, so the first update after the touch gives 9 * 0.07 = 0.63
        // and the last gives 0.
        SetScaleAll(a, (float)p->countdown * 0.7f / 10.0f);
        if (p->countdown == 0) {
            EffectRingOfKind(&a->position, 6, 19);
            AddScore(300);
            // No respawn time means gone for good. The record is freed here, so nothing may touch
            // p afterwards.
            if (p->respawn == 0) {
                RemovePowerUp(p);
                return;
            }
            p->countdown = (int16_t)-p->respawn;
        }
    } else if (p->countdown < 0) {
        p->countdown++;
        if (p->countdown > -10) {
            // A base scale of 0 keeps the pick-up hidden: the step from -10 to -9 is taken back
            // each update, so it waits at -10 until it is given a size. Otherwise it grows from
            // 0.07 at -9 to 0.7 at 0, then eases down to baseScale.
            if (p->baseScale == 0.0f) p->countdown--;
            else SetScaleAll(a, (float)(p->countdown + 10) * 0.7f / 10.0f);
        }
        if (p->countdown == 0) {
            p->present = 1;
            SetShadowAlpha(a, 255);
        }
    }
    if (!p->present) return;
    // Closes half of the gap each update: from 0 towards 0.4 it passes 0.2, 0.3 and 0.35.
    a->scale.x -= (a->scale.x - p->baseScale) / 2.0f;
    a->scale.y = a->scale.z = a->scale.x;
    int32_t step = ((int32_t)p->targetAlpha - (int32_t)a->alpha) / 2;
    if (step > 15) step = 15;
    if (step < -15) step = -15;
    a->alpha = (uint16_t)((int32_t)a->alpha + step);
    if (p->targetAlpha > 0) {
        float bob = SinWave(5.0f, 0.0f, (int32_t)gFrameCount) * 5.0f + (float)Random(5) - 2.0f;
        SpawnCollectibleSparkle(&a->position, bob, 14.0f);
    }
}

// The pick-up stops being present immediately, so it cannot be taken twice, but its score and
// removal wait for StepPowerUp to finish the shrink.
static void TakePowerUp(PowerUp* p) {
    p->present = 0;
    p->countdown = 10;
    SetShadowAlpha(&p->actor, 0);
    PlaySfxAt(kPickUpSample, &p->actor.position, 100, 128);
    gPlayerStats.castSpell = gPlayerStats.lastSpell = p->kind;
    int16_t state = HandState();
    // Kinds below 3, the spells, take effect at once. The others go through the casting state
    // unless the hand is in another form, spinning or holding the ball, or the level is the space
    // bonus.
    bool cast = !gPlayerBlock.changedForm && state != HS_ROTOR && gBall.holder != &gHand &&
                gLevel != kLevelSpaceBonus && p->kind >= 3;
    if (cast) {
        SetHandState(HS_CAST_SPELL);
        // The kind is already in castSpell; ApplyPowerUp is not called on this branch. The cast
        // turns 65535, the form in which a level's -1 passes through NewPowerUp, back into -1.
        gPlayerBlock.spellArg = (int16_t)p->parameter;
    } else {
        ApplyPowerUp(p->kind, p->parameter);
    }
}

void UpdatePowerUps() {
    PowerUp* head = &gPowerUpList.head;
    // The next link is taken first: a pick-up that vanished for good is freed inside the walk.
    for (PowerUp* p = head->next; p && p != head;) {
        PowerUp* next = p->next;
        StepPowerUp(p);
        p = next;
    }
    // A second walk, after the animation, so a pick-up that came back in this update can be taken
    // in it too. TakePowerUp unlinks nothing, which makes reading p->next afterwards valid.
    for (PowerUp* p = head->next; p && p != head; p = p->next) {
        if (!p->present || p->baseScale == 0.0f || p->targetAlpha == 0) continue;
        if (VecDistSq(&p->actor.position, &gHand.position) < p->radiusSq) TakePowerUp(p);
    }
    // A timer set by a pick-up taken above is already counted in this update: 3 becomes 2, then 1,
    // and the effect ends on the third update.
    for (int32_t k = 0; k < kPowerUpKinds; k++) {
        if (Timer(k) > 1) Timer(k)--;
        else if (Timer(k) == 1) EndPowerUp(k);
    }
}

void ReadPowerUpRecord(const uint8_t* p) {
    const int16_t kind = GetLEI16(p);
    const Vec3 at = GetLEVec3(p + 6);
    // These two kinds are skipped silently when a level places them, although ApplyPowerUp still
    // handles them.
    if (kind == kPowerBowling || kind == kPowerBearing) return;
    if (kind < 0 || kind >= kPowerUpKinds) {
        DebugPrintf("WARNING!! Power-up of kind %d refused: kinds run 0 to %d\n", kind, kPowerUpKinds - 1);
        return;
    }
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) {
        DebugPrintf("WARNING!! Power-up at a place that is not finite, refused\n");
        return;
    }
    // The record holds kind, respawn and parameter as 16-bit values at bytes 0, 2 and 4, with the
    // position from byte 6.
    NewPowerUp((uint8_t)kind, &at, (uint16_t)GetLEI16(p + 2), (uint16_t)GetLEI16(p + 4));
}

void FinishPowerUps() {
    PowerUp* head = &gPowerUpList.head;
    for (PowerUp* p = head->next; p && p != head; p = p->next) {
        if (!p->actor.shad) continue;
        Platform* platform = nullptr;
        // Measures the shadow's floor again, replacing what NewPowerUp found when the pick-up was
        // made with the floor that exists now.
        p->actor.shad->drop = FindFloor(&p->actor.position, &p->actor.shad->floor, &platform, nullptr);
    }
}

void FreePowerUps() {
    PowerUp* head = &gPowerUpList.head;
    for (PowerUp* p = head->next; p && p != head; p = p->next) {
        // The records themselves are not freed in this loop, so p->next stays readable; the list
        // is then reset as a whole.
        RemoveActor(&p->actor);
        FreeActorComponents(&p->actor, kFreeAllComponents);
    }
    InitPowerUpList();
    DropIcon(&gBallPowerUpIcon);
}

void SetPuzzlePowerUp(PowerUp* power, int16_t id) {
    if (!power) return;
    power->id = id;
    power->actor.scale = {0.0f, 0.0f, 0.0f};  // grows to its size
}

bool PowerUpIdPresent(int16_t id) {
    PowerUp* head = &gPowerUpList.head;
    // A taken pick-up does not count until its countdown has brought it back, even though it is
    // still in the list.
    for (PowerUp* p = head->next; p && p != head; p = p->next)
        if (p->id == id && p->present) return true;
    return false;
}
