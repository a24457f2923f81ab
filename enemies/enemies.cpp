// The enemy type counts and the private model copies; the enemies' tick does nothing yet.
#include "enemies/enemies.h"

#include "core/jalloc.h"
#include "core/log.h"
#include "core/model.h"

int32_t gNmeTypeCounts[kNmeTypes];

void NmeUpdateAll() {}
int32_t gNmeCount = 0;
Actor* NmeActor(int32_t) { return nullptr; }
void NmeKill(int32_t) {}
bool NmeAnimationHeld(const Actor*) { return false; }

void NmeMakeUnique(Actor* actor, int32_t type) {
    if (!actor || type < 0 || type >= kNmeTypes) {
        DebugPrintf("NmeMakeUnique: bad enemy type %d\n", type);
        return;
    }
    if (gNmeTypeCounts[type]++ == 0 || !actor->model) return;
    auto* own = static_cast<ObjectModel*>(Jalloc((int32_t)sizeof(ObjectModel), 1, "UniqObjC"));
    if (!own) return;
    *own = *actor->model;
    own->root = UniqActCopy(actor->model->root);
    actor->model = own;
    DebugPrintf("Found duplicate enemy %d\n", type);
}

ModelNode* UniqActCopy(const ModelNode* node) {
    if (!node) return nullptr;
    auto* copy = static_cast<ModelNode*>(Jalloc((int32_t)sizeof(ModelNode), 1, "UniqAct"));
    if (!copy) return nullptr;
    *copy = *node;
    if (node->sprites && node->spriteCount > 0) {
        copy->sprites = static_cast<ModelSprite*>(Jalloc((int32_t)(sizeof(ModelSprite) * node->spriteCount), 1, "UniqSpr"));
        if (copy->sprites)
            for (int32_t i = 0; i < node->spriteCount; i++) copy->sprites[i] = node->sprites[i];
        else
            copy->spriteCount = 0;
    }
    copy->child = UniqActCopy(node->child);
    copy->sibling = UniqActCopy(node->sibling);
    return copy;
}
