// The hand's set-up at each level start, its collision size, and the frog and robot forms.
#include <cstring>

#include "core/levels.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "player/handlocal.h"
#include "player/movement.h"
#include "render/texbank.h"
#include "world/actorlist.h"
#include "world/anim.h"
#include "world/banks.h"

float gModelScale = 0.05f;
int16_t gHandMovesUnlocked = 0;
int32_t gDamageRadius = 20;

namespace {

constexpr int kRobotRow = 38;
constexpr int kFrogRow = 58;
constexpr float kFrogScale = 0.15f;

TextureRecord* sSpellTextures[2];

void FillHandBehaviour() {
    if (!gHand.beh) return;
    ActBeh& b = *gHand.beh;
    // Cleared first, so fields not set below are zero. This also removes the frog's values when
    // the hand changes back.
    b = ActBeh{};
    b.mass = 10.0f;
    b.speedCap = 14.0f;
    b.runSpeed = 7.0f;
    b.restSpeed = 0.1f;
    b.grip = 0.5f;
    b.airDamp = 0.8f;
    b.spinDamp = 0.8f;
    b.turnMode[0] = b.turnMode[1] = 1;
    b.maxTurn = 0.6f;
    b.waterLineDiv = 1.0f;
    b.sphereStep = 10.0f;
}

// The robot's feet, body and head are its collision spheres.
void BuildRobot() {
    PlayerBlock& pb = gPlayerBlock;
    SetHandState(HS_POSE);
    // The whole table row is copied first; the radius, mass and air damping set afterwards are
    // changes to it and would be lost the other way round.
    if (gHand.beh) *gHand.beh = gActBehTable[kRobotRow];
    if (gHand.beh) {
        gHand.beh->radius = 180.0f;
        gHand.beh->mass = 999999.0f;
    }
    // Written directly, because SetHandRadius does nothing on this level.
    if (gHand.col) gHand.col->spheres[0].radius = gHand.col->spheres[0].targetRadius = 180.0f;
    pb.rideState = 5;
    gHandGroundDrag = gHand.groundDrag = 0.92f;
    if (gHand.beh) gHand.beh->airDamp = 0.92f;
    static const char* const kNodes[4] = {"bot_foot_R", "bot_foot_L", "bot_sac01", "bot_hed_UFO"};
    if (gHand.model && gHand.col) {
        for (int i = 0; i < 4; i++) {
            ModelNode* n = FindModelNode(gHand.model->root, NameHash(kNodes[i]));
            if (!n) continue;
            // Sphere 0 stays with the hand itself, so node i gets sphere i + 1. The count is
            // raised to cover the highest one used: the last node, i = 3, makes it 5. A node the
            // model lacks is skipped.
            n->sphere = &gHand.col->spheres[i + 1];
            gHand.col->spheres[i + 1].flags = 0x1f;
            if (gHand.col->sphereCount < i + 2) gHand.col->sphereCount = (uint8_t)(i + 2);
        }
        ModelNode* light = FindModelNode(gHand.model->root, NameHash("bot_hed_light"));
        if (light) light->drawFlags |= 0x40;
    }
    gHand.flags = kActQuatSpin;
    gHand.velocity = {0.0f, 0.0f, 0.0f};
    gHand.angles = {0.0f, 0.0f, 0.0f};
    gHand.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace

void SetHandRadius(float* field, float r) {
    if (!field || gLevel == kLevelSpaceBoss2) return;
    // In the half-size level 13 becomes 6.5. With the Hercules power the hand's scale counts as
    // well: 0.07 against the usual 0.05 turns 13 into 18.2. A scale of 0, as just after a change
    // of form, is read as 0.07 so that the radius doesn't vanish.
    float v = r * gModelScale / 0.05f;
    if (PowerUp(kPowHercules)) v *= (gHand.scale.x == 0.0f ? 0.07f : gHand.scale.x) / 0.05f;
    *field = v;
}

void ResetHeldSpell() {
    gPlayerStats.spellKind = 15;
    gPlayerBlock.idleTicks = 0;
}

// A nonzero clear is a full start, which wipes the player block, the state and the hold and
// rebuilds the probes. With 0 they survive, which RevertHandForm relies on when it changes the
// hand in the middle of play.
void InitHand(int32_t clear) {
    PlayerBlock& pb = gPlayerBlock;
    gHand.type = kActorHand;
    gHandTargetQuat = {0.0f, 0.0f, 0.0f, 1.0f};
    FindTexture(&sSpellTextures[0], NameHash("white.bmp"), 0);
    FindTexture(&sSpellTextures[1], NameHash("whitered.bmp"), 0);
    FillHandBehaviour();
    gHandGroundDrag = gHand.groundDrag = 0.6f;
    gHand.angles.x = gHand.angles.z = gHand.targetAngles.x = gHand.targetAngles.z = 0.0f;
    gHand.flags = kActGravity | kActorNoCollisionList | kActHitsActors | kActHitsWorld | 0x100u | kActBlown | kActDeadlyKills;
    // Chosen before the radius and shadow below, which are both scaled by it.
    gModelScale = gLevel == kLevelCarnivalBonus ? 0.025f : 0.05f;
    if (gHand.col) {
        gHand.col->spheres[0].radius = gHand.col->spheres[0].targetRadius = 13.0f * gModelScale / 0.05f;
        if (gHand.col->sphereCount < 1) gHand.col->sphereCount = 1;
    }
    if (gHand.shad) {
        gHand.shad->size = 0.65f * 13.0f * gModelScale / 0.05f;
        gHand.shad->drop = -1.0f;
    }
    if (clear) {
        if (gHand.stats) gHand.stats->handState = gHand.stats->prevHandState = 0;
        std::memset(static_cast<void*>(&pb), 0, sizeof pb);
        gHandStateHold = 0;
        pb.rideState = 0;
        // The probes are static like the block: their components live beside it.
        static ActBeh sProbeABeh, sProbeBBeh;
        static ActCol sProbeBCol;
        sProbeABeh = sProbeBBeh = ActBeh{};
        sProbeBCol = ActCol{};
        sProbeBCol.sphereCount = 1;
        // The wipe above also cleared the probes' component pointers, so they are attached again
        // here before anything uses them.
        pb.probeA = Actor{};
        pb.probeA.beh = &sProbeABeh;
        pb.probeA.scale = {1.0f, 1.0f, 1.0f};
        pb.probeB = Actor{};
        pb.probeB.beh = &sProbeBBeh;
        pb.probeB.col = &sProbeBCol;
        pb.probeB.scale = {1.0f, 1.0f, 1.0f};
        if (pb.probeB.col) pb.probeB.col->spheres[0].radius = pb.probeB.col->spheres[0].targetRadius = 10.0f;
        pb.probeB.radius = 10.0f;
        pb.ledgeDrop = -1.0f;
        // Has to follow the wipe, or the ride state it sets would be lost.
        if (gLevel == kLevelSpaceBoss2) BuildRobot();
    }
    gPlayerStats.spellKind = gPlayerStats.castSpell = 15;
    EulerToQuat(&gHand.rotation, &gHand.angles.x);
}

void RevertHandForm() {
    PlayerBlock& pb = gPlayerBlock;
    gCheatMask &= ~(1u << 20);
    // The hand leaves the actor list while its model and animation are exchanged, and is added
    // again once they fit together.
    RemoveActor(&gHand);
    ObjectModel* standard = nullptr;
    FindObject(&standard, NameHash("lopalvo.ndo"), "lopalvo.ndo", 0);
    // If the model isn't found, the present one is kept rather than a null pointer.
    if (standard) gHand.model = standard;
    pb.changedForm = 0;
    InitHand(0);
    if (gHand.anim && gHand.model && gHand.model->defaultAnim) InitAnimState(&gHand);
    AddActor(&gHand);
    // Starts from nothing, so UpdateHandTransform can grow the hand back to its normal size.
    gHand.scale = {0.0f, 0.0f, 0.0f};
    ResetHandToIdle();
    if (gHandTongue) gHandTongue = nullptr;
}

void UpdateHandTransform() {
    PlayerBlock& pb = gPlayerBlock;
    int16_t& c = pb.hitEffectTicks[2];
    float s = gHand.scale.x;
    if (!pb.changedForm) {
        // Below 50 the counter asks for the hand, from 50 on for the frog. Each call halves the
        // distance to 0.05: from 0 the scale goes 0.025, 0.0375 and so on, and passes 0.049 on the
        // sixth call, where it is set exactly.
        if (c < 50) {
            s += (0.05f - s) * 0.5f;
            if (s >= 0.049f) {
                s = 0.05f;
                c = 1;
            }
        } else {
            s *= 0.5f;
            // The exchange waits until the hand is too small to see: from 0.05, the sixth halving
            // gives about 0.0008.
            if (s <= 0.001f) {
                // The frog: the enemy frog's model and motion.
                RemoveActor(&gHand);
                if (gStandardModels[kModelNmeFrog]) gHand.model = gStandardModels[kModelNmeFrog];
                pb.changedForm = 1;
                if (gHand.beh) *gHand.beh = gActBehTable[kFrogRow];
                gHand.groundDrag = gHandGroundDrag;
                gHand.flags = gActBehTable[kFrogRow].kindFlags;
                if (gHand.col) gHand.col->spheres[0].radius = gHand.col->spheres[0].targetRadius = gActBehTable[kFrogRow].radius;
                if (gHand.anim && gHand.model && gHand.model->defaultAnim) InitAnimState(&gHand);
                AddActor(&gHand);
                s = 0.0f;
                gHand.angles.x = gHand.angles.z = gHand.targetAngles.x = gHand.targetAngles.z = 0.0f;
                if (gHand.stats) gHand.stats->squashAmount = 0.0f;
                // A leftover hold could make SetHandState refuse the frog state, so it is cleared
                // first.
                gHandStateHold = 0;
                SetHandState(HS_FROG);
                if (gHand.shad) gHand.shad->size = 8.0f;
                gHandStateHold = 0;
            }
        }
    } else if (c < 50) {
        s *= 0.5f;
        if (s <= 0.001f) {
            RevertHandForm();
            // RevertHandForm has already set the scale to zero, so the old s must not be written
            // over it.
            return;
        }
    } else {
        // The frog grows to 0.15 in the same way and is set exactly once less than 0.001 is
        // missing, on the eighth call from 0.
        s += (kFrogScale - s) * 0.5f;
        if (kFrogScale - s < 0.001f) s = kFrogScale;
    }
    gHand.scale = {s, s, s};
}
