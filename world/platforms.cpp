// The platforms' tick, their lookup and their walk; none are kept yet, so none is found.
#include "world/platforms.h"

#include "core/snapshot.h"

void UpdatePlatforms() {}
Platform* FindPlatform(int16_t) { return nullptr; }
Actor* PlatformActor(Platform*) { return nullptr; }
Platform* NextPlatform(Platform*) { return nullptr; }
void RefreshPlatformPolys(Platform*) {}
PlatFan* PlatformFan(Platform*) { return nullptr; }
Vec3 PlatformSpinChange(Platform*) { return {0.0f, 0.0f, 0.0f}; }

void ApplyPlatformNodes(const RenderHandover* h) {
    for (uint32_t i = 0; i < h->platformCount; i++) {
        const PlatformWrite& w = h->platforms[i];
        Actor* a = w.platform;
        if (!a) {
            Platform* p = FindPlatform(w.tag);
            a = p ? PlatformActor(p) : nullptr;
        }
        if (!a) continue;
        if (w.what & kHandoverPosition) a->position = w.position;
        if (w.what & kHandoverRotation) a->rotation = w.rotation;
    }
}
