// The foreground objects of the menus: adding and freeing them, their drop-in with a bounce
// and their slide-out, and their publishing into the snapshot.
#include "frontend/fgobjs.h"

#include <algorithm>

#include "core/drawsync.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/namehash.h"
#include "world/banks.h"
#include "core/snapshot.h"
#include "world/actorlist.h"
#include "world/actors.h"

// Keeps the menus' models in a list without gaps and moves the first few by index, so the order of
// adding decides which object gets which direction, delay and bounce. An entry is MenuFGEnter once
// the objects stand at their rest places, then MenuFGEnterStep each tick; an exit pairs
// MenuFGLeave and MenuFGLeaveStep the same way. Each pose is worked out from the saved rest place
// plus the current offset, so errors do not build up over a motion.
Actor* gFGObjs[kMaxFGObjs];
int32_t gFGObjCount = 0;

float gFGSlide[kFGMoving];
float gFGSlideSpeed[kFGMoving];
int32_t gFGSlideStage[kFGMoving];
uint32_t gFGSlideDir[kFGMoving] = {1, 2, 0, 3};
int32_t gFGSlideDelay[kFGMoving] = {0, 8, 16, 24};
float gFGBounce[kFGMoving] = {0.35f, 0.3f, 0.25f, 0.2f};
int32_t gFGSlideTicks = 0;
uint8_t gMenuInputOn = 0;

namespace {
float gRestX[kFGMoving], gRestY[kFGMoving], gRestAngle[kFGMoving];

// Limits n to the moving slots and to the objects present, so the loops that use it can follow
// gFGObjs[i] without a null test.
int32_t Moving(int32_t n) {
    if (n > kFGMoving) {
        DebugPrintf("Foreground motion of %d objects: only the first %d move\n", n, kFGMoving);
        n = kFGMoving;
    }
    return std::min(n, gFGObjCount);
}

// Takes the present place as rest, so it must run while the objects are not displaced.
void SaveRest(int32_t n) {
    for (int i = 0; i < n; i++) {
        gRestX[i] = gFGObjs[i]->position.x;
        gRestY[i] = gFGObjs[i]->position.y;
        gRestAngle[i] = gFGObjs[i]->angles.y;
    }
}

// Actors keep alpha in percent; every object fades with object 0's offset.
void SharedAlpha(Actor* a) {
    float s0 = gFGSlide[0];
    // Offset 0 gives 255, or 100 percent; 55 gives 127, or 49 percent; from 110 on the objects are
    // invisible.
    int32_t alpha = (111.0f - s0) * 255.0f / 110.0f > 255.0f ? 255 : (int32_t)((110.0f - s0) * 255.0f / 110.0f);
    if (alpha < 0) alpha = 0;
    a->alpha = (uint16_t)(alpha * 100 / 255);
}

void Pose(int i, bool entry) {
    Actor* a = gFGObjs[i];
    float s = gFGSlide[i];
    float side = entry ? 1.2f : 1.6f;
    switch (gFGSlideDir[i]) {
        case 0: a->position.y = gRestY[i] + s; break;
        case 1: a->position.y = gRestY[i] - s; break;
        case 2: a->position.x = gRestX[i] - side * s; break;
        default: a->position.x = gRestX[i] + side * s; break;
    }
    // The tilt unwinds with the offset: 300 adds 30 radians, nearly five turns, and 0 adds none.
    a->angles.x = gRestAngle[i] + s / 10.0f;
    SharedAlpha(a);
}
}  // namespace

bool MenuModelLoaded(const char* model) {
    ObjectModel* found = nullptr;
    FindObject(&found, NameHash(model), model, 0);
    // A menu without one of its models goes on without it; only a level is unplayable so.
    if (!found) DebugPrintf("Foreground object %s has no model: left out\n", model);
    return found != nullptr;
}

// The flag sits on the model, not the actor, so it reaches whatever else uses that model.
// Returning early when it is already set saves a stop of the drawing, and drawing restarts only if
// it was on before.
void SetModelRootFlag(Actor* actor, uint16_t flag) {
    if (!actor->model || !actor->model->root || (actor->model->root->drawFlags & flag) == flag) return;
    bool drawing = gDrawingEnabled != 0;
    if (drawing) StopDrawing("fgobj");
    actor->model->root->drawFlags |= flag;
    if (drawing) StartDrawing("fgobj");
}

void MenuFGTurnAll() {
    for (int i = 0; i < gFGObjCount; i++) {
        Actor* a = gFGObjs[i];
        float angles[3] = {a->angles.x, a->angles.y, a->angles.z};
        EulerToQuat(&a->rotation, angles);
    }
}

Actor* MenuAddFGObj(const char* model, float x, float y, float z, float pitch, float yaw, float roll, float sx,
                    float sy, float sz, int32_t alpha) {
    if (gFGObjCount >= kMaxFGObjs) {
        DebugPrintf("Foreground object %s refused: all %d in use\n", model, kMaxFGObjs);
        return nullptr;
    }
    // Checked before the allocation, so a missing model leaves no actor behind.
    if (!MenuModelLoaded(model)) return nullptr;
    Actor* a = (Actor*)Jalloc(sizeof(Actor), 1, "FGObj");
    if (!a) return nullptr;
    ActorInit(a, model, x, y, z, 0);
    a->scale = {sx, sy, sz};
    a->angles = {pitch, yaw, roll};
    if (alpha != 255) SetModelRootFlag(a, 2);
    a->alpha = (uint16_t)(std::clamp(alpha, 0, 255) * 100 / 255);
    // Counted only once the actor is complete, which keeps the entries below gFGObjCount non-null.
    gFGObjs[gFGObjCount++] = a;
    MenuFGTurnAll();
    return a;
}

// Pointers returned earlier by MenuAddFGObj must not be used after this.
void MenuFreeFGObjs() {
    for (int i = 0; i < kMaxFGObjs; i++) {
        if (gFGObjs[i]) FreeActorComponents(gFGObjs[i], kFreeAllComponents);
        gFGObjs[i] = nullptr;
    }
    gFGObjCount = 0;
}

void MenuFGEnter(int32_t n) {
    n = Moving(n);
    SaveRest(n);
    for (int i = 0; i < kFGMoving; i++) {
        gFGSlide[i] = 300.0f;
        gFGSlideSpeed[i] = 4.0f;
        gFGSlideStage[i] = 1;
    }
    gFGSlideTicks = 0;
}

void MenuFGEnterStep(int32_t n) {
    n = Moving(n);
    // Input opens once the last moving object has landed twice, though its final small hop is
    // still to come. With no objects it stays off.
    gMenuInputOn = n > 0 && gFGSlideStage[n - 1] > 2 ? 1 : 0;
    for (int i = 0; i < n; i++) {
        if (gFGSlideStage[i] >= 4) continue;
        Pose(i, true);
        // A waiting object has already been posed at the full offset; the last of four starts to
        // move when the tick count passes 24.
        if (gFGSlideTicks <= gFGSlideDelay[i]) continue;
        gFGSlide[i] = std::max(0.0f, gFGSlide[i] - gFGSlideSpeed[i]);
        gFGSlideSpeed[i] += 0.8f;
        if (gFGSlide[i] < 1.0f) {
            // A landing turns the speed round and keeps a part of it: 22 with a bounce of 0.35
            // becomes -7.7, so the next step lifts the object by 7.7. The third landing brings
            // stage 4, and the object is left alone.
            gFGSlideSpeed[i] = -(gFGBounce[i] * gFGSlideSpeed[i]);
            gFGSlideStage[i]++;
        }
        if (gFGSlideStage[i] > 2 && gFGSlide[i] < 1.0f) {
            gFGSlide[i] = 0.0f;
            Pose(i, true);
        }
    }
    gFGSlideTicks++;
    MenuFGTurnAll();
}

// The offset is not reset, so it should be 0, as a finished entry leaves it; otherwise it would be
// added to a place that already includes it.
void MenuFGLeave(int32_t n) {
    n = Moving(n);
    SaveRest(n);
    for (int i = 0; i < n; i++) gFGSlideSpeed[i] = 3.0f;
}

void MenuFGLeaveStep(int32_t n) {
    n = Moving(n);
    gMenuInputOn = 0;
    for (int i = 0; i < n; i++) {
        Pose(i, false);
        // Past 500 the offset stops growing, but the object is still posed each tick. No delays
        // apply here, so all leave together.
        if (gFGSlide[i] < 500.0f) {
            gFGSlide[i] += gFGSlideSpeed[i];
            gFGSlideSpeed[i] += 0.8f;
        }
    }
    MenuFGTurnAll();
}

// These values repeat the initialisers at the top; change both together.
void ResetFGMotion() {
    const uint32_t dirs[kFGMoving] = {1, 2, 0, 3};
    const int32_t delays[kFGMoving] = {0, 8, 16, 24};
    const float bounce[kFGMoving] = {0.35f, 0.3f, 0.25f, 0.2f};
    for (int i = 0; i < kFGMoving; i++) {
        gFGSlide[i] = gFGSlideSpeed[i] = 0.0f;
        gFGSlideStage[i] = 0;
        gFGSlideDir[i] = dirs[i];
        gFGSlideDelay[i] = delays[i];
        gFGBounce[i] = bounce[i];
    }
    gFGSlideTicks = 0;
    gMenuInputOn = 0;
}

void PublishForeground(RenderSnapshot* stage) {
    for (int i = 0; i < kMaxFGObjs; i++) {
        Actor* a = gFGObjs[i];
        if (!a) continue;
        a->cameraDistSq = 0.0f;
        StageForeground(stage, a);
    }
}
