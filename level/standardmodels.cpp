// The standard models of a level, loaded once its banks are in.
#include "level/standardmodels.h"

#include "core/config.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/namehash.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/banks.h"

namespace {

// Sets up the actors and models that a level needs whatever its contents: hand, ball, ball copies,
// crack pieces, named standard models and projectile models. Only the hand and the ball are added
// to the actor list here. The models are looked up by name, so the level's banks must be loaded
// first.
constexpr float kHandScale = 0.05f;
constexpr float kRobotScale = 0.5f;
constexpr float kBallCopyScale = 0.0222222f;  // 1/45

void SetScale(Actor* a, float s) { a->scale = {s, s, s}; }

// A standard actor starts every level off the lists and out of the collision-object list.
void Unlink(Actor* a) {
    // Clears links left from an earlier level, which could otherwise lead into a list that no
    // longer holds this actor.
    a->activeLink.next = a->activeLink.prev = nullptr;
    a->flags |= 0x4;
}

// The level decides before the render mode, and the render mode before the detail setting.
const char* HandModelName() {
    if (gLevel == kLevelSpaceBoss2) return "robot.ndo";
    if (gLevel == kLevelFlyThrough || gLevel == kLevelFlyThrough2) return "hoop.ndo";
    if ((gRenderMode & 0xFF) == 3) return "lopalvosw.ndo";
    return gLowDetailHand ? "lowest.ndo" : "lopalvo.ndo";
}

}  // namespace

void LoadStandardModels() {
    Unlink(&gHand);
    ActorInit(&gHand, HandModelName(), 0.0f, 0.0f, 0.0f, kCompAll);
    if (gLevel == kLevelSpaceBoss2) {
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
                    // The struct copy still shares the bank's node tree, so the tree is duplicated
                    // as well. If the allocation fails, the copy keeps the shared model.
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
        // Types made of parts are skipped, as they have no single model to find.
        if (type.partCount != 0) continue;
        // A missing name becomes an empty string, so that the hash never reads a null pointer.
        const char* name = type.modelName ? type.modelName : "";
        FindObject(&type.model, NameHash(name), name, 0);
    }
}
