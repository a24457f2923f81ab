// The standard models, the hand and the ball, and making an actor from a model with its components.
#include "world/actors.h"

#include <cstdio>

#include "core/jalloc.h"
#include "core/log.h"
#include "core/namehash.h"
#include "world/anim.h"
#include "world/banks.h"

// Holds the shared model pointers and the static hand and ball actors, and sets up an actor from a
// model name. ActorInit finds the model, lets ActorAddComponents allocate the parts named in a bit
// mask, then places the actor. The model has to be there first, because the animation component
// depends on it. Nothing here links the actor into a list; AddActor does that separately.
ObjectModel* gStandardModels[kStandardModels];
const char* const kStandardModelNames[kStandardModels] = {"crystalball.ndo", "ballbit.ndo", "snowbit.ndo", "boulderbit.ndo",
                                                          "frag.ndo", "explosion.ndo", "nmefrog.ndo"};
Actor gHand;
Actor gBall;
Actor gBallCopies[kBallCopies];
Actor gBallCrackPieces[kBallCrackPieces];
// Running numbers for the allocation tags, giving ActBeh0, ActBeh1 and so on; the collision
// counter works the same way.
uint32_t gActBehMade = 0;
uint32_t gActColMade = 0;

namespace {

constexpr uint16_t kFirstSphereFlags = 32;     // centred on the actor

template <typename T>
T* NewComponent(const char* tag) {
    // May return null, so the callers check the pointer before they fill in the component.
    return static_cast<T*>(Jalloc((int32_t)sizeof(T), 1, tag));
}

void SetScale(Actor* a, float s) { a->scale = {s, s, s}; }

}  // namespace

// Component pointers are overwritten, not freed, so release what an actor already owns before
// asking for the same component again.
void ActorAddComponents(Actor* actor, uint8_t components) {
    if (!actor) {
        DebugPrintf("ActorAddComponents: no actor\n");
        return;
    }
    char tag[32];
    SetScale(actor, 1.0f);
    if (components & kCompBeh) {
        snprintf(tag, sizeof tag, "ActBeh%u", gActBehMade++);
        actor->beh = NewComponent<ActBeh>(tag);
        if (actor->beh) actor->beh->waterLineDiv = 2.5f;
    }
    if (components & kCompCol) {
        snprintf(tag, sizeof tag, "ActCol%u", gActColMade++);
        actor->col = NewComponent<ActCol>(tag);
        if (actor->col) {
            // One sphere is in use from the start, which gives ComputeActorRadius something to
            // measure. Its centre and radius are not set here.
            actor->col->sphereCount = 1;
            actor->col->spheres[0].flags = kFirstSphereFlags;
        }
    }
    // Asking for animation is not enough: without a model that has a default animation, no
    // component is made.
    if ((components & kCompAnim) && actor->model && actor->model->defaultAnim) {
        actor->anim = NewComponent<AnimState>("Act_Anim");
        if (actor->anim) InitAnimState(actor);
    }
    if (components & kCompShad) {
        actor->shad = NewComponent<Act_Shad>("Act_Shad");
        if (Act_Shad* s = actor->shad) {
            s->alpha = s->targetAlpha = 255;
            s->alphaStep = 10;
            // The four corners go round the square in order, each differing from the one before in
            // a single sign.
            s->quad[0] = {1, 1, 0, 0, {0, 127, 0, 255}};
            s->quad[1] = {1, -1, 0, 1024, {0, 127, 0, 255}};
            s->quad[2] = {-1, -1, 1024, 1024, {0, 127, 0, 255}};
            s->quad[3] = {-1, 1, 1024, 0, {0, 127, 0, 255}};
        }
    }
    if (components & kCompStats) {
        actor->stats = NewComponent<Act_Stats>("Act_Stats");
        if (Act_Stats* s = actor->stats) {
            s->enemyIndex = -1;
            s->squashAcross = s->squashAlong = 1.0f;
            s->squashAmount = 0.0f;
        }
    }
    // Set whatever the mask holds, even when an allocation above failed.
    actor->lifeState = 1;
    actor->alpha = 100;
}

void ActorInit(Actor* actor, const char* modelName, float x, float y, float z, uint8_t components) {
    if (!actor || !modelName) {
        DebugPrintf("ActorInit: no actor or no model name\n");
        return;
    }
    FindObject(&actor->model, NameHash(modelName), modelName, 1);
    // Without a model the actor gets no components, and its position, scale and rotation stay as
    // they were.
    if (!actor->model) return;
    ActorAddComponents(actor, components);
    actor->position = {x, y, z};
    SetScale(actor, 1.0f);
    // The identity quaternion, with w last: no rotation.
    actor->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
}

