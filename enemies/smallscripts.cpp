// Short per-tick scripts of single levels: the pirates' arena fence and bonus, and the wayroom's
// trophies for the world's achievements.
#include "enemies/smallscripts.h"

#include <cmath>

#include "core/components.h"
#include "core/gamestate.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/forcezones.h"
#include "player/hand.h"
#include "player/water.h"
#include "world/actors.h"
#include "world/platforms.h"

namespace {

constexpr float kArenaRadius = 1200.0f;

void KeepInsideArena(Actor* a) {
    const float d = VecLengthXZ(a->position);
    // Inside the radius nothing changes, which also rules out dividing by zero. Outside, x and z
    // shrink by one factor: (1500, 2000) is 2500 out and becomes (720, 960). Height and velocity
    // are left alone.
    if (d <= kArenaRadius) return;
    a->position.x *= kArenaRadius / d;
    a->position.z *= kArenaRadius / d;
}

void SwapPositions(int16_t tagA, int16_t tagB) {
    Platform* a = FindPlatform(tagA);
    Platform* b = FindPlatform(tagB);
    if (!a || !b) return;
    // Both positions are copied first, as the first move would overwrite one of them.
    const Vec3 at = a->actor.position;
    const Vec3 bt = b->actor.position;
    SetPlatformPosition(a, &bt, 0);
    SetPlatformPosition(b, &at, 0);
}

}  // namespace

void PiratesBossScript() {
    KeepInsideArena(&gHand);
    KeepInsideArena(&gBall);
}

void PiratesBonusScript() {
    if (gFrameCount == 0) {
        for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p)) {
            ActorAddComponents(&p->actor, kCompShad);
            if (!p->actor.shad) continue;
            Platform* scratch = nullptr;
            p->actor.shad->drop = FindFloor(&p->actor.position, &p->actor.shad->floor, &scratch, nullptr);
        }
    }
    gCameraHeight = 200;
    ForceZone* zone = gForceZoneList.anchor.next;
    WaterVolume* water = FindWater(159);
    // The first zone's top is kept at the water's surface each tick. A list whose first entry is
    // its own anchor is empty.
    if (zone && zone != &gForceZoneList.anchor && water) zone->boxSize.y = water->surface - zone->boxMin.y;
}

void WayroomScript() {
    // One run per load: a second would swap the platforms back.
    if (gFrameCount != 0) return;
    const int32_t w = gWorld;
    // The hub and the cut-scenes have no achievements to show: their bits belong to no world.
    if (w < 1 || w > 6) return;
    const SaveSlot* slot = CurrentSlot();
    for (int k = 0; k < 5; k++) {
        // Each world owns five bits from 5w - 5. In world 2, k = 0 reads bit 5 of allGems, while k
        // = 3 reads bit 8 of completed.
        const bool earned = k == 3 ? (slot->completed >> (5 * w - 2)) & 1u : (slot->allGems >> (5 * w - 5 + k)) & 1u;
        if (earned) SwapPositions((int16_t)(11 + k), (int16_t)(21 + k));
    }
}
