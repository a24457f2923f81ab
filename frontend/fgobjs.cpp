// The foreground objects' list and their publishing into the snapshot.
#include "frontend/fgobjs.h"

#include "core/snapshot.h"

Actor* gFGObjs[kMaxFGObjs];
int32_t gFGObjCount = 0;

void PublishForeground(RenderSnapshot* stage) {
    for (int i = 0; i < kMaxFGObjs; i++) {
        Actor* a = gFGObjs[i];
        if (!a) continue;
        a->cameraDistSq = 0.0f;
        StageForeground(stage, a);
    }
}
