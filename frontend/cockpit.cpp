// The robot boss's cockpit, run every tick of its level: the turret at the restart point aimed by
// the stick, its crosshair, A's ball shots and Z's shield; its panel is a foreground object.
#include "frontend/cockpit.h"

#include <cmath>

#include "core/gamestate.h"
#include "core/progress.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "frontend/fgobjs.h"
#include "player/camera.h"
#include "player/hand.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "world/anim.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Holds the player in a fixed turret. Each call pins the hand to the restart platform and stills
// its animation; once the opening ticks and any cameo are over, the stick turns the hand, and the
// eye, crosshair and aim point follow from its rotation in that order. Foreground object 0 fades
// with the shield and object 1 slides in depth, so the order in which that list is filled matters.
CockpitState gCockpit;

namespace {

constexpr float kPiF = (float)kPi;
constexpr int kCrossSet = 32;  // the effects' "cross" pictures
constexpr int16_t kSeatedState = 41;
constexpr uint32_t kEyeFollows = 0x10;

void SetUpCockpit() {
    gCockpit = CockpitState{};
    gCameraEye.flags &= ~kEyeFollows;
    gCockpit.eyeOffset = {0.0f, 150.0f, -50.0f};
    gCockpit.view = {6.25f, 2.0f * kPiF, 0.0f};
    for (int16_t tag : {1, 2, 4, 5})
        for (Platform* p = FindPlatform(tag); p; p = FindNextPlatform(p, tag)) p->actor.flags |= kPlatActorTilt;
    MenuAddFGObj("panelback.ndo", 0.0f, 0.0f, 300.0f, 0.0f, kPiF, 0.0f, 1.0f, 1.0f, 1.0f, 0);
}

void MakeCrosshair() {
    Sprite* s = &gCockpit.crosshair;
    SpriteAnim cross{};
    cross.frameSet = &gEffectTextureSets[kCrossSet];
    cross.mode = 1;
    cross.alphaStart = cross.alphaEnd = 160;
    cross.sizeStart = cross.sizeEnd = 32;
    cross.flags = 1;
    StartSpriteAnim(s, &cross, 0);
    s->r = s->g = s->b = 255;
    s->alpha = 0;
    gCockpit.crossTargetAlpha = 240;
    const TextureSet* set = cross.frameSet;
    const TextureRecord* t = s->texture ? s->texture : set->count > 0 && set->frames ? set->frames[0] : nullptr;
    // Minus half the picture's size centres it: 64 wide gives -32. An int8_t goes no lower than
    // -128, which limits the picture to about 256 across.
    s->offsetX = t ? (int8_t)-(int32_t)(t->width / 2) : 0;
    s->offsetY = t ? (int8_t)-(int32_t)(t->height / 2) : 0;
    AddSprite(s, nullptr);
    gCockpit.crosshairMade = 1;
}

void Turret(const Pad& pad) {
    Sprite* cross = &gCockpit.crosshair;
    if (!gCockpit.crosshairMade) MakeCrosshair();
    // A quarter of the gap, at most 20: from 0 towards 240 the first step is 20, not 60. The cast
    // drops fractions, so a rise rests at 237 while a fall does reach 0.
    float step = ((float)gCockpit.crossTargetAlpha - (float)cross->alpha) / 4.0f;
    step = fmaxf(-20.0f, fminf(20.0f, step));
    cross->alpha = (uint8_t)(int32_t)((float)cross->alpha + step);
    if (gCockpit.fireDelay > 0) gCockpit.fireDelay--;
    if (gHand.stats) gHand.stats->handState = kSeatedState;

    Vec3& v = gCockpit.view;
    // Yaw keeps within a quarter turn either side of 2 pi, pitch from 22.5 degrees under it to 45
    // over; a stick value of 80 turns 0.04 radians a tick.
    v.y = fminf(5.0f * kPiF / 2.0f, fmaxf(3.0f * kPiF / 2.0f, v.y - (float)pad.stickX / 2000.0f));
    v.x = fminf(9.0f * kPiF / 4.0f, fmaxf(15.0f * kPiF / 8.0f, v.x + (float)pad.stickY / 2000.0f));
    const float angles[3] = {v.x, v.y, v.z};
    EulerToQuat(&gHand.rotation, angles);

    const Vec3 ahead = {0.0f, 0.0f, 40.0f};
    Vec3 a, eyeOff;
    VecRotateByQuat(&a, &ahead, &gHand.rotation);
    VecRotateByQuat(&eyeOff, &gCockpit.eyeOffset, &gHand.rotation);
    const Vec3 wanted = VecAdd(gHand.position, eyeOff);
    Vec3 eye;
    // The eye covers a tenth of the way each tick. The crosshair is set from this eased eye, so it
    // keeps 40 units from the camera however fast the turret turns.
    VecBlend(&eye, &gCameraEye.position, 0.9f, &wanted, 0.1f);
    gCameraEye.position = eye;
    const Vec3 crossAt = VecAdd(eye, a);
    cross->position[0] = crossAt.x, cross->position[1] = crossAt.y, cross->position[2] = crossAt.z;
    gCockpit.aimPoint = crossAt;
    // With three or more shake ticks left the camera gets no new fly-to, and the aim point stays
    // on the crosshair.
    if (gCameraShake.ticksLeft < 3) {
        const Vec3 followed = gCameraFollowPoint ? *gCameraFollowPoint : gCockpit.aimPoint;
        VecBlend(&gCockpit.aimPoint, &followed, 0.8f, &gCockpit.aimPoint, 0.2f);
        static const Vec3 still = {0.0f, 0.0f, 0.0f};
        SetCameraFlyTo(eye.x, eye.y, eye.z, &gCockpit.aimPoint, &still, 10, 0);
        CameraLookAngles();
    }

    const bool shield = pad.held[kButZ] != 0;
    gRobotShield = shield ? 1 : 0;
    gCockpit.crossTargetAlpha = shield ? 0 : 240;
    if (gFGObjCount > 0 && gFGObjs[0]) {
        Actor* s = gFGObjs[0];
        int32_t alpha = s->alpha;
        if (!shield) {
            // Whole-number steps: this fade goes 100, 83, 69 and on to 0, while the one below
            // starts with 20 and rests at 97, where a quarter of the gap comes to 0.
            alpha = alpha * 5 / 6;
        } else {
            int32_t up = (100 - alpha) / 4;
            alpha += up < -20 ? -20 : up > 20 ? 20 : up;
        }
        s->alpha = (uint16_t)alpha;
    }
    // The delay counts down at the top of Turret, so the next shot comes 15 ticks later at the
    // earliest.
    if (!shield && gProjectileCountA < kCockpitShotsInFlight && gCockpit.fireDelay == 0 && pad.pressed[kButA]) {
        gCockpit.fireDelay = 15;
        FireProjectiles(&gHand, 25, 0);
    }
}

}  // namespace

void RobotCockpitScript() {
    if (gFrameCount == 0) SetUpCockpit();
    if (gFrameCount == 300) gHand.alpha = 0;
    // Depth is seven times the eye's z distance: 20 units give 140, and about 43 reach the cap and
    // latch panelState, which ends the slide.
    if (gCockpit.panelState == 0 && gFGObjCount > 1 && gFGObjs[1]) {
        gFGObjs[1]->position.z = fminf((gHand.position.z - gCameraEye.position.z) * 7.0f, 300.0f);
        if (gFGObjs[1]->position.z >= 299.0f) gCockpit.panelState = 1;
    }
    if (gHand.anim) {
        gHand.anim->speed = 0.0f;
        gHand.anim->frame = 0.0f;
    }
    for (int i = 0; i < gFGObjCount; i++)
        if (Actor* o = gFGObjs[i]) {
            const float angles[3] = {o->angles.x, o->angles.y, o->angles.z};
            EulerToQuat(&o->rotation, angles);
        }
    gHand.velocity = {0.0f, 0.0f, 0.0f};
    // Without a restart platform the hand stays where it is.
    if (Platform* seat = gPlayerBlock.gRestartPlatform) gHand.position = seat->actor.position;
    // Platform 4 takes the rotation of 1, and 5 that of 2.
    for (int i = 0; i < 2; i++) {
        Platform* from = FindPlatform((int16_t)(1 + i));
        Platform* to = FindPlatform((int16_t)(4 + i));
        if (from && to) to->actor.rotation = from->actor.rotation;
    }
    if (!gCameoRunning && gFrameCount > 10) {
        Turret(ActivePad());
    } else {
        gPlayerStats.blinkTicks = 3;
    }
}
