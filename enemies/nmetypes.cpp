// The enemy types: their flags, scales, points and models, and the set-up each type's body gets
// when an enemy is (re)initialised or changes form.
#include <cstdio>

#include "core/gamestate.h"
#include "core/log.h"
#include "core/model.h"
#include "core/namehash.h"
#include "enemies/enemies.h"
#include "player/collision.h"
#include "player/movement.h"
#include "world/actorlist.h"
#include "world/anim.h"
#include "world/banks.h"

// Holds the per-type data of the enemies and rebuilds an enemy's body from it. NmeLoadCode lays
// down defaults from the type's behaviour row and the flags here, then TypeSetUp adjusts spheres,
// drops, sounds and animation through the small Body helper. The order matters, because many cases
// derive their values from the defaults just written. Spheres can be tied to named model parts, so
// the model must be in place before the set-up runs.
const NmeTypeInfo gNmeTypeTable[kNmeTypes] = {
    {0x0, 0.0f, 0},      {0x0, 0.05f, 0},      {0x0, 0.05f, 0},     {0x0, 0.0f, 0},      {0x0, 0.0f, 0},
    {0x0, 0.0f, 0},      {0x0, 0.05f, 0},      {0x0, 0.05f, 1000},  {0x4, 0.05f, 500},   {0x4, 0.065f, 0},
    {0x245, 0.05f, 200}, {0x200, 0.05f, 500},  {0x5, 0.05f, 500},   {0x204, 0.05f, 500}, {0x4, 0.05f, 0},
    {0x45, 0.07f, 100},  {0x0, 0.1f, 1000},    {0x4, 0.05f, 500},   {0x4, 0.05f, 2000},  {0x200, 0.05f, 500},
    {0x0, 0.05f, 1000},  {0x0, 0.075f, 500},   {0x4, 0.1f, 500},    {0x0, 0.05f, 1000},  {0x4, 0.05f, 1000},
    {0x4, 0.075f, 500},  {0x200, 0.065f, 500}, {0x0, 0.05f, 500},   {0x0, 0.05f, 500},   {0x4, 0.05f, 200},
    {0x0, 0.05f, 500},   {0x24, 0.15f, 500},   {0x24, 0.065f, 5000}, {0x24, 0.06f, 5000}, {0x24, 0.375f, 0},
    {0x24, 0.075f, 3000}, {0x20, 0.075f, 1000}, {0x24, 0.075f, 1000}, {0x24, 0.5f, 5000}, {0x24, 0.5f, 5000},
    {0x24, 0.08f, 5000}, {0x200, 0.05f, 1000}, {0x0, 0.07f, 0},     {0x45, 0.125f, 100}, {0x4, 0.1f, 0},
    {0x4, 0.065f, 0},    {0x4, 0.09f, 0},      {0x4, 0.08f, 0},     {0x0, 0.05f, 0},     {0x0, 0.05f, 0},
    {0x4, 0.08f, 0},     {0x4, 0.1f, 0},       {0x4, 0.05f, 0},     {0x4, 0.05f, 0},     {0x0, 0.1f, 0},
    {0x4, 0.05f, 0},     {0x0, 0.075f, 0},     {0x0, 0.065f, 0},    {0x4, 0.15f, 500},
};

// Writable: the hub creature's name takes the digit of the level's world at every level load.
static char sHubChicken[] = "hubchicken1.ndo";

// Indexed by type like gNmeTypeTable, so the two must stay in step. The frog spell finds an
// enemy's own model again by the hash of its name here. Entry 31 points at the writable buffer and
// so follows SetHubChickenWorld by itself.
const char* gNmeModelNames[kNmeTypes] = {
    "X", "X", "X", "X", "X", "X", "X",
    "bovva.ndo", "cannon.ndo", "duskotex.ndo", "mallet.ndo", "generalw.ndo", "lionfish.ndo", "chester.ndo",
    "keg.ndo", "reggie.ndo", "swish.ndo", "thrice.ndo", "robes.ndo", "fumble.ndo", "pello.ndo",
    "raptor.ndo", "crumpet.ndo", "vandrel.ndo", "yoofow.ndo", "opec.ndo", "cymon.ndo", "sucker.ndo",
    "bugle.ndo", "dennis.ndo", "chuck.ndo", sHubChicken, "frankie2.ndo", "kloset.ndo", "willy.ndo",
    "murl.ndo", "cancer.ndo", "kirk.ndo", "robot.ndo", "evilrobot.ndo", "spank.ndo", "babyspk2.ndo",
    "evilbrisko.ndo", "dibber.ndo", "brundle.ndo", "malcom.ndo", "spotty.ndo", "gordon.ndo", "sidney.ndo",
    "weevil.ndo", "chopstik.ndo", "butterfly.ndo", "spider.ndo", "bat.ndo", "frog.ndo", "dragfly.ndo",
    "boxthing.ndo", "bug.ndo", "nmefrog.ndo",
};

// Overwrites character 10, the digit, so world 3 gives hubchicken4.ndo. A world outside 0 to 8
// falls back to 1, which keeps the name to a single digit.
void SetHubChickenWorld(int32_t world) { sHubChicken[10] = (char)('1' + (world < 0 || world > 8 ? 0 : world)); }

namespace {

// Wraps one enemy during its set-up. The collision pointer must not be null, which NmeLoadCode
// checks before building one; model, shadow and stats may be missing, and the helpers that use
// them check for it.
struct Body {
    NmeRecord* e;
    ActCol* col;
    int32_t type;
    ColSphere* S(int i) { return &col->spheres[i]; }
    // Writes both radii, so current and target size agree from the start. Cases 34, 40 and 41
    // write only the target for some spheres and leave the current radius as it was.
    void Radius(int i, float r) { S(i)->radius = S(i)->targetRadius = r; }
    // A model part whose world position the sphere takes while the model is drawn.
    void Bind(int i, const char* node) {
        ModelNode* root = e->actor.model ? e->actor.model->root : nullptr;
        ModelNode* n = root ? FindModelNode(root, NameHash(node)) : nullptr;
        // A missing part is only logged: the sphere stays unbound and the rest of the set-up goes
        // on.
        if (!n) {
            DebugPrintf("NmeLoadCode: %s has no part %s\n", gNmeModelNames[type], node);
            return;
        }
        // The part keeps a pointer into this enemy's own ActCol and holds one sphere at a time, so
        // a later binding to the same part replaces the earlier one.
        n->sphere = S(i);
    }
    // Puts the sphere on the enemy first, so it has a usable centre until the part is drawn.
    void BindAt(int i, const char* node) {
        S(i)->centre = e->actor.position;
        Bind(i, node);
    }
    void Spheres(int n) { col->sphereCount = (uint8_t)n; }
    void Shadow(float size) {
        if (e->actor.shad) e->actor.shad->size = size;
    }
    void Bob(int16_t period, float amplitude) {
        e->bobPeriod = period;
        e->bobAmplitude = amplitude;
    }
    // The life state tested is the one from before this set-up, because NmeLoadCode sets it to 1
    // only after TypeSetUp returns. An enemy that was not yet alive gets no loop from here.
    void Loop(int16_t sample, int16_t volume, int16_t pitch) {
        if (e->actor.lifeState == 1) StartLoopSfx(&e->loopA, sample, volume, &e->actor.position, pitch);
    }
    void HitPoints(int8_t n) {
        if (e->actor.stats) e->actor.stats->health = n;
    }
    // Adds before it clears, so a bit named in both ends up clear. Other bits are kept, unlike in
    // the cases that assign flags outright.
    void Flags(int i, uint16_t add, uint16_t clear) { S(i)->flags = (uint16_t)((S(i)->flags | add) & ~clear); }
};

void TypeSetUp(Body& b, int32_t type) {
    NmeRecord* e = b.e;
    Actor* a = &e->actor;
    // Frame 0 counts as loading. Types 35, 38, 39 and 40 get their hit points only then, so a
    // later set-up keeps the damage done; types 33 and 34 are refilled each time.
    const bool loading = gFrameCount == 0;
    switch (type) {
        case 5: e->fireMode = 2; break;
        case 7: b.Loop(101, 80, 40), b.Bob(20, 0.05f), e->bankFactor = -0.5f; break;
        case 8: case 13: case 14: case 29: case 42: case 43: case 45: case 46: case 47: case 50: case 52: break;
        case 9:
            PlayAnim(a, 5, 0, 0, 0.0f);
            // Without kSphereCentred the centre is an offset, here 5 below the enemy, so the
            // sphere reaches targetRadius + 5 down. A maxDrop of targetRadius + 10 keeps the
            // default margin of 5. Cases 19, 26 and 30 keep it too: offsets of 6, 10 and 10 go
            // with 11, 15 and 15.
            b.S(0)->centre.y = -5.0f, b.Flags(0, 0, kSphereCentred);
            e->maxDrop = b.S(0)->targetRadius + 10.0f;
            b.S(1)->centre = {0.0f, 10.0f, 0.0f}, b.Radius(1, 10.0f), b.Flags(1, 0, kSphereCentred);
            b.Spheres(2);
            break;
        case 10: PlayAnim(a, 5, 1, 0, 0.0f), e->maxDrop = b.S(0)->targetRadius + 0.1f; break;
        case 11:
            b.Flags(0, 0x8, 0), b.Spheres(2);
            b.Radius(1, 25.0f), b.Flags(1, 0x1c, kSphereCentred), b.Bind(1, "SkHead");
            PlayAnim(a, 0, 1, 0, 0.0f);
            break;
        case 12: PlayAnim(a, 5, 1, 0, 0.0f); break;
        case 15:
            b.Spheres(2), b.Radius(0, 5.0f), b.S(0)->flags = 0x23, b.Radius(1, 12.0f), b.S(1)->flags = 0x24, b.Shadow(10.0f);
            break;
        case 16:
            b.Spheres(2), b.Bind(1, "swishblade"), b.S(1)->flags = 0x14, b.Radius(1, 5.0f), b.S(0)->flags = 0x28;
            // Sphere 2 follows its part but lies outside the count of 2, so NmeTopHeight skips it.
            // Cases 27, 38, 39 and 41 also bind spheres beyond their count.
            b.Bind(2, "swishboty");
            break;
        case 17:
            b.Spheres(2), b.S(0)->flags = 0x28, b.Radius(0, 8.0f), b.Radius(1, 10.0f);
            b.Flags(1, 0x14, kSphereCentred), b.BindAt(1, "spikeybit");
            break;
        case 18: b.Bob(10, 0.05f); break;
        case 19:
            e->maxDrop = b.S(0)->targetRadius + 11.0f, b.Shadow(10.0f);
            b.S(0)->centre.y = -6.0f, b.Flags(0, 0, kSphereCentred);
            b.Flags(1, 0x1c, kSphereCentred), b.BindAt(1, "ballheart");
            break;
        case 20:
            b.Spheres(3), b.S(0)->flags = 0x2b, b.Radius(0, 8.0f);
            for (int i = 1; i <= 2; i++) b.Radius(i, 10.0f), b.Flags(i, 0x14, kSphereCentred);
            b.BindAt(1, "bootleft"), b.BindAt(2, "bootright"), b.Shadow(20.0f);
            break;
        case 21: b.Shadow(10.0f); break;
        case 22: b.Loop(35, 100, 128), b.Bob(5, 0.2f); break;
        case 24: b.Loop(83, 70, 128), a->targetAngles.y = 0.0f, b.Bob(10, 0.1f), b.Shadow(15.0f); break;
        case 25: b.Loop(85, 100, 128), b.Bob(10, 0.05f); break;
        case 26:
            e->bankFactor = -1.5f, b.S(0)->centre.y = -10.0f, b.Flags(0, 0, kSphereCentred);
            e->maxDrop = b.S(0)->targetRadius + 15.0f;
            b.S(1)->centre = {0.0f, 25.0f, 0.0f}, b.Radius(1, 10.0f), b.Flags(1, 0, kSphereCentred);
            b.Radius(2, 1.0f), b.Flags(2, 0x17, kSphereCentred), b.Bind(2, "CyHandR");
            b.Spheres(3), b.Shadow(10.0f);
            break;
        case 27:
            b.Radius(1, 1.0f), b.Flags(1, 0x17, kSphereCentred), b.BindAt(1, "SukFan");
            b.Spheres(2), b.Bind(2, "SukWhist"), e->maxDrop = b.S(0)->targetRadius + 20.0f;
            break;
        case 28: RandomizeSpinAxis(a), a->spin.angle = 0.5f, b.Bob(10, 0.05f); break;
        case 30: b.Flags(0, 0, kSphereCentred), b.S(0)->centre.y = -10.0f, e->maxDrop += 10.0f; break;
        case 31: {
            char node[24];
            // World 3 looks for HubChick4, the same digit that SetHubChickenWorld(3) puts in the
            // file name.
            snprintf(node, sizeof node, "HubChick%d", WorldOfLevel() + 1);
            b.Bind(0, node), b.S(0)->flags = 0x10, b.Shadow(20.0f);
            break;
        }
        case 32:
            b.Spheres(4), b.S(0)->flags = 0xa, b.S(0)->centre.y = -30.0f;
            b.Bind(1, "GrmHead"), b.Radius(1, 18.0f), b.S(1)->flags = 0x18;
            b.Bind(2, "Ei_LegL2"), b.Bind(3, "Ei_LegR2");
            for (int i = 2; i <= 3; i++) b.Radius(i, 20.0f), b.S(i)->flags = 0x14;
            break;
        case 33:
            b.HitPoints(3), b.Spheres(4), b.S(0)->flags = 0x2a, b.Radius(0, 40.0f);
            b.Bind(1, "KlosFingL"), b.Radius(1, 1.0f), b.S(1)->flags = 0x18;
            b.Bind(2, "KloToeL"), b.Bind(3, "KloToeR");
            for (int i = 2; i <= 3; i++) b.Radius(i, 15.0f), b.S(i)->flags = 0x14;
            break;
        case 34: {
            const char* parts[3] = {"RapFootR", "RapFootL", "RapHeart"};
            const float rest[3] = {25.0f, 25.0f, 0.0f};
            for (int i = 0; i < 3; i++) b.Bind(i + 1, parts[i]), b.S(i + 1)->flags = 0x1c, b.S(i + 1)->targetRadius = rest[i];
            b.HitPoints(3), b.Spheres(4);
            break;
        }
        case 35:
            if (loading) b.HitPoints(5);
            b.Bind(1, "cancerpolly"), b.Bind(2, "kpolly"), b.S(1)->flags = b.S(2)->flags = 0x17;
            break;
        case 36:
            // The holder is record 0 by its place in the array, not by its type, and case 37 uses
            // record 1 likewise. The order of a level's enemies must keep to this; KillEffects
            // also takes its health point from record 0.
            e->fireMode = 2, a->holder = &gNmeArray[0].actor, b.Spheres(4), b.S(0)->flags = 0x23;
            b.Radius(1, 23.0f), b.S(1)->flags = 0x2c;
            b.Bind(2, "canlftlinkclaw"), b.Bind(3, "canrtlinkclaw");
            for (int i = 2; i <= 3; i++) b.Radius(i, 10.0f), b.S(i)->flags = 0x14;
            b.Shadow(15.0f);
            break;
        case 37: a->holder = &gNmeArray[1].actor, b.Spheres(2), b.Radius(1, 5.0f), b.S(1)->flags = 0x2b, b.S(0)->flags = 0x24; break;
        case 38: {
            b.Spheres(4), b.Loop(100, 20, 128);
            if (loading) b.HitPoints(3);
            const char* parts[5] = {"bot_foot_R", "bot_foot_L", "bot_sac01", "bot_eye_L", "bot_eye_R"};
            for (int i = 0; i < 5; i++) b.Bind(i + 1, parts[i]), b.S(i + 1)->flags = 0x1f;
            // This part is flagged rather than tied to a sphere, so Bind does not serve and the
            // missing-part check is repeated here.
            ModelNode* light = a->model && a->model->root ? FindModelNode(a->model->root, NameHash("bot_hed_light")) : nullptr;
            if (light) light->drawFlags |= kNodeSpinTrack;
            else DebugPrintf("NmeLoadCode: %s has no part bot_hed_light\n", gNmeModelNames[type]);
            break;
        }
        case 39: {
            if (loading) b.HitPoints(3);
            b.Spheres(1);
            const char* parts[5] = {"roblsho", "robrsho", "robface", "roblgun", "robrgun"};
            for (int i = 0; i < 5; i++) b.Bind(i + 1, parts[i]), b.S(i + 1)->flags = 0x17, b.Radius(i + 1, 0.0f);
            // The platform tags repeat the sphere's own number. Spheres 1 and 2 get both carry and
            // turn tags, 4 and 5 the carry tag alone.
            b.S(1)->carryPlatformTag = b.S(1)->turnPlatformTag = 1;
            b.S(2)->carryPlatformTag = b.S(2)->turnPlatformTag = 2;
            b.S(4)->carryPlatformTag = 4, b.S(5)->carryPlatformTag = 5;
            break;
        }
        case 40:
            if (loading) b.HitPoints(3);
            b.Spheres(2), b.Flags(0, 0xb, 0), b.Bind(1, "SpkTorso"), b.S(1)->flags = 0x14, b.S(1)->targetRadius = 20.0f;
            break;
        case 41:
            b.Spheres(2), b.Flags(0, 0xb, 0), b.Bind(1, "SpJTorso"), b.S(1)->flags = 0x14, b.S(1)->targetRadius = 12.0f;
            b.Bind(2, "SpJBall"), b.S(2)->flags = 0x10;
            break;
        case 44: b.Bob(10, 0.06666667f), b.Loop(101, 40, 160); break;
        case 48: case 49: e->minDrop = -2.0f, e->maxDrop = b.S(0)->targetRadius + 15.0f; break;
        case 51: case 53: b.Bob(6, 0.5f); break;
        case 54: b.Shadow(5.0f); break;
        case 55: b.Loop(101, 30, 230); break;
        // Cuts the body to one sphere at zero offset, so spheres set up for a former shape no
        // longer count.
        case 58: b.Shadow(8.0f), b.Spheres(1), b.S(0)->centre = {0.0f, 0.0f, 0.0f}, b.S(0)->flags = 0x20; break;
        default: DebugPrintf("This enemy has no load code\n"); break;
    }
}

}  // namespace

// Must match the cases of TypeSetUp: a new case is not run until its type is let through here.
bool NmeHasLoadCode(int32_t type) { return type >= 5 && type <= 58 && type != 6 && type != 23 && type != 56 && type != 57; }

// Can run again on a live enemy, so it resets what the former type left in shots, drops, state,
// flags, loops and speed. It leaves effectTicks alone, so a stun or spell goes on counting across
// a set-up.
void NmeLoadCode(NmeRecord* e, int32_t type) {
    if (!e) return;
    Actor* a = &e->actor;
    const ActBeh* row = (type >= 0 && type < kActBehRows) ? &gActBehTable[type] : nullptr;
    e->bankFactor = -0.8f;
    e->fireMode = 1;
    e->shotIndex = 0;
    if (row) {
        a->groundDrag = row->airDamp < 0.0f ? 0.0f : row->airDamp;
        // Bit 0x100 is held back here and put on again near the end, so the whole set-up runs with
        // it off.
        a->flags = row->kindFlags & ~0x100u;
    }
    const float radius = row ? row->radius : 10.0f;
    if (a->col) a->col->spheres[0].radius = a->col->spheres[0].targetRadius = radius;
    if (a->shad) {
        a->shad->size = 0.8f * radius;
        a->shad->drop = -1.0f;
    }
    if (e->yawParam != -1.0f) AddActor(a);
    // Must follow the copy of the flags above, as it is the reverse of bit 0x1.
    e->flying = (a->flags & 0x1) ? 0 : 1;
    e->minDrop = 1.0f;
    e->maxDrop = (a->col ? a->col->spheres[0].targetRadius : radius) + 5.0f;
    e->angleA = 0.0f;
    e->state = 0;
    // The mark of a dropped gem outlives the reset; without it, an enemy set up again could drop a
    // second one in NmeKill.
    const uint32_t dropped = e->flags & kNmeGemDropped;
    e->flags = (type >= 0 && type < kNmeTypes ? gNmeTypeTable[type].flags : 0u) | dropped;
    // The old loops stop before TypeSetUp may start a new one in loopA; the other way round, the
    // new sound would be cut off.
    if (e->loopA.buffer) StopLoopSfx(&e->loopA);
    if (e->loopB.buffer) StopLoopSfx(&e->loopB);
    a->velocity = {0.0f, 0.0f, 0.0f};
    if (!NmeHasLoadCode(type) || !a->col) {
        DebugPrintf("This enemy has no load code\n");
    } else {
        Body b{e, a->col, type};
        TypeSetUp(b, type);
    }
    ComputeActorRadius(a);
    // World-position spheres hold no offset, so they start on the enemy until their parts are
    // drawn. This covers those bound with Bind rather than BindAt.
    if (a->col)
        for (int i = 0; i < kColSpheres; i++)
            if (a->col->spheres[i].flags & kSphereWorldPosition) a->col->spheres[i].centre = a->position;
    if (row && (row->kindFlags & 0x100)) a->flags |= 0x100;
    a->lifeState = 1;
}
