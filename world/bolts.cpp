// The bolt table: adding, ageing and switching off bolts, and their copy into the snapshot.
#include "world/bolts.h"

#include "core/snapshot.h"
#include "core/view.h"
#include "render/lights.h"
#include "render/texbank.h"

Bolt gBolts[kBoltCount];
TextureRecord* gLightningTexture = nullptr;

void AddBolt(const Vec3* from, const Vec3* to, uint8_t red, uint8_t green, uint8_t blue, uint8_t segments,
             uint16_t life, uint16_t flags, float jitter, float width) {
    if (!from || !to) return;
    const float mx = (from->x + to->x) * 0.5f - gCameraEye.position.x;
    const float my = (from->y + to->y) * 0.5f - gCameraEye.position.y;
    const float mz = (from->z + to->z) * 0.5f - gCameraEye.position.z;
    if (mx * mx + my * my + mz * mz > gDrawDistance * gDrawDistance) return;
    for (Bolt& b : gBolts) {
        if (b.life != 0) continue;
        b.from = *from;
        b.to = *to;
        b.red = red;
        b.green = green;
        b.blue = blue;
        // No segment divides the step by zero; more than the point table holds overruns it.
        b.segments = segments < 1 ? 1 : segments > kBoltMaxSegments ? kBoltMaxSegments : segments;
        b.flags = flags;
        b.jitter = jitter;
        b.width = width;
        b.life = life;
        return;
    }
}

void AgeBolts() {
    for (Bolt& b : gBolts)
        if (b.life) b.life--;
}

void ClearBolts() {
    for (Bolt& b : gBolts) b.life = 0;
    gLightningTexture = nullptr;  // its record goes with the level's texture banks
}

void PublishBolts(RenderSnapshot* S) {
    S->boltTexture = gLightningTexture ? gLightningTexture->palette : 0;
    for (const Bolt& b : gBolts) {
        if (!b.life) continue;
        BoltDraw* d = StageBolt(S);
        if (!d) return;
        d->from[0] = b.from.x, d->from[1] = b.from.y, d->from[2] = b.from.z;
        d->to[0] = b.to.x, d->to[1] = b.to.y, d->to[2] = b.to.z;
        d->r = b.red, d->g = b.green, d->b = b.blue;
        d->segments = b.segments;
        d->flags = b.flags;
        d->jitter = b.jitter;
        d->width = b.width;
    }
}
