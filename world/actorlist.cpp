// Linking actors into the lists, sorting them for drawing, their radii, and making and freeing
// a model's screen sprites.
#include "world/actorlist.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/snapshot.h"
#include "core/vecops.h"
#include "render/sprites.h"
#include "world/anim.h"
#include "core/components.h"
#include "core/model.h"

// Keeps actors on circular doubly linked lists whose links sit inside the actors, so linking
// allocates nothing. Each list has a head that is not an actor and points to itself when empty.
// AddActor and RemoveActor maintain the active and collision lists and bring the model's sprites
// in and out with them. The draw list is separate: it is cleared, filled by SortActorForDraw and
// then copied into a snapshot by PublishDrawList. For the active and collision links, a null next
// means not listed.
ActorList gActorList = {{&gActorList.head, &gActorList.head}, 0};
ActorList gCollisionObjectList = {{&gCollisionObjectList.head, &gCollisionObjectList.head}, 0};
ActorList gDrawSortList = {{&gDrawSortList.head, &gDrawSortList.head}, 0};

namespace {

// Resets only the head and the count; the links inside the actors that were listed keep their old
// values.
void Empty(ActorList* list) {
    list->head.next = list->head.prev = &list->head;
    list->count = 0;
}

// Passing the head appends at the end, and passing head.next inserts at the front. The caller must
// raise the count itself, whereas Unlink lowers it.
void LinkBefore(ActorLink* link, ActorLink* at) {
    link->next = at;
    link->prev = at->prev;
    at->prev->next = link;
    at->prev = link;
}

void Unlink(ActorLink* link, ActorList* list) {
    // A null next marks a link that is on no list, so unlinking twice is harmless and the count
    // drops only once.
    if (!link->next) return;
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->next = link->prev = nullptr;
    list->count--;
}

// A texture record keeps its bank layout: width and height are the 16-bit words at 12 and 14.
void TextureSize(const TextureRecord* t, uint16_t* w, uint16_t* h) {
    const auto* p = reinterpret_cast<const uint8_t*>(t);
    memcpy(w, p + 12, 2);
    memcpy(h, p + 14, 2);
}

// Sprite sizes are authored for 32-texel textures.
int16_t FitToTexture(int16_t size, uint16_t texels) {
    // A size of 10 becomes 20 on a 16-texel texture and 5 on a 64-texel one. Other texel counts,
    // including the 0 used for no texture, leave it as it is.
    if (texels == 16) return (int16_t)(size * 2);
    if (texels == 64) return (int16_t)(size / 2);
    return size;
}

}  // namespace

void ResetActorLists() {
    Empty(&gActorList);
    Empty(&gCollisionObjectList);
    Empty(&gDrawSortList);
    // One lock covers both counts, so a reader holding the mutex cannot see one reset without the
    // other.
    std::lock_guard<std::mutex> lock(gSnapshotMutex);
    gStageSnapshot.actorCount = 0;
    gRenderSnapshot.actorCount = 0;
}

void ClearDrawList() { Empty(&gDrawSortList); }

// Does not check whether the actor is already linked, so add an actor only once between clearings
// of the draw list.
void SortActorForDraw(Actor* actor) {
    ActorLink* head = &gDrawSortList.head;
    ActorLink* at = head->next;
    while (at != head && ActorOfDrawLink(at)->cameraDistSq <= actor->cameraDistSq) at = at->next;
    // Here at is the first entry strictly farther away, or the head if there is none. With 4, 9
    // and 16 listed, a new 9 goes just before 16.
    LinkBefore(&actor->drawLink, at);
    gDrawSortList.count++;
}

Actor* AddActor(Actor* actor) {
    if (!actor) {
        DebugPrintf("AddActor: no actor\n");
        return nullptr;
    }
    // An actor that is already active returns early, so its place, the count and its sprites stay
    // untouched.
    if (actor->activeLink.next) return actor;
    // An actor may still be on the collision-object list from before; linking it twice would
    // tie the list in a knot.
    if (!(actor->flags & kActorNoCollisionList) && !actor->collideLink.next) {
        LinkBefore(&actor->collideLink, gCollisionObjectList.head.next);
        gCollisionObjectList.count++;
    }
    // An actor without a model or root node is still listed, at the front, but gets no sprites.
    ModelNode* root = actor->model ? actor->model->root : nullptr;
    // Transparent models go last so that they are walked after every opaque one.
    ActorLink* at = root && (root->drawFlags & kNodeTransparent) ? &gActorList.head : gActorList.head.next;
    if (root) CreateModelSprites(root);
    LinkBefore(&actor->activeLink, at);
    gActorList.count++;
    return actor;
}

// Leaves the draw list alone; entries there go only when that list is emptied.
void RemoveActor(Actor* actor) {
    if (!actor) return;
    Unlink(&actor->activeLink, &gActorList);
    Unlink(&actor->collideLink, &gCollisionObjectList);
    // Passing 0 unlists the sprites but keeps their records, so a later AddActor can list them
    // again without allocating.
    if (actor->model && actor->model->root) FreeModelSprites(actor->model->root, 0);
}

void ComputeActorRadius(Actor* actor) {
    if (!actor || !actor->col) {
        DebugPrintf("ComputeActorRadius: actor has no collision spheres\n");
        return;
    }
    const ActCol* c = actor->col;
    const int count = c->sphereCount < kColSpheres ? c->sphereCount : kColSpheres;
    float radius = 0.0f;
    for (int i = 0; i < count; i++) {
        const ColSphere& s = c->spheres[i];
        // A world-position centre is measured from the actor, others from the origin of the
        // actor's own space. A local centre (3, 4, 0) with radius 2 reaches 5 + 2 = 7.
        float reach = s.flags & kSphereWorldPosition ? VecDist(&actor->position, &s.centre)
                                                     : VecLength(s.centre);
        reach += s.radius;
        if (reach > radius) radius = reach;
    }
    // With no spheres in use the radius becomes 0.
    actor->radius = radius;
}

// Walks the node and its siblings in the loop and goes down to children by recursion, so a call on
// the root covers the whole tree.
void CreateModelSprites(ModelNode* node) {
    for (; node; node = node->sibling) {
        for (int32_t i = 0; node->sprites && i < node->spriteCount; i++) {
            ModelSprite* att = &node->sprites[i];
            // The sprites belong to the model: a second actor on it shares them.
            if (att->sprite) {
                AddSprite(att->sprite, nullptr);
                continue;
            }
            auto* s = static_cast<Sprite*>(Jalloc((int32_t)sizeof(Sprite), 1, "Obj_Sprite"));
            // Ends only this level of the recursion; a calling level goes on with its next
            // sibling.
            if (!s) return;
            s->texture = att->texture;
            uint16_t tw = 0, th = 0;
            if (att->texture) TextureSize(att->texture, &tw, &th);
            // The fitted size is stored in the model's attachment, which outlives the sprite.
            // Without the flag, making the sprite again would scale it twice: 10 to 20, then 40.
            if (!(att->flags & kSpriteSized)) {
                att->flags |= kSpriteSized;
                att->width = FitToTexture(att->width, tw);
                att->height = FitToTexture(att->height, th);
            }
            s->r = s->g = s->b = 255;
            s->alpha = 128;
            s->flags = node->alpha < 255 ? kSpriteOnTop : 0;
            // Half the texture size, negated, centres the sprite: 32 texels give -16. The signed
            // byte holds this for textures up to 256 texels.
            s->offsetX = (int8_t)-(tw / 2);
            s->offsetY = (int8_t)-(th / 2);
            AddSprite(s, nullptr);
            // Storing the pointer is what sends the next call down the sharing path above.
            att->sprite = s;
        }
        CreateModelSprites(node->child);
    }
}

// With free set to 0 the sprites only leave the sprite list; otherwise their records are released
// too.
void FreeModelSprites(ModelNode* node, uint8_t free) {
    for (; node; node = node->sibling) {
        for (int32_t i = 0; node->sprites && i < node->spriteCount; i++) {
            ModelSprite* att = &node->sprites[i];
            if (!att->sprite) continue;
            RemoveSprite(att->sprite);
            if (free) Jfree(&att->sprite);
        }
        FreeModelSprites(node->child, free);
    }
}

void FreeModelSpriteRecords(ModelNode* node) {
    for (; node; node = node->sibling) {
        for (int32_t i = 0; node->sprites && i < node->spriteCount; i++) {
            // At most seven characters of the name are read, so it needs no terminator within
            // them.
            DebugPrintf("Freeing sprite %d from %.7s\n", i, node->name);
            // Freed while still listed, the sprite list would hold a dead record.
            RemoveSprite(node->sprites[i].sprite);
            Jfree(&node->sprites[i].sprite);
        }
        FreeModelSpriteRecords(node->child);
    }
}

void FreeActorComponents(Actor* actor, uint32_t mask) {
    if (!actor) return;
    if (mask & kCompBeh) Jfree(&actor->beh);
    if (mask & kCompCol) Jfree(&actor->col);
    if (mask & kCompAnim) Jfree(&actor->anim);
    if (mask & kCompShad) Jfree(&actor->shad);
    if (mask & kCompStats) Jfree(&actor->stats);
}

// RemoveActor must come first: the lists point into the actor's own memory, and its sprites are
// reached through the model pointer cleared below. The actor must be a Jalloc allocation, not a
// static one. The pointer is passed by value, so the caller's copy is left dangling.
void DeleteActor(Actor* actor) {
    if (!actor) return;
    RemoveActor(actor);
    FreeActorComponents(actor, kFreeAllComponents);
    if (actor->model) {
        if (actor->model->root) FreeModelSpriteRecords(actor->model->root);
        Jfree(&actor->planes);
    }
    actor->model = nullptr;
    Jfree(&actor);
}

void PublishDrawList(RenderSnapshot* stage) {
    Actor* first = FirstActiveActor();
    // No active actor gives false, while a first actor without an animation component counts as
    // still animating.
    stage->firstActorAnimating = first && (!first->anim || AnimFinishedWord(first->anim) == 0);
    ActorLink* head = &gDrawSortList.head;
    // Goes from the head onwards, so actors are staged nearest first.
    for (ActorLink* l = head->next; l && l != head; l = l->next) StageActor(stage, ActorOfDrawLink(l));
}
