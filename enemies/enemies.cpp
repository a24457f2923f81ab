// The enemy array: creating enemies from the level file's records, (re)initialising them,
// restarts and teardown, and the private model copies of repeated types.
#include "enemies/enemies.h"

#include <cmath>
#include <cstring>

#include "core/bytes.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/progress.h"
#include "enemies/creatures.h"
#include "enemies/projectiles.h"
#include "player/ball.h"
#include "player/hand.h"
#include "player/collision.h"
#include "player/movement.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "render/sprites.h"
#include "world/anim.h"
#include "world/banks.h"
#include "core/namehash.h"

// Level records build a fixed array of enemies: one record claims the next slot, and the box,
// flag, instruction and start records after it apply to the newest slot while sHaveCurrent holds.
// Instructions live on the heap, one pointer per slot in three lists, until NmeFreeAll. NmeInit
// serves both creation and restart, so the record keeps its spawn point, parameter and yaw. An
// enemy's array index is its identity: the actor's stats carry it, and NmeOfActor turns it back
// into a record. NmeResetTypeCounts has to run before a level's first enemy, because the type
// counts decide who uses the bank's model and who gets a copy.
NmeRecord gNmeArray[kNmeMax];
int32_t gNmeCount = 0;
// How many actors hold a model of each type. NmeMakeUnique raises the count and NmeFreeUnique
// lowers it, so the two must be called with the same type.
int32_t gNmeTypeCounts[kNmeTypes];

namespace {

// False before the level's first enemy and after a refused one: the records that follow belong
// to no enemy and are consumed without effect.
bool sHaveCurrent = false;

NmeRecord* CurrentEnemy(const char* record) {
    if (sHaveCurrent && gNmeCount > 0) return &gNmeArray[gNmeCount - 1];
    DebugPrintf("%s: no enemy for this record, ignored\n", record);
    return nullptr;
}

// Turns a dead frog back into the creature it was. The actor's type still names the original
// creature, since NmeChangeType does not write it, so it serves to look the model up again.
// Enemies that are not frogs are left alone.
void FrogDeathDone(Actor* actor, int32_t index) {
    (void)actor;
    NmeRecord* e = &gNmeArray[index];
    if (!(e->flags & kNmeFrog)) return;
    const int32_t own = e->actor.type;
    // The model now held was counted under the frog type, not under the actor's own, so that is
    // the count to lower. This also clears the model pointer for the lookup that follows.
    NmeFreeUnique(e, kNmeFrogType);
    FindObject(&e->actor.model, NameHash(gNmeModelNames[own]), gNmeModelNames[own], 0);
    e->flags &= ~kNmeFrog;
    // Has to follow the lookup: it may copy the model just found, and it sets up the animation
    // state for it.
    NmeChangeType(e, own);
    NMESetInstruction(e, 0, 1);
    if (e->actor.anim) e->actor.anim->frame = 1.0f;
    e->effectTicks[2] = 0;
}

int32_t EnemyCount() { return gNmeCount; }

}  // namespace

void NmeInstallHooks() {
    gEnemyDyingDone = FrogDeathDone;
    gEnemyCount = EnemyCount;
    gEnemyBallContact = NmeBallTouch;
    gEnemySlamDive = NmeSlamDive;
    gNmeReleaseBall = NmeReleaseBall;
    gNmeReleaseHand = NmeReleaseHand;
    gHandHooks.releaseHand = NmeReleaseHand;
    gHandHooks.creatureResumes = NmeRiderLeft;
    gHandHooks.fireProjectiles = FireProjectiles;
    gBallFragmentsHook = SpawnFragments;
    // Actors that are no enemy have no record and are skipped here.
    gHandHooks.ballContact = [](Actor* a) {
        if (NmeRecord* e = NmeOfActor(a)) NmeBallContact(e);
    };
}

NmeRecord* NmeOfActor(const Actor* actor) {
    if (!actor || !actor->stats) return nullptr;
    const int32_t i = actor->stats->enemyIndex;
    if (i < 0 || i >= gNmeCount) return nullptr;
    return &gNmeArray[i];
}

Actor* NmeActor(int32_t index) { return index >= 0 && index < gNmeCount ? &gNmeArray[index].actor : nullptr; }

void NmeKill(int32_t index) {
    if (index >= 0 && index < gNmeCount) NmeKill(&gNmeArray[index]);
}

bool NmeAnimationHeld(const Actor* actor) {
    const NmeRecord* e = NmeOfActor(actor);
    return e && (e->animationHold != 0 || (e->flags & kNmeFrozen));
}


void NmeResetTypeCounts() {
    memset(gNmeTypeCounts, 0, sizeof gNmeTypeCounts);
    gFrogModel = gStandardModels[kModelNmeFrog];  // the level's own, once its standard models are found
    sHaveCurrent = false;
    gNmeGemsDropped = 0;
}

// Each refusal clears sHaveCurrent, so the records that follow are dropped instead of landing on
// the enemy before.
void NmeCreate(int32_t type, float x, float y, float z, int16_t param, float yawParam) {
    if (gNmeCount >= kNmeMax) {
        DebugPrintf("NmeCreate: a level holds %d enemies; enemy of type %d refused with its records\n", kNmeMax, type);
        sHaveCurrent = false;
        return;
    }
    // Rows 0 to 6 are the ball kinds: they share the numbering but have no enemy model.
    if (type < kNmeFirstType || type >= kNmeTypes) {
        DebugPrintf("NmeCreate: no enemy type %d; refused with its records\n", type);
        sHaveCurrent = false;
        return;
    }
    NmeRecord* e = &gNmeArray[gNmeCount];
    // The slot may hold an enemy of an earlier level. NmeInit tests the loop buffers and the frog
    // flag, which have to read as empty on a new enemy.
    memset(e, 0, sizeof *e);
    Actor* a = &e->actor;
    ActorInit(a, gNmeModelNames[type], x, y, z, kCompCol | kCompAnim | kCompShad | kCompStats);
    // The count has not been raised yet, so the slot stays unclaimed and the next enemy uses it.
    if (!a->model) {
        sHaveCurrent = false;
        return;
    }
    a->lifeState = 0;
    const float angles[3] = {a->angles.x, a->angles.y, a->angles.z};
    EulerToQuat(&a->rotation, angles);
    a->type = (int16_t)type;
    // A signed byte holds indices up to 127. A kNmeMax above 128 would give negative indices,
    // which NmeOfActor rejects.
    a->stats->enemyIndex = (int8_t)gNmeCount;
    // Raised before NmeMakeUnique, which finds the record through NmeOfActor. With the old count
    // the index would be out of range, ownModel would stay 0 and the private copy would never be
    // freed.
    gNmeCount++;
    sHaveCurrent = true;
    NmeMakeUnique(a, type);
    e->normalCount = e->conditionalCount = e->attackCount = 0;
    NmeInit(e, x, y, z, (uint16_t)param, yawParam, type);
}

void NmeInit(NmeRecord* e, float x, float y, float z, uint16_t param, float yawParam, int32_t type) {
    if (!e || type < 0 || type >= kNmeTypes) return;
    Actor* a = &e->actor;
    if (type == 9) {
        if (e->loopA.buffer) StopLoopSfx(&e->loopA);
        if (e->loopB.buffer) StopLoopSfx(&e->loopB);
    }
    e->flags &= ~kNmeHandSafe;
    // Runs before the type's scale is set, because it zeroes the scale and the lines below put the
    // type's value back.
    if (e->flags & kNmeFrog) {
        a->scale = {0.0f, 0.0f, 0.0f};
        e->effectTicks[2] = 1;
        NmeFrogSpell(e);
    }
    e->effectTicks[0] = e->effectTicks[1] = e->effectTicks[2] = 0;
    const float s = gNmeTypeTable[type].scale;
    a->scale = {s, s, s};
    a->beh = &gActBehTable[type];
    e->spawn = a->position = {x, y, z};
    e->target = {x, y, z};
    e->param = param;
    e->yawParam = yawParam;
    // A yaw of exactly -1 marks an enemy that starts dormant: its lifeState stays 0 and its code
    // is not loaded until something such as NmeWake does so. The marker counts only while
    // lifeState is 0.
    if (yawParam == -1.0f && a->lifeState == 0) {
        a->angles.y = a->targetAngles.y = 0.0f;
    } else {
        a->lifeState = 1;
        NmeLoadCode(e, type);
        a->angles.y = a->targetAngles.y = yawParam;
    }
    e->index = 0;
    e->attackFrames = 0;
    // Points into the record itself, so a record cannot be moved or copied without setting this
    // again.
    e->list = e->normal;
    e->inConditional = 0;
    // During creation the enemy's instruction records have not been added yet.
    // NmeRecordStartScript starts the script once they are in.
    if (gFrameCount != 0) NMESetInstruction(e, 0, 1);
    if (a->beh->kindFlags & kActFloats) {
        a->flags |= kActFloats;
        if (a->shad) a->shad->drop = FindFloor(&a->position, &a->shad->floor, nullptr, a->col);
    }
}

// Layout: type and parameter as 16-bit integers at 0 and 2, then the floats x, y, z and yaw at 4,
// 8, 12 and 16.
void NmeRecordEnemy(const uint8_t* p) {
    const int16_t type = GetLEI16(p);
    const int16_t param = GetLEI16(p + 2);
    const float x = GetLEF32(p + 4), y = GetLEF32(p + 8), z = GetLEF32(p + 12), yaw = GetLEF32(p + 16);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(yaw)) {
        DebugPrintf("NmeCreate: enemy of type %d holds a number that is not finite; refused with its records\n", type);
        sHaveCurrent = false;
        return;
    }
    // NmeCreate returns nothing, so an unchanged count is the sign of a refusal.
    const int32_t before = gNmeCount;
    NmeCreate(type, x, y, z, param, yaw);
    if (gNmeCount == before) return;
    // Stays at -1 unless a box record follows and overwrites it.
    gNmeArray[gNmeCount - 1].box.sizeX = -1.0f;
    // Counted here and not in NmeInit, so a restart does not add the same gem twice.
    if (gNmeTypeTable[type].flags & kNmeGem) gGemTotal++;
}

void NmeRecordBox(const uint8_t* p) {
    NmeRecord* e = CurrentEnemy("ENEMY_BOX");
    if (!e) return;
    // All six numbers are checked before one is stored, so a bad record leaves the earlier box
    // whole.
    for (int i = 0; i < 6; i++)
        if (!std::isfinite(GetLEF32(p + 4 * i))) {
            DebugPrintf("ENEMY_BOX: a number that is not finite; the box refused\n");
            return;
        }
    e->box = {GetLEF32(p), GetLEF32(p + 4), GetLEF32(p + 8), GetLEF32(p + 12), GetLEF32(p + 16), GetLEF32(p + 20)};
}

void NmeRecordNoEdgeCheck() {
    if (NmeRecord* e = CurrentEnemy("ENEMY_FLAG")) e->flags |= kNmeNoEdgeCheck;
}

void NmeRecordStartScript() {
    if (NmeRecord* e = CurrentEnemy("START_SCRIPT")) NMESetInstruction(e, 0, 0);
}

namespace {

// The count rises only when the slot was filled, so every entry below it is a real pointer, as
// NmeFreeAll and the script lists need.
void AddInstruction(const uint8_t* p, int32_t bytes, const char* loader, NMEInstruction** slots, int16_t* count, int capacity) {
    NmeRecord* e = CurrentEnemy(loader);
    if (!e) return;
    if (*count >= capacity) {
        // A full list must not be written past its end, so the record is read into a scratch
        // instruction and freed at once.
        NMEInstruction* dropped = nullptr;
        NMEInitInstruction(p, bytes, &dropped);
        Jfree(&dropped);
        DebugPrintf("Error: too many instructions\n");
        CrashReport(loader);
        return;
    }
    NMEInitInstruction(p, bytes, &slots[*count]);
    if (slots[*count]) (*count)++;
}

}  // namespace

void NMEADDNORMAL(const uint8_t* p, int32_t bytes) {
    NmeRecord* e = sHaveCurrent && gNmeCount > 0 ? &gNmeArray[gNmeCount - 1] : nullptr;
    // The list's address is taken from the record, so a missing enemy has to be caught before
    // AddInstruction. CurrentEnemy is called here just for its log line.
    if (!e) return (void)CurrentEnemy("NMEADDNORMAL");
    AddInstruction(p, bytes, "NMEADDNORMAL", e->normal, &e->normalCount, kNmeNormalMax);
}

void NMEADDCONDITIONAL(const uint8_t* p, int32_t bytes) {
    NmeRecord* e = sHaveCurrent && gNmeCount > 0 ? &gNmeArray[gNmeCount - 1] : nullptr;
    if (!e) return (void)CurrentEnemy("NMEADDCONDITIONAL");
    AddInstruction(p, bytes, "NMEADDCONDITIONAL", e->conditional, &e->conditionalCount, kNmeConditionalMax);
}

void NMEADDATTACK(const uint8_t* p, int32_t bytes) {
    NmeRecord* e = sHaveCurrent && gNmeCount > 0 ? &gNmeArray[gNmeCount - 1] : nullptr;
    if (!e) return (void)CurrentEnemy("NMEADDATTACK");
    AddInstruction(p, bytes, "NMEADDATTACK", e->attack, &e->attackCount, kNmeAttackMax);
}

// Kind and duration, the operand (as wide as the record leaves room for), then the value, the
// condition's bounds, the flags and the condition's kind: flags and kind come last in the file.
void NMEInitInstruction(const uint8_t* p, int32_t bytes, NMEInstruction** slot) {
    constexpr int32_t kHead = 4, kTail = 18;
    // The record's length tells the operand's size: 26 bytes leave 4, one word; 34 leave 12, one
    // point; 46 leave 24, two points.
    const int32_t operand = bytes - kHead - kTail;
    const int16_t kind = GetLEI16(p);
    auto* in = static_cast<NMEInstruction*>(Jalloc((int32_t)sizeof(NMEInstruction), 1, "Instruct"));
    *slot = in;
    if (!in) return;
    in->kind = kind;
    in->duration = GetLE16(p + 2);
    // The instruction stays in its slot with kind and duration set, so those after it keep their
    // numbers, which NmeJumpToInstruction relies on.
    if (kind < 0 || kind >= kNmeInstructionKinds || (operand != 4 && operand != 12 && operand != 24)) {
        DebugPrintf("NMEInitInstruction:error, unrecognised instruction %d\n", kind);
        return;
    }
    const uint8_t* q = p + kHead;
    if (operand == 4) {
        in->operand.word = (int32_t)GetLE32(q);
    } else {
        for (int i = 0; i < operand / 12; i++)
            in->operand.point[i] = {GetLEF32(q + 12 * i), GetLEF32(q + 12 * i + 4), GetLEF32(q + 12 * i + 8)};
    }
    q += operand;
    in->value.u = GetLE32(q);
    in->condMin = GetLEF32(q + 4);
    in->condMax = GetLEF32(q + 8);
    in->flags = GetLE32(q + 12);
    in->condKind = GetLE16(q + 16);
}

// Instructions are kept and only the running state is set up again, at the stored spawn point. For
// an enemy that was woken this is the place where it woke.
void NmeRestartAll() {
    for (int32_t i = 0; i < gNmeCount; i++) {
        NmeRecord* e = &gNmeArray[i];
        NmeInit(e, e->spawn.x, e->spawn.y, e->spawn.z, e->param, e->yawParam, e->actor.type);
    }
}

void NmeFreeAll() {
    for (int32_t i = 0; i < gNmeCount; i++) {
        NmeRecord* e = &gNmeArray[i];
        for (int16_t k = 0; k < e->normalCount; k++) Jfree(&e->normal[k]);
        for (int16_t k = 0; k < e->conditionalCount; k++) Jfree(&e->conditional[k]);
        for (int16_t k = 0; k < e->attackCount; k++) Jfree(&e->attack[k]);
        e->normalCount = e->conditionalCount = e->attackCount = 0;
        if (e->loopA.buffer) StopLoopSfx(&e->loopA);
        if (e->loopB.buffer) StopLoopSfx(&e->loopB);
        RemoveActor(&e->actor);
        // Goes before the components are freed, so the actor no longer points at a model by then.
        NmeFreeUnique(e, e->actor.type);
        FreeActorComponents(&e->actor, kFreeAllComponents);
    }
    gNmeCount = 0;
    sHaveCurrent = false;
}

// The first holder of a type keeps the bank's model and later ones get a copy. Three enemies of
// one type take the count from 0 to 3, and the second and third own copies. If the allocation
// fails, the actor goes on sharing the bank's model.
void NmeMakeUnique(Actor* actor, int32_t type) {
    if (!actor || type < 0 || type >= kNmeTypes) {
        DebugPrintf("NmeMakeUnique: bad enemy type %d\n", type);
        return;
    }
    if (gNmeTypeCounts[type]++ == 0 || !actor->model) return;
    auto* own = static_cast<ObjectModel*>(Jalloc((int32_t)sizeof(ObjectModel), 1, "UniqObjC"));
    if (!own) return;
    *own = *actor->model;
    // The struct copy still points at the bank's node tree, so the tree is duplicated too.
    // Anything else the model refers to stays shared.
    own->root = UniqActCopy(actor->model->root);
    actor->model = own;
    if (NmeRecord* e = NmeOfActor(actor)) e->ownModel = 1;
    DebugPrintf("Found duplicate enemy %s\n", gNmeModelNames[type]);
}

// Gives up the actor's model: a private copy is freed, a bank model is merely let go. The pointer
// ends up null either way.
void NmeFreeUnique(NmeRecord* e, int32_t type) {
    if (!e || !e->actor.model || !e->actor.model->root) return;
    if (e->ownModel) {
        // The tree goes first, since its root is reached through the model freed next.
        UniqActFree(e->actor.model->root);
        Jfree(&e->actor.model);
        e->ownModel = 0;
    }
    e->actor.model = nullptr;
    if (type >= 0 && type < kNmeTypes && gNmeTypeCounts[type] > 0) gNmeTypeCounts[type]--;
}

ModelNode* UniqActCopy(const ModelNode* node) {
    if (!node) return nullptr;
    auto* copy = static_cast<ModelNode*>(Jalloc((int32_t)sizeof(ModelNode), 1, "UniqAct"));
    if (!copy) return nullptr;
    *copy = *node;
    // The original's sphere is not shared with the copy.
    copy->sphere = nullptr;
    if (node->sprites && node->spriteCount > 0) {
        copy->sprites = static_cast<ModelSprite*>(Jalloc((int32_t)(sizeof(ModelSprite) * node->spriteCount), 1, "UniqSpr"));
        if (copy->sprites) {
            // The bank's sprites belong to the first actor on the model; the copy makes its own.
            for (int32_t i = 0; i < node->spriteCount; i++) {
                copy->sprites[i] = node->sprites[i];
                copy->sprites[i].sprite = nullptr;
            }
        } else {
            copy->spriteCount = 0;
        }
    }
    copy->child = UniqActCopy(node->child);
    copy->sibling = UniqActCopy(node->sibling);
    return copy;
}

// For trees made by UniqActCopy only. Children and siblings go before the node that links to them.
// The caller's own pointer is not cleared, as only the local one is passed to Jfree.
void UniqActFree(ModelNode* node) {
    if (!node) return;
    for (int32_t i = 0; node->sprites && i < node->spriteCount; i++) {
        if (!node->sprites[i].sprite) continue;
        // The sprite is taken out of use before its memory is released.
        RemoveSprite(node->sprites[i].sprite);
        Jfree(&node->sprites[i].sprite);
    }
    Jfree(&node->sprites);
    UniqActFree(node->child);
    UniqActFree(node->sibling);
    Jfree(&node);
}

// The caller releases the old model and sets the new one first. The actor's type is left unchanged
// and the scale ends at zero, so the enemy has no size until something scales it up.
void NmeChangeType(NmeRecord* e, int32_t type) {
    if (!e || type < 0 || type >= kNmeTypes) return;
    Actor* a = &e->actor;
    a->beh = &gActBehTable[type];
    NmeMakeUnique(a, type);
    InitAnimState(a);
    AddActor(a);
    a->scale = {0.0f, 0.0f, 0.0f};
    NmeLoadCode(e, type);
}

// The enemies by index, for the puzzles, camera sequences and shots; past the count each reads 0
// and changes nothing.
static NmeRecord* NmeAt(int32_t index) { return index >= 0 && index < gNmeCount ? &gNmeArray[index] : nullptr; }
uint16_t NmeParameter(int32_t index) { const NmeRecord* e = NmeAt(index); return e ? e->param : 0; }
uint8_t NmeActive(int32_t index) { const NmeRecord* e = NmeAt(index); return e ? e->actor.lifeState : 0; }
void NmeWake(int32_t index, const Vec3* at) {
    NmeRecord* e = NmeAt(index);
    if (!e || !at) return;
    const int32_t type = e->actor.type;
    // Overwrites the spawn point from the level file, so later restarts use this place.
    e->spawn = e->actor.position = e->target = *at;
    e->actor.lifeState = 1;
    const float s = gNmeTypeTable[type].scale;
    e->actor.scale = {s, s, s};
    NmeLoadCode(e, type);
}
void NmeJumpToInstruction(int32_t index, int32_t instruction) {
    NmeRecord* e = NmeAt(index);
    if (!e) return;
    // The script may be in another list, and the instruction number is meant for the normal one.
    e->list = e->normal;
    e->inConditional = 0;
    NMESetInstruction(e, instruction, 1);
}
void NmeSetFlags(int32_t index, uint32_t set, uint32_t clear) {
    // Clearing comes last, so a bit in both masks ends up clear: flags 1 with set 6 and clear 2
    // give 5.
    if (NmeRecord* e = NmeAt(index)) e->flags = (e->flags | set) & ~clear;
}
int32_t NmeType(int32_t index) { const NmeRecord* e = NmeAt(index); return e ? e->actor.type : 0; }
int16_t NmeEffectTicks(int32_t index, int32_t kind) {
    const NmeRecord* e = NmeAt(index);
    return e && kind >= 0 && kind < 3 ? e->effectTicks[kind] : 0;
}
int32_t NmeFireMode(int32_t index) { const NmeRecord* e = NmeAt(index); return e ? e->fireMode : 0; }
int16_t NmeShotIndex(int32_t index) { const NmeRecord* e = NmeAt(index); return e ? e->shotIndex : 0; }
void NmeSetShotIndex(int32_t index, int16_t shot) {
    // Only the low byte is kept: 300 is stored as 44.
    if (NmeRecord* e = NmeAt(index)) e->shotIndex = (uint8_t)shot;
}
// The boss bars' hit counter: the stats word a boss keeps.
uint16_t NmeHitCounter(int32_t index) { const NmeRecord* e = NmeAt(index); return e ? (uint16_t)e->statsCounter : 0; }
