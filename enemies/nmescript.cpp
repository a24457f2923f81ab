// The enemy script: selecting instructions, the conditional interrupts, one tick of the running
// instruction with its chain, the attack list, and the conditions instructions carry.
#include <cmath>

#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "enemies/enemies.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/actors.h"
#include "world/anim.h"

// Runs an enemy's instruction lists tick by tick. NMEThink first lets a conditional entry
// interrupt, then NMERunInstructions performs the loaded instruction through RunKind, which
// reports whether it is done and where to go on. NMESetInstruction copies the next entry whose
// condition holds into current, and the run recurses, so several instructions can finish in one
// tick. The enemy record keeps the state between ticks: list and index give the place, savedIndex
// the way back from an interruption or attack. gNmeChainCount is shared between enemies, so
// NMEThink zeroes it before running the script.
int32_t gNmeChainCount = 0;

namespace {

constexpr float kPiF = 3.141592654f;

// The active list is recognised by comparing pointers, so e->list must point at one of the
// record's own arrays; whatever matches neither the conditional nor the attack list is counted as
// the normal one.
int16_t ListCount(const NmeRecord* e) {
    if (e->list == e->conditional) return e->conditionalCount;
    if (e->list == e->attack) return e->attackCount;
    return e->normalCount;
}

bool AnimEndedNow(const NmeRecord* e) { return AnimEnded(e->actor.anim) != 0; }
int32_t CurrentAnim(const NmeRecord* e) { return e->actor.anim ? e->actor.anim->current : -1; }

// The kinds that finish at once name the index to go on at; the others report done as they can.
struct Step {
    bool done = false;
    int32_t next;
};

void ThrowHeld(NmeRecord* e) {
    const NMEInstruction& c = e->current;
    Vec3 v;
    // The holder test makes the throw a no-op when this enemy has lost its grip since the
    // instruction was chosen. The operand is a velocity in the enemy's own frame, turned by its
    // heading; with heading 0, (4, 10, 8) throws the ball at (2, 10, 4), while the hand below
    // takes the full vector.
    if ((c.flags & kInsTargetBall) && gBall.holder == &e->actor) {
        ResetBallState(5);
        VecRotateY(&v, &c.operand.point[0], e->actor.angles.y);
        gBall.velocity = {v.x * 0.5f, v.y, v.z * 0.5f};
    }
    if ((c.flags & kInsTargetHand) && gHand.holder == &e->actor) {
        HaltHand(5);
        VecRotateY(&v, &c.operand.point[0], e->actor.angles.y);
        gHand.velocity = v;
        gHand.flags |= 0x1002000;
        gHand.targetAngles.x = kPiF / 2.0f;
    }
}

Step RunKind(NmeRecord* e, int32_t p) {
    NMEInstruction& c = e->current;
    Actor* a = &e->actor;
    // True on the first run after NMESetInstruction zeroed the counter. Animations are started
    // under it so that a lasting instruction doesn't restart them each tick.
    const bool first = e->framesInInstruction == 0;
    Step s;
    s.next = p + 1;
    switch (c.kind) {
        case kNmeMoveTo:
            if (NmeMoveTowards(e, &c.operand.point[0], c.value.f, c.flags)) {
                s.done = true;
                if (!(c.flags & kInsNoAnim)) PlayAnim(a, 14, 0, 0, 0.0f);
            }
            break;
        case kNmeTurnMoveTo:
            if (first) {
                if (c.flags & kInsWalkAnim9) {
                    PlayAnim(a, 13, 0, 0, 0.0f);
                    PlayAnim(a, 9, 1, 1, 0.0f);
                } else if (!(c.flags & kInsNoAnim)) {
                    PlayAnim(a, 13, 0, 0, 0.0f);
                    PlayAnim(a, 15, 1, 1, 0.0f);
                }
            }
            // With kInsWaitAnim13 the turn and move hold off while animation 13, started above, is
            // still current.
            if (!((c.flags & kInsWaitAnim13) && CurrentAnim(e) == 13))
                s.done = NmeTurnTowards(e, &c.operand.point[0], c.value.f, c.flags) != 0;
            break;
        case kNmeFacePoint: s.done = NmeFacePoint(e, &c.operand.point[0]) != 0; break;
        case kNmeWander: NmeWander(e); break;
        case kNmeStand:
            NmeStand(e);
            // Needs a negative duration: a positive one is ended by the countdown in
            // NMERunInstructions, and zero leaves the enemy standing. AnimEnded is read as index
            // plus one, as in kNmePlayAnim, so 6 means animation 5 has ended; bit 0x4 of the
            // operand insists on that one.
            s.done = e->timeLeft < 0 && AnimEndedNow(e) && (AnimEnded(a->anim) == 6 || !(c.operand.word & 0x4));
            break;
        case kNmeFireWait:
            NmeFire(e);
            s.done = e->timeLeft == -1 && AnimEndedNow(e);
            break;
        case kNmeFire: NmeFire(e), s.done = true; break;
        case kNmePlayAnim: {
            // An operand of 0 or more counts from animation 10, so 2 plays 12; a negative one
            // takes the index from value instead. The end test then wants AnimEnded to return 13
            // for animation 12, so the end of an earlier animation doesn't finish this
            // instruction.
            const int32_t anim = c.operand.word < 0 ? (int32_t)c.value.u : c.operand.word + 10;
            if (first && a->anim) {
                if (c.flags & 0x4) ClearAnimQueue(a);
                if (c.flags & 0x2) a->anim->loop = 0;
                PlayAnim(a, (uint32_t)anim, (int8_t)(c.flags & 0x1), (int8_t)((c.flags & 0x2) ? 1 : 0), 0.0f);
            }
            s.done = e->timeLeft < 0 && AnimEndedNow(e) && CurrentAnim(e) == anim && AnimEnded(a->anim) == (uint32_t)anim + 1;
            break;
        }
        case kNmeFacePlayer: s.done = NME_FACEPLAYER(e, c.flags) != 0 && e->timeLeft < 0; break;
        case kNmeFollowPlayer: s.done = NME_FOLLOWPLAYER(e) != 0; break;
        case kNmeGrab: NmeGrab(e, &c.operand.point[0], (int32_t)c.value.u, c.flags), s.done = true; break;
        case kNmeThrow:
            if (first) ThrowHeld(e);
            s.done = e->timeLeft != -1 || AnimEndedNow(e);
            break;
        case kNmeFleePlayer: NME_FLEEPLAYER(e); break;
        case kNmeOrbit: NmeOrbit(e); break;
        case kNmeSetCooldown: e->coolDown = (int16_t)c.operand.word, s.done = true; break;
        case kNmeAttack:
            NmeStartAttack(e);
            // NmeStartAttack has already switched the list, so 0 is the first entry of the attack
            // list.
            s.done = true, s.next = 0;
            break;
        case kNmeReturn:
            if (first && !(c.flags & kInsNoAnim)) PlayAnim(a, 3, 0, (int8_t)(c.value.u != 0), 0.0f);
            if (e->timeLeft == 0 || (e->timeLeft < 0 && AnimEndedNow(e))) {
                NMEResumeNormal(e);
                // The index is read after NMEResumeNormal has restored it; p + 1 would be a place
                // in the attack list.
                s.done = true, s.next = e->index;
            }
            break;
        case kNmeCharge: NME_CHARGE(e); break;
        case kNmeGoto: s.done = true, s.next = c.operand.word & 0xFF; break;
        case kNmeNop: break;
        case kNmeLoop:
            s.done = true;
            // The count is of repeats, not passes: kNmeSetLoop with 2 gives the body three passes,
            // two by jumping back and one falling through. There is one loopCount per enemy, so an
            // inner loop would overwrite the outer one's count.
            if (e->loopCount > 0) {
                e->loopCount--;
                s.next = c.operand.word & 0xFF;
            }
            break;
        case kNmeSetLoop: e->loopCount = (int8_t)(c.operand.word & 0xFF), s.done = true; break;
        case kNmeStep: {
            // The goal is measured from the present position on each run, so it moves ahead with
            // the enemy and isn't reached; the duration ends the step. An operand x of 1 at
            // position 50 aims at 60, along world axes.
            Vec3 point = {a->position.x + 10.0f * c.operand.point[0].x, a->position.y + 10.0f * c.operand.point[0].y,
                          a->position.z + 10.0f * c.operand.point[0].z};
            if (NmeFacePoint(e, &point) || (c.flags & kInsKeepHeading)) NmeMoveTowards(e, &point, 0.0f, c.flags);
            break;
        }
        case kNmeJump: {
            NmeJump(e);
            const bool grounded = (a->col && a->col->onGround) || (a->stats && a->stats->waterState);
            // The first ten ticks are left out because the enemy may still touch the ground at
            // take-off. After that, grounding either ends the jump at once (0x4000) or starts
            // animation 8, whose end finishes it.
            if (e->framesInInstruction > 10 && grounded) {
                if (c.value.u & 0x4000) s.done = true;
                else if (CurrentAnim(e) != 8) PlayAnim(a, 8, 0, 0, 0.0f);
            }
            if (e->framesInInstruction > 10 && CurrentAnim(e) == 8 && AnimEndedNow(e)) s.done = true;
            break;
        }
        default: break;  // a kind past the table ends only by its duration
    }
    return s;
}

void FaceByFlags(NmeRecord* e) {
    const uint32_t f = e->current.flags;
    Actor* a = &e->actor;
    if (f & kInsFaceHand) a->targetAngles.y = HeadingTo(a->position, gHand.position);
    if (f & kInsFaceBall) a->targetAngles.y = HeadingTo(a->position, gBall.position);
    // Tested last, so it overrides the two flags above when several are set. Equal distances go to
    // the ball, since the comparison is strict.
    if (f & kInsFaceNearest) {
        const bool hand = VecDistSq(&a->position, &gHand.position) < VecDistSq(&a->position, &gBall.position);
        a->targetAngles.y = HeadingTo(a->position, hand ? gHand.position : gBall.position);
    }
}

}  // namespace

void NMEThink(NmeRecord* e) {
    if (!e || e->normalCount == 0) return;
    if (e->wait > 0) {
        e->wait--;
    } else if (e->wait < 0) {
        // The tick that clears a negative wait doesn't run the script; that starts again on the
        // next one. The type's own behaviour below runs during a wait as well.
        if (AnimEndedNow(e)) e->wait = 0;
    } else {
        gNmeChainCount = 0;
        // An attack in progress can't be interrupted, and a negative coolDown shuts out the
        // conditionals until it has climbed back to zero.
        if (e->attackFrames == 0 && e->coolDown >= 0) NMECheckConditionals(e);
        NMERunInstructions(e);
    }
    if (e->actor.lifeState == 1) {
        if (NmeThinkFn think = NmeThinkOf(e->actor.type)) think(e);
    }
}

int32_t NMECheckConditionals(NmeRecord* e) {
    for (int16_t i = 0; i < e->conditionalCount; i++) {
        NMEInstruction* in = e->conditional[i];
        if (!in) continue;
        // The entry already running is passed over, or it would be reloaded each tick and stay at
        // its first frame. The scan goes on, so another entry can still take over from it.
        if (e->index >= 0 && e->index < ListCount(e) && e->list[e->index] == in) continue;
        if (!NMECONDITIONSMET(e, in)) continue;
        // Instant entries act on the spot and leave the running instruction alone, so the scan
        // carries on to later entries.
        if (in->flags & kInsInstant) {
            if (in->kind == kNmeFireWait || in->kind == kNmeFire) NmeFire(e);
            else if (in->kind == kNmeFacePlayer) NME_FACEPLAYER(e, in->flags);
            continue;
        }
        // One conditional replacing another keeps the saved index, which must remain a place in
        // the normal list.
        if (e->inConditional != 1) e->savedIndex = e->index;
        e->list = e->conditional;
        e->index = (int8_t)i;
        e->inConditional = 1;
        // Loaded untested because the condition has just held; a second test of kCondChance would
        // draw a new number and could fail.
        NMESetInstruction(e, i, 1);
        return 1;
    }
    return 0;
}

void NMERunInstructions(NmeRecord* e) {
    const int32_t p = e->index;
    Actor* a = &e->actor;
    if (e->attackFrames != 0) e->attackFrames++;
    if (e->bobPeriod != 0) a->velocity.y += SinWave((float)e->bobPeriod, 0.0f, (int32_t)gFrameCount) * e->bobAmplitude;
    FaceByFlags(e);
    // Handled ahead of RunKind so that a killed enemy neither advances its counters nor loads
    // another instruction.
    if (e->current.kind == kNmeDie) {
        NmeKill(e);
        return;
    }
    Step s = RunKind(e, p);
    e->framesInInstruction++;
    // Positive values hold back attacks, negative ones the conditionals, and both move towards
    // zero. This happens per instruction run, not per tick: kNmeSetCooldown with 10 leaves 9 after
    // its own run, and a chained instruction takes it to 8.
    if (e->coolDown > 0) e->coolDown--;
    else if (e->coolDown < 0) e->coolDown++;
    if (e->timeLeft > 0 && !s.done) {
        e->timeLeft--;
        if (e->timeLeft == 0) {
            // A repeat reloads the time but not framesInInstruction, so first-run work such as
            // starting an animation isn't done again.
            if ((e->current.flags & kInsRepeat) && NMECONDITIONSMET(e, &e->current)) {
                e->timeLeft = (int16_t)e->current.duration;
            } else {
                s.done = true;
                s.next = p + 1;
                if (e->current.kind == kNmeReturn) {
                    NMEResumeNormal(e);
                    s.next = e->index;
                }
            }
        }
    }
    if (!s.done) return;
    if (e->inConditional == 1) {
        e->list = e->normal;
        e->index = e->savedIndex;
        e->inConditional = 0;
        // A finished conditional goes back to the instruction it interrupted, restarting it. A
        // goto keeps its own target, now taken as an index into the normal list. An attack has
        // cleared inConditional by this point and skips this block.
        if (e->current.kind != kNmeGoto) s.next = e->index;
    }
    NMESetInstruction(e, s.next, 0);
    // Limits a tick to kNmeChainMax runs, so a script whose instructions finish at once, such as a
    // goto to itself, can't recurse without end.
    if (gNmeChainCount < kNmeChainMax - 1) {
        gNmeChainCount++;
        NMERunInstructions(e);
    }
}

void NMESetInstruction(NmeRecord* e, int32_t i, uint32_t untested) {
    if (!e) return;
    if (e->current.kind == kNmeOrbit) e->actor.targetAngles.x = 0.0f;
    if (!e->list) e->list = e->normal;
    const int32_t count = ListCount(e);
    // Entries whose condition fails are stepped over: asked for 2 when 2 fails and 3 holds, it
    // loads 3. A null entry fails the test too.
    if (!untested)
        while (i >= 0 && i < count && !NMECONDITIONSMET(e, e->list[i])) i++;
    if (i < 0 || i >= count || !e->list[i]) {
        // A jump out of the list, or nothing whose condition holds: the running one goes on.
        if (count > 0 && !e->badJumpLogged) {
            DebugPrintf("NMESetInstruction: enemy %d has no instruction to go on at from %d of %d\n",
                        e->actor.stats ? e->actor.stats->enemyIndex : -1, i, count);
            e->badJumpLogged = 1;
        }
        return;
    }
    e->index = (int8_t)i;
    // A copy is run, so the list keeps its original and the countdown works on timeLeft rather
    // than on duration.
    e->current = *e->list[i];
    e->timeLeft = (int16_t)e->current.duration;
    e->framesInInstruction = 0;
}

void NMEResumeNormal(NmeRecord* e) {
    // The kNmeReturn instruction's operand becomes the cooldown, so this must run while that
    // instruction is still in current.
    e->coolDown = (int16_t)e->current.operand.word;
    e->attackFrames = 0;
    e->index = e->savedIndex;
    e->list = e->normal;
}

void NmeStartAttack(NmeRecord* e) {
    if (e->attackCount == 0) {
        DebugPrintf("error:no attack instructions present\n");
        return;
    }
    e->attackFrames++;
    // Saves the entry after the attack, so an attack at normal index 3 resumes at 4. From a
    // conditional, savedIndex already holds the interrupted entry and is kept. Nothing is loaded
    // here; the caller must follow with NMESetInstruction.
    if (e->inConditional != 1) e->savedIndex = (int8_t)(e->index + 1);
    e->index = 0;
    e->inConditional = 0;
    e->list = e->attack;
}

namespace {

// The lower bound is included and the upper isn't, so bands of 0 to 100 and 100 to 200 meet
// without overlapping at 100.
bool InRange(float d, const NMEInstruction* in) { return in->condMin <= d && d < in->condMax; }

}  // namespace

int32_t NMECONDITIONSMET(NmeRecord* e, const NMEInstruction* in) {
    if (!e || !in) return 0;
    Actor* a = &e->actor;
    if (a->type == 18 && in->kind == kNmeAttack && (gBallKind == 6 || gBallOverride)) return 0;
    if (in->kind == kNmeGrab && (in->flags & kInsTargetBall) && gBallCarrier == a) return 0;
    if (in->kind == kNmeGrab && (in->flags & kInsTargetHand) && gPlayerBlock.ridden == a) return 0;
    if (in->kind == kNmeAttack && e->coolDown > 0) return 0;
    const float dBall = VecDist(&a->position, &gBall.position), dHand = VecDist(&a->position, &gHand.position);
    const float fBall = VecDistXZ(&a->position, &gBall.position), fHand = VecDistXZ(&a->position, &gHand.position);
    const bool nearBall = dBall < dHand, flatNearBall = fBall < fHand;
    const float dNear = nearBall ? dBall : dHand, fNear = flatNearBall ? fBall : fHand;
    // A box with no width sets no limit; otherwise the followed target has to be inside it.
    if (in->kind == kNmeFollowPlayer && e->box.sizeX > 0.0f) {
        if ((in->flags & kInsTargetHand) && !PointInBox(&e->box, &gHand.position)) return 0;
        if ((in->flags & kInsTargetBall) && !PointInBox(&e->box, &gBall.position)) return 0;
        if ((in->flags & kInsTargetNearest) && !PointInBox(&e->box, nearBall ? &gBall.position : &gHand.position)) return 0;
    }
    if ((in->flags & kInsAnimJustBegun) && a->anim && a->anim->current >= 0 && a->anim->current < a->anim->animCount) {
        const AnimState* s = a->anim;
        // Passes while the animation is within two ticks' advance of its start: with first frame
        // 40 and speed 0.5, up to frame 41. The index check above guards the ranges lookup.
        if (s->frame > (float)s->ranges[s->current].first + 2.0f * s->speed) return 0;
    }
    // The nearest-target conditions refuse a target only when this enemy has it, whereas the plain
    // ball and hand ones refuse when anyone does.
    const bool handFree = gPlayerBlock.ridden != a && gHandInvulnerable == 0;
    const bool ballFree = gBallCarrier != a && gPlayerBlock.pickUpBlock == 0;
    switch (in->condKind) {
        case kCondBallNear: return !gBallCarrier && gPlayerBlock.pickUpBlock == 0 && InRange(dBall, in);
        case kCondBallNearFlat: return !gBallCarrier && gPlayerBlock.pickUpBlock == 0 && InRange(fBall, in);
        case kCondHandNear: return !gPlayerBlock.ridden && gHandInvulnerable == 0 && InRange(dHand, in);
        case kCondHandNearFlat: return !gPlayerBlock.ridden && gHandInvulnerable == 0 && InRange(fHand, in);
        case kCondNearestNear: return (nearBall ? ballFree : handFree) && InRange(dNear, in);
        case kCondNearestNearFlat: return (flatNearBall ? ballFree : handFree) && InRange(fNear, in);
        case kCondFacingBall: return ActorFacesActor(a, &gBall, in->condMin);
        case kCondFacingHand: return ActorFacesActor(a, &gHand, in->condMin);
        case kCondNotFacingNearest: return !ActorFacesActor(a, nearBall ? &gBall : &gHand, in->condMin);
        case kCondEveryNFrames: {
            // A period that truncates to nothing never comes round.
            const int32_t n = std::isfinite(in->condMin) && fabsf(in->condMin) < 2.0e9f ? (int32_t)in->condMin : 0;
            return n != 0 && (int64_t)gFrameCount % n == 0;
        }
        case kCondPitchInRange: {
            // The operand doubles as a frame period here, because condMin and condMax are taken up
            // by the pitch bounds, both exclusive.
            const int32_t n = in->operand.word;
            return in->condMin < a->angles.x && a->angles.x < in->condMax && n != 0 && (int64_t)gFrameCount % n == 0;
        }
        case kCondHandHasBall: return HandHoldingBall();
        case kCondHandNoBall: return !HandHoldingBall();
        case kCondHoldsBall: return gBall.holder == a;
        case kCondNotHoldsBall: return gBall.holder != a;
        case kCondHoldsHand: return gHand.holder == a;
        case kCondNotHoldsHand: return gHand.holder != a;
        case kCondBallAt: return dBall == 0.0f;
        case kCondHandAt: return dHand == 0.0f;
        case kCondOutsideBox: return !PointInBox(&e->box, &a->position);
        case kCondAlways: return 1;
        case kCondNever: return 0;
        // Chance in thousandths, drawn afresh at each test: 250 passes about one time in four.
        case kCondChance: return (float)Random(1000) <= in->condMin;
        default:
            CrashReport("NMECONDITIONSMET");
            return 0;
    }
}
