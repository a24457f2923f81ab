// The hand's small companions: footstep sounds and footprints on the beat of its animations, the
// crater and shock wave of a fist slam, the thought bubble's two sprites, and the spell sound.
#include <cmath>

#include "audio/sound.h"
#include "core/jalloc.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "player/decals.h"
#include "player/handlocal.h"
#include "player/movement.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "world/actorlist.h"
#include "world/anim.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Drives the hand's step sounds and prints from animation frames and runs the shock ring of a
// slam. MakeFootprint starts a shock by storing its centre, ticks and ring decal in gPlayerBlock,
// and UpdateSlamShock then reads those each tick until shockTicks runs out. The ring decal's
// current size serves as the shock's reach. InitThoughtBubble and RemoveThoughtBubble share the
// two sprite slots in the same block.
TextureRecord* gBlastRingTexture = nullptr;

namespace {

int32_t sSpellSound = 0;

// Marks passed in the same tick give one true between them, so a caller takes at most one step per
// foot.
bool PassedAny(const float (&frames)[3]) {
    for (float f : frames)
        if (AnimPassedFrame(&gHand, f)) return true;
    return false;
}

// Wet ground wins over stickiness, and both replace the sample asked for. Only the first contact
// triangle decides the surface.
void Step(int16_t sample) {
    const CollisionTriangle* first = gHand.col ? gHand.col->contactTriangle[0] : nullptr;
    if (InWater() || (first && first->surface == 5)) HandSample(3, 50, (int16_t)(140 + Random(20)));
    else if (Sticky()) HandSample(313, 130, 128);
    else HandSample(sample, 130, (int16_t)(100 + Random(56)));
}

// The stored centre of an attached ring is relative to its platform, so the platform's present
// position is added: (5, 0, 0) on a platform at (100, 20, 0) gives (105, 20, 0).
Vec3 ShockCentre() {
    Vec3 c = gPlayerBlock.shockCentre;
    const Decal* d = gPlayerBlock.currentFootprint;
    if (d && d->platform) {
        c.x += d->platform->actor.position.x;
        c.y += d->platform->actor.position.y;
        c.z += d->platform->actor.position.z;
    }
    return c;
}

}  // namespace

void HandFootstepSounds() {
    if (!OnGround()) return;
    static const float kLeft[3] = {27.0f, 69.0f, 85.0f};
    static const float kRight[3] = {58.0f, 76.0f, 90.0f};
    static const float kLeftPrint[3] = {77.0f, 15.0f, 86.0f};
    static const float kRightPrint[3] = {69.0f, 44.0f, 91.0f};
    if (PassedAny(kLeft)) Step(148);
    if (PassedAny(kRight)) Step(149);
    if (PassedAny(kLeftPrint)) AddHandFootprint(-4);
    if (PassedAny(kRightPrint)) AddHandFootprint(4);
}

void MakeFootprint() {
    PlayerBlock& pb = gPlayerBlock;
    CollisionTriangle* floor = nullptr;
    int32_t index = 0;
    HighestContact(&gHand, &floor, &index);
    auto* crater = static_cast<Decal*>(Jalloc((int32_t)sizeof(Decal), 1, "Footprnt"));
    if (!crater) return;
    // Set before SetupDecal, which reads the platform to choose the frame the position is kept in.
    crater->platform = gHand.col ? gHand.col->platformNow : nullptr;
    const int32_t life = PowerUp(kPowHercules) ? 15 : 10;
    const float pos[3] = {gHand.position.x, gHand.position.y, gHand.position.z};
    if (SetupDecal(crater, pos, floor, (float)(life / 2 + 1), (float)life, gBlastRingTexture, 6)) {
        crater->position[1] -= HandRadius() / 1.1f;
        crater->size = (float)(life / 10);
        crater->alpha = 150;
        crater->targetAlpha = 0;
        // Spreads the starting alpha of 150 over the life: 10 a step for a life of 15, 15 a step
        // for 10.
        crater->fadeSpeed = (uint8_t)(150 / life);
        crater->r = crater->g = crater->b = 255;
        AddDecal(crater);
    }
    pb.shockCentre = {crater->position[0], crater->position[1], crater->position[2]};
    pb.shockTicks = (int16_t)life;
    pb.currentFootprint = crater;
    CameraShakeAt(&gHand.position, 10, 100.0f * life, 25.0f * life, 1, 14);
}

void UpdateSlamShock() {
    PlayerBlock& pb = gPlayerBlock;
    if (pb.shockTicks <= 0 || !pb.currentFootprint) return;
    const Vec3 c = ShockCentre();
    // One unit of decal size is ten units of world: a target size of 6 gives an outer edge of 60.
    const float outer = 10.0f * pb.currentFootprint->targetSize;
    const float reach = 10.0f * pb.currentFootprint->size;
    pb.shockTicks--;
    if (gBall.col && gBall.col->onGround && gBall.col->contactResting[0]) {
        const float drop = gBall.shad ? gBall.shad->drop : 0.0f;
        // The lift shrinks as the ring spreads: with outer 60 and reach 20 it is 40 / 8 + 1 = 6,
        // falling towards 1 at the full size.
        if (std::fabs(gBall.position.y - c.y - drop) <= 10.0f && VecDistXZ(&gBall.position, &c) < reach)
            gBall.velocity.y = (outer - reach) / 8.0f + 1.0f;
    }
    if (!gHandHooks.ballContact) return;
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head;) {
        // Read before the hook runs, so the walk does not depend on this link afterwards.
        ActorLink* next = l->next;
        Actor* a = ActorOfActiveLink(l);
        if (a->stats && a->stats->enemyIndex >= 0 && a->lifeState == 1) {
            const float drop = a->shad ? a->shad->drop : 0.0f;
            // An actor of radius 10 counts from just over the centre up to 35 above it, unless
            // flag 0x100 is set.
            const bool above = !(a->flags & 0x100u) && a->position.y > c.y && std::fabs(a->position.y - c.y - a->radius) <= 25.0f;
            const bool onFloor = std::fabs(a->position.y - c.y - drop) <= 10.0f;
            if ((above || onFloor) && VecDistXZ(&a->position, &c) < reach) gHandHooks.ballContact(a);
        }
        l = next;
    }
}

void InitThoughtBubble(const SpriteAnim* def) {
    PlayerBlock& pb = gPlayerBlock;
    for (Sprite*& b : pb.bubble) {
        if (b) {
            RemoveSprite(b);
            Jfree(&b);
        }
        b = static_cast<Sprite*>(Jalloc((int32_t)sizeof(Sprite), 1, "Spr"));
    }
    if (!pb.bubble[0] || !pb.bubble[1]) return;
    if (def) StartSpriteAnim(pb.bubble[1], def, def->life);
    pb.bubble[1]->offsetX = -14;
    pb.bubble[1]->offsetY = -21;
    FindTexture(&pb.bubble[0]->texture, NameHash("thought.bmp"), 0);
    for (Sprite* b : pb.bubble) {
        b->alpha = 255;
        b->flags |= kSpriteOnTop;
        b->r = b->g = b->b = 255;
        b->width = b->height = 0;
    }
    AddSprite(pb.bubble[0], nullptr);
    AddSprite(pb.bubble[1], pb.bubble[0]);
}

// The bubble's sprites go when the hand stops thinking.
void RemoveThoughtBubble() {
    for (Sprite*& b : gPlayerBlock.bubble) {
        if (!b) continue;
        RemoveSprite(b);
        Jfree(&b);
    }
}

void PlaySpellSound() {
    // Walks through samples 265 to 268 in turn, then starts again at 265.
    HandSample((int16_t)(265 + sSpellSound), 100, 138);
    sSpellSound = (sSpellSound + 1) % 4;
}
