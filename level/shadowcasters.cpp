// The shots', the collectibles' and the hint figures' blob shadows: their heights measured each
// tick and their shadows published for drawing, through the shadow code's hooks.
#include "level/shadowcasters.h"

#include "core/snapshot.h"
#include "enemies/projectiles.h"
#include "level/gems.h"
#include "level/tips.h"
#include "player/collision.h"
#include "player/shadows.h"
#include "render/texbank.h"

namespace {

// Measures how far shots and gems are above the floor and stages the blob shadows of gems and hint
// figures for drawing. The height walks store floor, drop and alpha in the gems, and the shadow
// walks read them back into the snapshot. The shadow code calls the four walks through the hooks
// that InstallShadowCasters fills.
constexpr uint8_t kGemShadowStep = 10;
constexpr Vec3 kUp = {0.0f, 1.0f, 0.0f};

// The ring's anchor is not a whole gem, so only its links may be used through this pointer.
Gem* MembersAnchor(GemMembers* m) { return reinterpret_cast<Gem*>(m); }

void ShotHeights() {
    for (Projectile* p = gProjectileList.next; p && p != &gProjectileList; p = p->next) MeasureShotShadow(&p->body);
}

// Groups and members each from the last to the first.
template <typename Visit>
void ForEachGem(Visit visit) {
    GemGroup* head = &gGemGroupList.head;
    for (GemGroup* g = head->prev; g && g != head; g = g->prev) {
        Gem* mh = MembersAnchor(&g->members);
        for (Gem* gem = mh->prev; gem && gem != mh; gem = gem->prev) visit(gem);
    }
}

void GemHeights() {
    ForEachGem([](Gem* gem) {
        if (!(gem->eyeDistSq < kShadowDrawDistSq)) return;
        const bool shown = gem->state != kGemAbsent;
        // The floor is looked up only while the gem is present; in other states the last
        // measurement stands.
        if (gem->state == kGemPresent) {
            const Vec3 at = {gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
            Platform* platform = nullptr;
            gem->floorDrop = FindFloor(&at, &gem->floor, &platform, nullptr);
        }
        // The alpha steps towards the target of the previous tick, because the new target is set
        // on the next line.
        StepShadowAlpha(&gem->shadowAlpha, gem->shadowTarget, kGemShadowStep);
        if (shown && gem->floorDrop != -1.0f) gem->shadowTarget = gem->eyeDistSq < kShadowFadeDistSq ? 255 : 0;
    });
}

void GemShadows(RenderSnapshot* S) {
    ForEachGem([S](Gem* gem) {
        if (gem->eyeDistSq > kShadowDrawDistSq || gem->state == kGemAbsent || gem->floorDrop == -1.0f) return;
        if (!gem->sprite.texture) return;  // no frame, no width to size it by
        const Vec3 at = {gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
        // The size is a quarter of the scaled sprite width: 64 at scale 1 gives 16.
        StageShadowAt(S, at, gem->floor, (float)gem->sprite.texture->width * gem->scale * 0.25f, gem->floorDrop,
                      gem->shadowAlpha, kUp);
    });
}

void TipShadows(RenderSnapshot* S) {
    Tip* head = &gTipList.head;
    for (Tip* tip = head->next; tip && tip != head; tip = tip->next) {
        const Vec3 at = {tip->position[0], tip->position[1], tip->position[2]};
        StageShadowAt(S, at, tip->floor, kTipShadowSize, tip->floorDrop, tip->shadowAlpha, kUp);
    }
}

}  // namespace

void InstallShadowCasters() { gShadowCasters = {ShotHeights, GemHeights, GemShadows, TipShadows}; }
