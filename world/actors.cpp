#include "world/actors.h"

#include <cstdio>

#include "core/config.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/namehash.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "world/actorlist.h"
#include "player/hand.h"
#include "world/anim.h"
#include "world/banks.h"
#include "level/level.h"

ObjectModel* gStandardModels[kStandardModels];
const char* const kStandardModelNames[kStandardModels] = {"crystalball.ndo", "ballbit.ndo", "snowbit.ndo", "boulderbit.ndo",
                                                          "frag.ndo", "explosion.ndo", "nmefrog.ndo"};
Actor gBallCopies[kBallCopies];
Actor gBallCrackPieces[kBallCrackPieces];
uint32_t gActBehMade = 0;
uint32_t gActColMade = 0;

namespace {

constexpr float kHandScale = 0.05f;
constexpr float kRobotScale = 0.5f;
constexpr float kBallCopyScale = 0.0222222f;  // 1/45
constexpr uint16_t kFirstSphereFlags = 32;     // centred on the actor

template <typename T>
T* NewComponent(const char* tag) {
    return static_cast<T*>(Jalloc((int32_t)sizeof(T), 1, tag));
}

void SetScale(Actor* a, float s) { a->scale = {s, s, s}; }

// A standard actor starts every level off the lists and out of the collision-object list.
void Unlink(Actor* a) {
    a->activeLink.next = a->activeLink.prev = nullptr;
    a->flags |= 0x4;
}

const char* HandModelName() {
    if (gLevel == 40) return "robot.ndo";
    if (gLevel == 44 || gLevel == 45) return "hoop.ndo";
    if ((gRenderMode & 0xFF) == 3) return "lopalvosw.ndo";
    return gLowDetailHand ? "lowest.ndo" : "lopalvo.ndo";
}

}  // namespace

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
            actor->col->sphereCount = 1;
            actor->col->spheres[0].flags = kFirstSphereFlags;
        }
    }
    if ((components & kCompAnim) && actor->model && actor->model->defaultAnim) {
        actor->anim = NewComponent<AnimState>("Act_Anim");
        if (actor->anim) InitAnimState(actor);
    }
    if (components & kCompShad) {
        actor->shad = NewComponent<Act_Shad>("Act_Shad");
        if (Act_Shad* s = actor->shad) {
            s->alpha = s->targetAlpha = 255;
            s->alphaStep = 10;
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
    actor->lifeState = 1;
    actor->alpha = 100;
}

void ActorInit(Actor* actor, const char* modelName, float x, float y, float z, uint8_t components) {
    if (!actor || !modelName) {
        DebugPrintf("ActorInit: no actor or no model name\n");
        return;
    }
    FindObject(&actor->model, NameHash(modelName), modelName, 1);
    if (!actor->model) return;
    ActorAddComponents(actor, components);
    actor->position = {x, y, z};
    SetScale(actor, 1.0f);
    actor->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
}

void LoadStandardModels() {
    Unlink(&gHand);
    ActorInit(&gHand, HandModelName(), 0.0f, 0.0f, 0.0f, kCompAll);
    if (gLevel == 40) {
        SetScale(&gHand, kRobotScale);
        NmeMakeUnique(&gHand, 38);
    } else {
        SetScale(&gHand, kHandScale);
    }
    AddActor(&gHand);

    Unlink(&gBall);
    ActorInit(&gBall, gSpriteBall ? "spriteball.ndo" : "gball.ndo", 0.0f, 0.0f, 0.0f, kCompCol | kCompShad | kCompStats);
    AddActor(&gBall);
    SetScale(&gBall, kHandScale);

    for (int i = 0; i < kStandardModels; i++)
        FindObject(&gStandardModels[i], NameHash(kStandardModelNames[i]), kStandardModelNames[i], 0);

    for (Actor& copy : gBallCopies) {
        Unlink(&copy);
        if (gSpriteBall) {
            ActorInit(&copy, "spriteball.ndo", 0.0f, 0.0f, 0.0f, 0);
            if (copy.model) {
                // Each copy shows its own sprite, so it needs its own node tree.
                auto* own = static_cast<ObjectModel*>(Jalloc((int32_t)sizeof(ObjectModel), 1, "UniqObjC"));
                if (own) {
                    *own = *copy.model;
                    own->root = UniqActCopy(copy.model->root);
                    copy.model = own;
                }
            }
        } else {
            ActorInit(&copy, "gball.ndo", 0.0f, 0.0f, 0.0f, 0);
        }
        SetScale(&copy, kBallCopyScale);
    }

    for (Actor& piece : gBallCrackPieces) {
        Unlink(&piece);
        ActorInit(&piece, "plaster.ndo", 0.0f, 0.0f, 0.0f, kCompStats);
        SetScale(&piece, kHandScale);
    }

    for (ProjectileType& type : gProjectileTypes) {
        if (type.partCount != 0) continue;
        const char* name = type.modelName ? type.modelName : "";
        FindObject(&type.model, NameHash(name), name, 0);
    }
}
