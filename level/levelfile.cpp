// Reading the level file and parsing its records into scenery actors, starts, camera probes,
// backdrops, platforms and the world's settings.
#include "level/levelfile.h"
#include "player/damage.h"
#include "world/effects.h"
#include "core/maths.h"
#include "core/view.h"

#include "core/bytes.h"


#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "world/ambient.h"
#include "core/config.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/namehash.h"
#include "core/exit.h"
#include "core/install.h"
#include "core/progress.h"
#include "platform/plat_path.h"
#include "swrender/swframe.h"
#include "world/actorlist.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/water.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "render/texbank.h"
#include "render/texfx.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/banks.h"
#include "core/components.h"
#include "level/level.h"
#include "enemies/enemies.h"
#include "level/platrecords.h"
#include "level/buzzers.h"
#include "level/cameos.h"
#include "level/puzzles.h"
#include "level/gems.h"
#include "level/powerups.h"
#include "level/restart.h"
#include "level/tips.h"
#include "world/platforms.h"
#include "enemies/projectiles.h"
#include "player/forcezones.h"
#include "player/damage.h"
#include "world/collisiontri.h"

// Loads a level's file and builds its world from tagged records. ParseLandscape settles where the
// ball is and loads the image; ParseLandscapeImage resets the parser's state, then frames each
// record, copies it out and gives it to ParseRecord, which offers it to one family of handlers
// after another. Many records name no owner, so their order in the file decides it: rotations,
// scales and camera probes apply to gCurrentScenery, restart points and spikes to
// gCurrentPlatform. Collision triangles wait for a pass after the records, when an actor's scale,
// rotation and surface are known.
Platform* gCurrentPlatform = nullptr;
// The scenery or water actor made last, on which rotation, scale and camera-probe records act.
// Whoever deletes that actor must null this too, as the pass after the records does.
Actor* gCurrentScenery = nullptr;
// Decides who owns a surface record: it holds the tag of the last scenery actor, or kTagPlatform
// after either kind of platform record.
int16_t gLastObjectKind = 0;
uint16_t gNextShapedTag = 10000;
int16_t gRopeCount = 0;
int16_t gRestartPointCount = 0;
uint32_t gPlacementOption = 0;
char gObjectName[kObjectNameBytes + 1];
uint32_t gLevelRecordsRead = 0;
uint32_t gLevelRecordsSkipped = 0;
uint32_t gLevelUnlistedTags = 0;
// Null until an eye probe (kind 0) allocates the block; CameraProbe refuses the further spheres
// while it is.
ColSphere* gCamColSpheres = nullptr;
int32_t gCamColSphereCount = 0;

Vec3 gHandStart;
Vec3 gBallStart;
int16_t gBallMode = 0;
uint8_t gBallReturnsToHand = 1;
LevelFog gFog;
LevelFog gLevelFog;

namespace {

// Payload readers over a record already framed; offsets are within its bytes.
// Colour words of the file held to a byte.
uint8_t ColourByte(int16_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Model reference: hash, then 8 name bytes into gObjectName (terminated here, never in the file).
uint32_t ModelRef(const uint8_t* p) {
    // The name stays valid only until the next model reference, so it must be used before another
    // record is read.
    memcpy(gObjectName, p + 4, kObjectNameBytes);
    gObjectName[kObjectNameBytes] = 0;
    return GetLE32(p);
}

// Set by ParseLandscapeImage before the first record, for the handlers whose result depends on the
// level: the ball start, animated scenery and the backdrop's colour.
uint8_t gParseLevel = 0;

// What play needs of the pool once the level is built: effects, shots and the like take their
// blocks as they come. The demo's largest level leaves about a thousand descriptors spare.
constexpr int32_t kPlayReserveBlocks = 256;
constexpr uint32_t kPlayReserveBytes = 1u << 20;
// Cleared at the start of each parse, so the pool warning appears once a parse and names only the
// first thing left out.
bool gPoolFullSaid = false;

// Positions, angles, scales and the gravity of a record: a NaN or an infinity refuses the record.
bool Finite(int16_t tag, const uint8_t* p, int floats) {
    // Reads consecutive 4-byte floats: with floats = 3 it covers p to p + 11. Callers test before
    // they store or allocate, so a refused record leaves nothing half set.
    for (int i = 0; i < floats; i++)
        if (!std::isfinite(GetLEF32(p + 4 * i))) {
            DebugPrintf("WARNING!! Level record %d holds a number that is not finite, refused\n", tag);
            return false;
        }
    return true;
}

void Skipped(int16_t tag, int32_t bytes) {
    gLevelRecordsSkipped++;
    DebugPrintf("Level record %d kept for later (%d bytes)\n", tag, bytes);
}

}  // namespace

bool LevelPoolHasRoom(const char* what) {
    // Both limits must hold: 255 spare blocks fail even with many megabytes free, and so does a
    // pool with thousands of blocks that could not hold one more mebibyte.
    if (JallocSpareBlocks() >= kPlayReserveBlocks && JallocCouldHold(kPlayReserveBytes)) return true;
    if (!gPoolFullSaid) DebugPrintf("WARNING!! The level fills the memory pool: %s left out\n", what);
    gPoolFullSaid = true;
    return false;
}

// Scenery actor from a model hash: a missing model makes the level unplayable.
static void InitSceneryActor(Actor* actor, uint32_t hash, const Vec3& at, uint8_t components) {
    ObjectModel* model = nullptr;
    // The lookup also takes gObjectName, so the caller must have run ModelRef on this same record
    // first.
    FindObject(&model, hash, gObjectName, 1);
    actor->model = model;
    // Without a model the transform is left unset. The actor still goes on the list, and the pass
    // after the records deletes it for having no mesh.
    if (!model) return;
    ActorAddComponents(actor, components);
    actor->scale = {1.0f, 1.0f, 1.0f};
    actor->position = at;
    actor->prevPosition = at;
    // The identity quaternion; a rotation record that follows replaces it.
    actor->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    // A model without triangles has nothing to collide with, so it is flagged off the collision
    // list.
    if (!model->root || !model->root->mesh || model->root->mesh->triCount < 1) actor->flags |= kActorNoCollisionList;
}

// The scenery's collision triangles where it stands; water keeps only its reach.
static void BuildSceneryPolys(Actor* actor) {
    // The model, root and mesh are used untested: the pass after the records calls this only for
    // actors that have them and at least one triangle.
    const Mesh* mesh = actor->model->root->mesh;
    Jfree(&actor->planes);
    actor->planes = static_cast<CollisionTriangle*>(Jalloc(mesh->triCount * (int32_t)sizeof(CollisionTriangle), 1, "Obj_Planes"));
    if (!actor->planes) return;
    // Only scenery that takes part in collision has its triangles prepared. Water's are built for
    // the radius alone.
    int prepare = actor->type == kActorScenery && !(actor->flags & kActorNoCollisionList);
    actor->radius = BuildMeshPolys(mesh, &actor->position, actor->planes, &actor->scale, &actor->rotation, prepare);
    // The surface byte was stored on the actor while records were read, when there were no
    // triangles to mark, so it is applied here.
    if (actor->type == kActorScenery) SetObjectSurface(actor, actor->surface);
    else Jfree(&actor->planes);
}

// A water volume and its drawn surface; a box of no extent holds no water and is refused.
static void NewWater(const uint8_t* p) {
    const Vec3 size = GetLEVec3(p + 12);
    // Written as negated comparisons so that a NaN, which compares false, is refused as well. A
    // size of 200, 0, 300 passes, since only the height may be zero; 200, 50, 0 is refused.
    if (!(size.x > 0.0f) || !(size.z > 0.0f) || !(size.y >= 0.0f)) {
        DebugPrintf("WARNING!! Water %d: a box of size %.1f %.1f %.1f holds no water\n", GetLEI16(p + 36), size.x, size.y, size.z);
        return;
    }
    WaterVolume* water = static_cast<WaterVolume*>(Jalloc(sizeof(WaterVolume), 1, "Water"));
    if (!water) return;
    water->boxMin = GetLEVec3(p);
    water->boxSize = size;
    // Level and target start equal, so the water begins at rest.
    water->surface = water->target = GetLEF32(p + 24);
    // The record holds only the horizontal flow, x at 28 and z at 32; the vertical part is fixed
    // at zero.
    water->current = {GetLEF32(p + 28), 0.0f, GetLEF32(p + 32)};
    water->id = GetLEI16(p + 36);
    // Added before the surface actor is allocated, so the volume exists even if there is no room
    // for the actor that draws it.
    AddWater(water);
    Actor* actor = static_cast<Actor*>(Jalloc(sizeof(Actor), 1, "Wtr_Actor"));
    if (!actor) return;
    actor->type = kActorWater;
    actor->flags |= 0x10004;
    // Water becomes the latest scenery, so rotation, scale and camera-probe records after it act
    // on its surface.
    gCurrentScenery = actor;
    InitSceneryActor(actor, ModelRef(p + 38), GetLEVec3(p + 50), 0);
    AddActor(actor);
    water->surfaceActor = actor;
    if (actor->model && actor->model->root) {
        actor->model->root->drawFlags |= 32;  // its own texture coordinates, so that they can move
        CopyFaceData(actor->model->root);
    }
}

// A node of the latest scenery actor's model drives the camera: kind 0 the eye (and the
// block of spheres for the probes after it), 1 the look-at, others the next sphere.
static void CameraProbe(int16_t kind, uint32_t nodeHash) {
    // A probe needs an actor with a model before it in the file; with none, or with no node of
    // that hash, the record is dropped with a warning.
    ModelNode* node = gCurrentScenery && gCurrentScenery->model ? FindModelNode(gCurrentScenery->model->root, nodeHash) : nullptr;
    if (!node) {
        DebugPrintf("WARNING!! Camera probe %d: no node %X in the latest actor\n", kind, nodeHash);
        return;
    }
    ColSphere* sphere;
    if (kind == 0) {
        // The block is allocated once a level. A second eye probe keeps it but restarts the count,
        // so the spheres after it are handed out from index 0 again.
        if (!gCamColSpheres) gCamColSpheres = static_cast<ColSphere*>(Jalloc(kCamColSpheres * sizeof(ColSphere), 1, "CamColSph"));
        gCamColSphereCount = 0;
        sphere = &gCameraEyeProbe;
        sphere->centre = {0.0f, 0.0f, 0.0f};
    } else if (kind == 1) {
        sphere = &gCameraTargetProbe;
        sphere->centre = {0.0f, 0.0f, 100.0f};
    } else {
        // Refuses a sphere that comes before any eye probe, when there is no block, and the
        // eleventh after one, since the block holds kCamColSpheres = 10.
        if (!gCamColSpheres || gCamColSphereCount >= kCamColSpheres) {
            DebugPrintf("WARNING!! Camera probe %d: no free camera sphere\n", kind);
            return;
        }
        sphere = &gCamColSpheres[gCamColSphereCount++];
        sphere->centre = {0.0f, 0.0f, 0.0f};
    }
    sphere->radius = 0.0f;
    sphere->flags = kSphereWorldPosition;
    // The node only points at the sphere, which lives in a global or in the pool block, so the
    // block must last as long as the node is used.
    node->sphere = sphere;
}

bool ReadLandscapeBytes(void* destination, LevelCursor* cursor, uint32_t n) {
    uint32_t left = (uint32_t)(cursor->end - cursor->at);
    // Takes the smaller of what is asked and what is left. With n = 12 and 5 bytes left it copies
    // 5, zeroes 7, puts the cursor at the end and returns false.
    uint32_t take = n < left ? n : left;
    if (take) memcpy(destination, cursor->at, take);
    if (take < n) memset(static_cast<uint8_t*>(destination) + take, 0, n - take);
    cursor->at += take;
    return take == n;
}

int32_t FrameLevelRecord(int16_t tag, const LevelCursor* cursor, int16_t* kind) {
    *kind = 0;
    // The kind word is only peeked at, and the size returned includes it, so the payload read next
    // starts with the same word. With one byte left the peek would pass the end, hence
    // kPayloadCut.
    if (LevelTagHasKind(tag)) {
        if (cursor->end - cursor->at < kKindWordBytes) return kPayloadCut;
        *kind = GetLEI16(cursor->at);
    }
    return LevelPayloadBytes(tag, *kind);
}

// The position in the table is the level id: 0 is HUB1, 18 is CARNIVAL_BOSS, 42 is WAYROOM. Other
// code compares these ids as numbers, so entries must not be moved.
static const char* const kLevelFiles[kLevelCount] = {
    "HUB1", "HUB2", "HUB3", "HUB4", "HUB5", "HUB6", "HUB7", "HUB8", "CAVE", "TREVAIN",
    "ATLANTIS_LEVEL1", "ATLANTIS_LEVEL2", "ATLANTIS_LEVEL3A", "ATLANTIS_BOSS", "ATLANTIS_BONUS",
    "CARNIVAL_LEVEL1", "CARNIVAL_ZINTARO", "CARNIVAL_LEVEL3A", "CARNIVAL_BOSS", "CARNIVAL_BONUS",
    "PIRATES_LEVEL1", "PIRATES_ZINTARO", "PIRATES_LEVEL3B", "PIRATES_BOSS", "PIRATES_BONUS",
    "PREHIST_LEVEL1A", "PREHIST_ZINTARO", "PREHIST_LEVEL3B", "PREHIST_BOSS", "PREHIST_BONUS",
    "FORTRESS_LEVEL1A", "FORTRESS_ZINTARO", "FORTRESS_LEVEL3B", "FORTRESS_BOSS", "FORTRESS_BONUS",
    "OOTW_ZINTARO", "OOTW_LEVEL2B", "OOTW_LEVEL3", "OOTW_BOSS1", "TWEEN", "OOTW_BOSS3", "OOTW_BONUS",
    "WAYROOM", "PRESENT", "FLYTHRU", "FLYTHRU2", "INTRO", "OUTRO",
};

const char* LevelFileName(uint32_t level) { return level < kLevelCount ? kLevelFiles[level] : nullptr; }

// Returns a block the caller frees with Jfree, or null for a bad length, a failed allocation or a
// short read. A file that cannot be opened ends the game instead.
uint8_t* LoadLevelFile(uint8_t level, uint32_t* size) {
    *size = 0;
    const char* name = LevelFileName(level);
    if (!name) DebugPrintf("Naht A level boyyo\n");
    char relative[96];
    snprintf(relative, sizeof relative, "data\\Levels\\%s.lev", name ? name : "");
    char path[512];
    bool pathOk = InstallPath(path, sizeof path, relative);
    DebugPrintf("%s\n", path);
    FILE* f = pathOk ? PlatFopen(path, "rb") : nullptr;
    if (!f) {
        DebugPrintf("Naht A vailed file\n");
        // The lines below use f without another test, so they rely on this call not returning.
        GameExit(kExitFatal);
    }
    fseek(f, 0, SEEK_END);
    long length = ftell(f);
    fseek(f, 0, SEEK_SET);
    // Catches ftell's -1 on failure as well as an empty file. The upper limit, 16 MiB, keeps the
    // length well within the int32_t that Jalloc is given.
    if (length <= 0 || length > 0x1000000) {
        DebugPrintf("WARNING!! Level file %s is %ld bytes\n", path, length);
        fclose(f);
        return nullptr;
    }
    uint8_t* image = static_cast<uint8_t*>(Jalloc((int32_t)length, 1, "LEV_File"));
    size_t got = image ? fread(image, 1, (size_t)length, f) : 0;
    fclose(f);
    // A partial image is not parsed: it goes back to the pool and the level counts as having no
    // file.
    if (image && got != (size_t)length) {
        DebugPrintf("WARNING!! Level file %s: read %zu of %ld bytes\n", path, got, length);
        Jfree(&image);
        return nullptr;
    }
    *size = (uint32_t)length;
    return image;
}

static void NewBackdrop(const uint8_t* p);

// A spike: the platform becomes a harmful spot, neither drawn nor solid.
static void NewSpike(Platform* platform) {
    platform->flags |= kPlatHidden;
    // Without its triangles nothing can collide with the platform; the platform itself stays,
    // because the damage point is made from it.
    Jfree(&platform->actor.planes);
    NewDamagePoint(platform);
}

// The collectibles' records: gem groups, gems and power-ups.
static bool ParseGemRecord(int16_t tag, const uint8_t* p) {
    switch (tag) {
        case kTagGemGroup: ReadGemGroupRecord(p); return true;
        case kTagGem: ReadGemRecord(p); return true;
        case kTagPowerup: ReadPowerUpRecord(p); return true;
        default: return false;
    }
}

// The records of the level's world as a whole and its scenery; false for any other tag.
static bool ParseWorldRecord(int16_t tag, const uint8_t* p, int32_t bytes) {
    // True means the tag belongs here, even when the record was refused or an allocation failed.
    // Returning false for a refused record would pass it on and have it counted as skipped.
    switch (tag) {
        case kTagHandStart:
            if (!Finite(tag, p, 3)) return true;
            gHandStart = GetLEVec3(p);
            gHand.position = gHandStart;
            return true;
        case kTagBallStart: {
            if (!Finite(tag, p + 2, 3)) return true;
            int16_t mode = GetLEI16(p);
            const SaveSlot* slot = CurrentSlot();
            // Ignored when the ball was left in this level, since ParseLandscape has already put
            // it where it lay. A mode 2 start is also ignored unless the slot's hub level equals
            // its hub progress.
            if (gBallLeftLevel == gParseLevel || (mode == 2 && slot->hubLevel != slot->hubProgress)) return true;
            gBallStart = GetLEVec3(p + 2);
            // Mode 3 becomes 2, and so does any mode while the ball lies in another level: with
            // gBallLeftLevel 5 and level 12 being parsed, a record of mode 0 gives 2. Only with no
            // remembered ball (-1) does another mode stand.
            gBallMode = (mode == 3 || (gBallLeftLevel != -1 && gBallLeftLevel != gParseLevel)) ? 2 : mode;
            gBall.position = gBallStart;
            gBallReturnsToHand = 0;
            gBall.holder = nullptr;
            return true;
        }
        case kTagCameraStart:
            if (!Finite(tag, p, 5)) return true;
            gCameraEye.position = GetLEVec3(p);
            gCameraEye.angles.x = GetLEF32(p + 12);
            gCameraEye.angles.y = GetLEF32(p + 16);
            // Takes the hand's position as it is now, so the hand's start must come earlier in the
            // file for the camera to look at it.
            gCameraLookAt.position = gHand.position;
            return true;
        case kTagGravity:
            if (!Finite(tag, p, 1)) return true;
            gGravity = GetLEF32(p);
            return true;
        case kTagFog: {
            uint8_t r = p[1], g = p[2], b = p[3];
            gFogEnable = gAlphaTextures == 2 ? 0 : p[0];
            gFog.start = GetLEI16(p + 4);
            gDrawDistance = GetLEI16(p + 6);
            // The same word serves as draw distance and as the fog's divisor, so changing it in a
            // file moves both.
            gFog.divisor = GetLEI16(p + 6);
            // Changes the three bytes in place, so it must run before they are stored: the live
            // fog, the level's copy and the above-water fog all get the tinted colour.
            TintColour(&r, &g, &b);
            gFog.r = r;
            gFog.g = g;
            gFog.b = b;
            gFog.enable = gFogEnable;
            gLevelFog = gFog;
            // Without alpha textures the fog is off in all three places. Clearing only the live
            // switch would let a copy taken from the others turn it on again.
            if (gAlphaTextures == 0) gFogEnable = gFog.enable = gLevelFog.enable = 0;
            // Packed as red, green, blue from the high byte down: 16, 32, 48 gives 0x102030.
            gFogColour = (uint32_t)r << 16 | (uint32_t)g << 8 | b;
            gFogStart = gFog.start;
            gFogStartDiv = gFog.divisor;
            SetAboveWaterFog(r, g, b, gFogStart);
            return true;
        }
        case kTagAmbient:
            SetAmbientLight(&gSceneLighting, ColourByte(GetLEI16(p)), ColourByte(GetLEI16(p + 2)), ColourByte(GetLEI16(p + 4)));
            return true;
        case kTagLight: {
            if (!Finite(tag, p + 6, 2)) return true;
            if (gLights.head.next && gLights.count >= kMaxLights) {  // refused before it takes a pool block
                DebugPrintf("WARNING!! Too many lights: %d already shine, the light record is refused\n", kMaxLights);
                return true;
            }
            Light* light = static_cast<Light*>(Jalloc(sizeof(Light), 1, "Light"));
            if (!light) return true;
            uint8_t r = ColourByte(GetLEI16(p)), g = ColourByte(GetLEI16(p + 2)), b = ColourByte(GetLEI16(p + 4));
            // The record has one colour, which is passed for both of the colours SetupLight takes.
            SetupLight(light, r, g, b, r, g, b, GetLEF32(p + 6), GetLEF32(p + 10), 1.0f);
            AddLight(light);
            light->countdown = (int16_t)0xFFFF;  // never expires
            light->type = 0;
            light->maxStep = 0.2f;
            return true;
        }
        case kTagBackgroundActor:
        case kTagLandscapeActor:
        case kTagAnimatedActor: {
            if (!Finite(tag, p + 12, 3)) return true;
            Actor* actor = static_cast<Actor*>(Jalloc(sizeof(Actor), 1, tag == kTagLandscapeActor ? "Land_Actor" : "Bkg_Actor"));
            if (!actor) return true;
            actor->flags = tag == kTagLandscapeActor ? 0x10000 : 0x10004;
            // Moves the surface records that follow from the last platform to this actor.
            gLastObjectKind = tag;
            gCurrentScenery = actor;
            uint32_t hash = ModelRef(p);
            actor->type = tag == kTagAnimatedActor ? kActorAnimScenery : kActorScenery;
            InitSceneryActor(actor, hash, GetLEVec3(p + 12), tag == kTagAnimatedActor ? kCompAnim : 0);
            // The animation is started only if both the model and the anim component came through;
            // either may be missing.
            if (tag == kTagAnimatedActor && actor->model && actor->anim) {
                // Levels 18, 46 and 47 (CARNIVAL_BOSS, INTRO and OUTRO) pass 0 instead of 1 for
                // the third argument, so their animated scenery plays once.
                bool once = gParseLevel == 18 || gParseLevel >= 46;
                PlayAnim(actor, 0, once ? 0 : 1, 0, 1.0f);
            }
            AddActor(actor);
            return true;
        }
        case kTagRotation:
        case kTagActorScale:
            // These records name no actor, so one must have come before them.
            if (!gCurrentScenery) {
                DebugPrintf("WARNING!! Cannot have an actor %s without an actor\n", tag == kTagRotation ? "ROTATION" : "SCALE");
                return true;
            }
            if (!Finite(tag, p, 3)) return true;
            if (tag == kTagRotation) {
                const float angles[3] = {GetLEF32(p), GetLEF32(p + 4), GetLEF32(p + 8)};
                EulerToQuat(&gCurrentScenery->rotation, angles);
            } else {
                gCurrentScenery->scale = GetLEVec3(p);
            }
            return true;
        case kTagAmbientSound:
            ReadAmbientSoundRecord(p, bytes);
            return true;
        case kTagPositionalSound:
            ReadAmbientSoundAtRecord(p, bytes);
            return true;
        case kTagCameraProbe:
            CameraProbe(GetLEI16(p), GetLE32(p + 2));
            return true;
        case kTagBackdrop:
            NewBackdrop(p);
            return true;
        case kTagWind: {
            ForceZone* zone = static_cast<ForceZone*>(Jalloc(sizeof(ForceZone), 1, "Wind"));
            if (!zone) return true;
            zone->boxMin = GetLEVec3(p);
            zone->boxSize = GetLEVec3(p + 12);
            zone->direction = GetLEVec3(p + 24);
            zone->strength = GetLEF32(p + 36);
            zone->falloff = GetLEF32(p + 40);
            zone->kind = (int32_t)GetLE32(p + 44);
            zone->id = GetLE32(p + 48);
            AddForceZone(zone);
            return true;
        }
        case kTagWater:
            NewWater(p);
            return true;
        case kTagTip:
            ReadTipRecord(p);
            return true;
        default:
            return false;
    }
}

// The sky of the level: linked in the 3D-device mode; the software modes draw their own
// panorama instead.
static void NewBackdrop(const uint8_t* p) {
    Backdrop* backdrop = static_cast<Backdrop*>(Jalloc(sizeof(Backdrop), 1, "Backdrop"));
    if (!backdrop) return;
    FindTexture(&backdrop->texture, GetLE32(p), 1);
    backdrop->x = GetLEI16(p + 4);
    backdrop->y = GetLEI16(p + 6);
    backdrop->key = GetLEI16(p + 8);
    backdrop->verticalOffset = GetLEI16(p + 10);
    backdrop->scaleX = GetLEI16(p + 12);
    backdrop->scaleY = GetLEI16(p + 14);
    backdrop->fileWords[0] = GetLEI16(p + 16);
    backdrop->fileWords[1] = GetLEI16(p + 18);
    backdrop->repeats = GetLEI16(p + 20);
    backdrop->fileWord = GetLEI16(p + 22);
    int16_t link = GetLEI16(p + 24);
    if (link != 0) {
        // Counted from the anchor; the list is a ring, so a link past its end is refused
        // rather than wrapped round.
        Backdrop* parent = &gBackdrops.head;
        // Starts at the anchor and steps link times, so link 1 is the first backdrop in the list.
        // With three in the list, link 2 finds the second and link 4 is refused. This backdrop is
        // not yet added, so it can only link to one already there.
        for (int16_t i = 0; link > 0 && (uint32_t)link <= gBackdrops.count && i < link && parent; i++) parent = parent->next;
        if (link < 0 || (uint32_t)link > gBackdrops.count || !parent || parent == &gBackdrops.head) {
            DebugPrintf("WARNING!! Backdrop link %d: the list holds %u backdrops\n", link, gBackdrops.count);
        } else {
            backdrop->parent = parent;
        }
    }
    static const uint8_t kHubColours[8][3] = {{255, 255, 255}, {255, 255, 255}, {255, 60, 0}, {255, 128, 0},
                                              {200, 200, 255}, {230, 255, 255}, {255, 255, 255}, {255, 255, 255}};
    // Levels 0 to 7 have a colour each; all others use the first row, plain white.
    const uint8_t* rgb = gParseLevel < 8 ? kHubColours[gParseLevel] : kHubColours[0];
    backdrop->r = rgb[0];
    backdrop->g = rgb[1];
    backdrop->b = rgb[2];
    backdrop->a = 255;
    // Replaces the two scales read from the record, so the file's values have no effect on the
    // result.
    backdrop->scaleX = backdrop->scaleY = 5120;
    if (gRenderMode != 0) {
        gSwPanoramaOn = 1;
        // The block is freed rather than linked, and only the panorama switch is left of the
        // record.
        Jfree(&backdrop);
        return;
    }
    AddBackdrop(backdrop);
}

// The enemies and the records after each that belong to it.
static bool ParseEnemyRecord(int16_t tag, const uint8_t* p, int32_t bytes) {
    switch (tag) {
        case kTagEnemy: NmeRecordEnemy(p); return true;
        case kTagEnemyBox: NmeRecordBox(p); return true;
        case kTagEnemyFlag: NmeRecordNoEdgeCheck(); return true;
        case kTagStartScript: NmeRecordStartScript(); return true;
        case kTagNormal: NMEADDNORMAL(p, bytes); return true;
        case kTagConditional: NMEADDCONDITIONAL(p, bytes); return true;
        case kTagAttack: NMEADDATTACK(p, bytes); return true;
        default: return false;
    }
}

// One record whose payload is framed in p (bytes long).
static void ParseRecord(int16_t tag, const uint8_t* p, int32_t bytes) {
    // Counts every framed record, including those that a handler refuses or that end up in
    // Skipped.
    gLevelRecordsRead++;
    // Each handler returns true once the tag is its own, and the first to do so ends the search. A
    // tag claimed by two families would therefore reach only the earlier one.
    if (ParseEnemyRecord(tag, p, bytes)) return;
    if (ParseWorldRecord(tag, p, bytes)) return;
    if (ParsePuzzleRecord(tag, p, bytes) || ParseCameoRecord(tag, p, bytes) || ParseHazardLevelRecord(tag, p, bytes)) return;
    if (ParseGemRecord(tag, p)) return;
    if (ParsePlatformRecord(tag, p, bytes)) {
        if (tag == kTagPlatform || tag == kTagPlatformNoModel) gLastObjectKind = kTagPlatform;
        return;
    }
    // A scenery actor's surface reaches its triangles once they are built, after the records;
    // after a platform the record is the platform's own.
    if (tag == kTagSurface && gLastObjectKind != kTagPlatform) {
        if (gCurrentScenery) gCurrentScenery->surface = (uint8_t)GetLEI16(p);
        else DebugPrintf("WARNING!! Cannot have a SURFACE without an actor\n");
        return;
    }
    // Records after a platform need one; the rest belong to puzzles, camera sequences,
    // collectibles, enemies, vents and the platforms' motions and features.
    if (tag >= kTagMoveSpinLinkX && tag <= kTagSpike && tag != kTagPlatformNoModel && tag != kTagPlatform && !gCurrentPlatform) {
        DebugPrintf("WARNING!! Cannot have record %d without a platform\n", tag);
        return;
    }
    if (tag == kTagRestartPoint) {
        ReadRestartPointRecord(gCurrentPlatform, p);
        return;
    }
    if (tag == kTagSpike) {
        NewSpike(gCurrentPlatform);
        return;
    }
    Skipped(tag, bytes);
}

// Errors in the header or name return at once. A record that is cut short or cannot be sized only
// ends the loop, and the pass below still finishes what was built.
void ParseLandscapeImage(const uint8_t* image, uint32_t size, uint8_t level) {
    gParseLevel = level;
    // The enemies of a file are its own: every parse starts an empty array.
    gNmeCount = 0;
    NmeResetTypeCounts();
    gRestartPointCount = 0;
    ForgetRestartPlatform();
    StartPlatformRecords();
    StartPuzzleRecords();
    StartCameoRecords();
    StartHazardRecords();
    gLevelRecordsRead = gLevelRecordsSkipped = gLevelUnlistedTags = 0;
    gPoolFullSaid = false;
    gCurrentPlatform = nullptr;
    gCurrentScenery = nullptr;
    gCamColSpheres = nullptr;  // the pool block went with the last level
    gCamColSphereCount = 0;
    LevelCursor cursor{image, image + size};
    uint8_t header[kLevelHeaderBytes];
    if (!ReadLandscapeBytes(header, &cursor, kLevelHeaderBytes)) {
        DebugPrintf("WARNING!! Level file is %u bytes, too short for its header\n", size);
        return;
    }
    const uint8_t* name = cursor.at;
    // The search is bounded by the image, so a name without its NUL cannot run past the end.
    const uint8_t* nul = static_cast<const uint8_t*>(memchr(name, 0, (size_t)(cursor.end - name)));
    if (!nul) {
        DebugPrintf("WARNING!! Level file has no end to its name\n");
        return;
    }
    DebugPrintf("\nParsing landscape file %.*s\n", (int)(nul - name > 64 ? 64 : nul - name), (const char*)name);
    cursor.at = nul + 1;
    for (;;) {
        uint8_t word[2];
        if (!ReadLandscapeBytes(word, &cursor, 2)) {
            DebugPrintf("WARNING!! Level file ends without its end record\n");
            break;
        }
        int16_t tag = GetLEI16(word);
        if (tag == kTagEnd) break;
        // Tested before each record, so an error raised by a handler stops the parse at the next
        // one.
        if (gGameState == GS_ERROR) break;
        int16_t kind;
        int32_t bytes = FrameLevelRecord(tag, &cursor, &kind);
        if (bytes == kPayloadCut) {
            DebugPrintf("WARNING!! Level file ends inside record %d\n", tag);
            break;
        }
        // With no known size, only the two tag bytes are consumed, and the next two bytes are read
        // as a tag.
        if (bytes == kPayloadUnlisted) {  // its tag alone
            gLevelUnlistedTags++;
            continue;
        }
        // Here the length itself is unknown, so there is no way to find the next record and the
        // loop must end.
        if (bytes < 0) {  // kPayloadUnsized
            DebugPrintf("NMEInitInstruction:error, unrecognised instruction %d\n", kind);
            DebugPrintf("WARNING!! Level file cannot be read past record %d\n", tag);
            break;
        }
        // A copy reused for each record: handlers must copy out what they keep, as neither this
        // buffer nor the image outlives the parse. The format's compile-time check ties its size
        // to the largest payload.
        uint8_t payload[kMaxRecordBytes];
        if (!ReadLandscapeBytes(payload, &cursor, (uint32_t)bytes)) {
            DebugPrintf("WARNING!! Level file ends inside record %d\n", tag);
            break;
        }
        // Asked before the record is built, so the reserve for play is kept. The first refusal
        // drops all the records that remain.
        if (!LevelPoolHasRoom("the records from here on")) break;
        ParseRecord(tag, payload, bytes);
    }
    if (gGameState == GS_ERROR) return;
    // Scenery without triangles can neither be stood on nor collided with.
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head;) {
        Actor* actor = ActorOfActiveLink(l);
        // Steps on before the actor can be deleted, since its link may not be used afterwards.
        l = l->next;
        if (actor->type != kActorScenery && actor->type != kActorWater) continue;
        ModelNode* root = actor->model ? actor->model->root : nullptr;
        if (!root || !root->mesh || root->mesh->triCount < 1) {
            DebugPrintf("WARNING - zero poly object %.8s\n\n", root ? root->name : "");
            if (actor == gCurrentScenery) gCurrentScenery = nullptr;
            DeleteActor(actor);
            continue;
        }
        // Triangles are the large allocations here. Scenery that would eat into the reserve is
        // removed, so none stays on the list drawn but not solid.
        if (!LevelPoolHasRoom("scenery")) {
            if (actor == gCurrentScenery) gCurrentScenery = nullptr;
            DeleteActor(actor);
            continue;
        }
        BuildSceneryPolys(actor);
    }
    // These need the whole file read, so they run once after the loop and not as their records
    // arrive.
    MarkStaticPlatforms();
    FinishPowerUps();
    FinishGemGroups();
    FinishTips();
}

// The ball is settled before the file is parsed, because a ball-start record reads gBallLeftLevel
// and may override the position and mode chosen here.
void ParseLandscape(uint8_t level) {
    EffectsLoadTextures();
    gProjectileCountA = gProjectileCountB = 0;
    gRestartPointCount = 0;
    ForgetRestartPlatform();
    gBallMode = 0;
    // A ball left in level 42 or any later one counts as left in 42: 44 becomes 42, and the test
    // below then restores its position.
    if (level == 42 && gBallLeftLevel >= 42) gBallLeftLevel = 42;
    if (gBallLeftLevel == level) {
        gBall.position = gBallLeftPos;
        gBallReturnsToHand = 0;
        gBallMode = 0;
    } else if (gBallLeftLevel != -1) {
        gBallMode = 2;
        // The ball lies in another level, so here it is parked far below until a ball-start
        // record, if there is one, places it.
        gBall.position = gBallStart = {0.0f, -5000.0f, 0.0f};
        gBall.holder = nullptr;
        gBallReturnsToHand = 0;
    } else {
        gBallReturnsToHand = 1;
    }
    // Level 9 forgets the remembered ball. This must come before the parse, so that its ball-start
    // record is not treated as that of a level the ball is missing from.
    if (level == 9) {
        gBallLeftLevel = -1;
        gBallReturnsToHand = 1;
    }
    uint32_t size = 0;
    uint8_t* image = LoadLevelFile(level, &size);
    // Set up before the records add to it, and ahead of the test so that a level without a file
    // still has a valid list.
    InitPowerUpList();
    if (!image) return;
    ParseLandscapeImage(image, size, level);
    Jfree(&image);
}
