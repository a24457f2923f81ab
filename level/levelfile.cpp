#include "level/levelfile.h"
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
#include "loop/render_thread.h"
#include "core/exit.h"
#include "core/install.h"
#include "core/progress.h"
#include "platform/plat_path.h"
#include "world/actorlist.h"
#include "player/camera.h"
#include "player/hand.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "render/texbank.h"
#include "render/texfx.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/banks.h"
#include "core/components.h"
#include "level/level.h"
#include "world/platforms.h"

Platform* gCurrentPlatform = nullptr;
Actor* gCurrentScenery = nullptr;
int16_t gLastObjectKind = 0;
uint16_t gNextShapedTag = 10000;
int16_t gRopeCount = 0;
int16_t gRestartPointCount = 0;
uint32_t gPlacementOption = 0;
char gObjectName[kObjectNameBytes + 1];
uint32_t gLevelRecordsRead = 0;
uint32_t gLevelRecordsSkipped = 0;
uint32_t gLevelUnlistedTags = 0;
uint8_t gSwPanorama = 0;
ColSphere* gCamColSpheres = nullptr;
int32_t gCamColSphereCount = 0;

Vec3 gHandStart;
Vec3 gBallStart;
int16_t gBallMode = 0;
uint8_t gBallReturnsToHand = 1;
float gGravity = 1.2f;
LevelFog gFog;
LevelFog gLevelFog;

namespace {

constexpr int16_t kMaxTag = 200;
constexpr int kVar = -2;

// Fixed payload sizes by tag; -1 unlisted, kVar sized by the payload's kind word.
struct TagSize {
    int16_t tag;
    int16_t bytes;
};
constexpr TagSize kTagSizes[] = {
    {1, 12},  {2, 14},  {3, 20},  {4, 0},     {5, 0},    {6, 0},    {7, 2},    {8, 2},    {88, 6},
    {89, 18}, {90, 6},  {91, 14}, {92, 2},    {93, 0},   {94, 8},   {95, 16},  {96, 8},   {97, 8},
    {98, 12}, {99, 6},  {100, 0}, {101, 18},  {102, 0},  {103, 8},  {104, 12}, {105, 26}, {106, 2},
    {107, 14}, {108, 4}, {109, 4}, {110, 6},  {111, 2},  {112, 16}, {113, 2},  {114, 24}, {115, 14},
    {116, 12}, {117, 18}, {118, 4}, {119, 6}, {120, 2},  {121, 12}, {122, 16}, {123, 0},  {124, 4},
    {125, 6}, {126, 4}, {127, 10}, {128, 24}, {129, 28}, {130, 0},  {131, 20}, {132, 0},  {133, 4},
    {134, 16}, {135, 18}, {137, 20}, {138, 30}, {139, 30}, {140, 52}, {141, 70}, {142, 2}, {143, 60},
    {144, 60}, {145, 24}, {146, 24}, {147, 12}, {148, 12}, {149, kVar}, {150, kVar}, {151, 14},
    {152, 6}, {153, 26}, {154, kVar}, {155, kVar}, {156, kVar}, {157, 0}, {158, 16}, {159, 16},
    {160, 62}, {161, 24}, {162, 30}, {163, 4}, {164, 0},  {165, 8},  {166, 12}, {167, 2},  {168, 4},
    {169, 4}, {170, 0}, {171, kVar}, {179, 0}, {180, 2},  {181, 48}, {182, 4},  {183, 4},  {184, 0},
    {185, 0}, {186, 0}, {187, 14}, {188, 24}, {189, 6},  {190, 32}, {191, 6},  {192, 0},  {193, 6},
    {194, 6}, {195, 6}, {196, 6}, {197, 6},   {198, 6},  {199, 6},  {200, 6},
};

struct SizeTable {
    int16_t bytes[kMaxTag + 1];
    constexpr SizeTable() : bytes() {
        for (int16_t& b : bytes) b = -1;
        for (const TagSize& t : kTagSizes) bytes[t.tag] = t.bytes;
    }
};
constexpr SizeTable kSizes;

// Condition payload after its code word, by kind (code - 9).
int32_t ConditionBytes(int32_t kind) {
    switch (kind) {
        case 25: return 28;
        case 26: case 28: case 30: return 24;
        case 27: case 29: case 31: return 16;
        case 32: return 20;
        default: return 4;  // index, value
    }
}

// Action payload after its code word, by kind (code - 45).
int32_t ActionBytes(int32_t kind) {
    switch (kind) {
        case 25: case 26: case 27: case 40: return 4 + 2;
        case 28: case 32: return 12 + 2;
        case 29: return 8 + 2;
        case 30: case 31: return 2;
        case 39: return 16 + 12 + 2;
        case 41: return 10 + 2;
        default: break;
    }
    int32_t vector = (kind == 8 || (kind >= 14 && kind <= 19)) ? 12 : kind == 34 ? 8 : 0;
    return vector + 4 + 2 + 2 + 4;
}

// Enemy instruction operand width by kind; -1 when the kind has none.
int32_t OperandBytes(int32_t kind) {
    switch (kind) {
        case 0: case 1: case 2: case 9: case 10: case 11: case 13: case 22: case 23: return 12;
        case 3: return 24;
        default: return kind >= 4 && kind <= 24 ? 4 : -1;
    }
}

// Camera-step payload after its kind word, duration and start included.
int32_t CameoStepBytes(int32_t kind) {
    static const int8_t kBytes[] = {10, 14, 18, 6, 6, 2, 4};
    return (kind >= 0 && kind <= 6 ? kBytes[kind] : 0) + 4;
}

// Payload readers over a record already framed; offsets are within its bytes.
Vec3 V3(const uint8_t* p) { return {GetLEF32(p), GetLEF32(p + 4), GetLEF32(p + 8)}; }
// Colour words of the file held to a byte.
uint8_t ColourByte(int16_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Model reference: hash, then 8 name bytes into gObjectName (terminated here, never in the file).
uint32_t ModelRef(const uint8_t* p) {
    memcpy(gObjectName, p + 4, kObjectNameBytes);
    gObjectName[kObjectNameBytes] = 0;
    return GetLE32(p);
}

uint8_t gParseLevel = 0;

void Skipped(int16_t tag, int32_t bytes) {
    gLevelRecordsSkipped++;
    DebugPrintf("Level record %d kept for later (%d bytes)\n", tag, bytes);
}

}  // namespace

// Scenery actor from a model hash: a missing model makes the level unplayable.
static void InitSceneryActor(Actor* actor, uint32_t hash, const Vec3& at, uint8_t components) {
    ObjectModel* model = nullptr;
    FindObject(&model, hash, gObjectName, 1);
    actor->model = model;
    if (!model) return;
    ActorAddComponents(actor, components);
    actor->scale = {1.0f, 1.0f, 1.0f};
    actor->position = at;
    actor->prevPosition = at;
    actor->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!model->root || !model->root->mesh || model->root->mesh->triCount < 1) actor->flags |= kActorNoCollisionList;
}

// A node of the latest scenery actor's model drives the camera: kind 0 the eye (and the
// block of spheres for the probes after it), 1 the look-at, others the next sphere.
static void CameraProbe(int16_t kind, uint32_t nodeHash) {
    ModelNode* node = gCurrentScenery && gCurrentScenery->model ? FindModelNode(gCurrentScenery->model->root, nodeHash) : nullptr;
    if (!node) {
        DebugPrintf("WARNING!! Camera probe %d: no node %X in the latest actor\n", kind, nodeHash);
        return;
    }
    ColSphere* sphere;
    if (kind == 0) {
        if (!gCamColSpheres) gCamColSpheres = static_cast<ColSphere*>(Jalloc(kCamColSpheres * sizeof(ColSphere), 1, "CamColSph"));
        gCamColSphereCount = 0;
        sphere = &gCameraEyeProbe;
        sphere->centre = {0.0f, 0.0f, 0.0f};
    } else if (kind == 1) {
        sphere = &gCameraTargetProbe;
        sphere->centre = {0.0f, 0.0f, 100.0f};
    } else {
        if (!gCamColSpheres || gCamColSphereCount >= kCamColSpheres) {
            DebugPrintf("WARNING!! Camera probe %d: no free camera sphere\n", kind);
            return;
        }
        sphere = &gCamColSpheres[gCamColSphereCount++];
        sphere->centre = {0.0f, 0.0f, 0.0f};
    }
    sphere->radius = 0.0f;
    sphere->flags = kSphereWorldPosition;
    node->sphere = sphere;
}

bool ReadLandscapeBytes(void* destination, LevelCursor* cursor, uint32_t n) {
    uint32_t left = (uint32_t)(cursor->end - cursor->at);
    uint32_t take = n < left ? n : left;
    if (take) memcpy(destination, cursor->at, take);
    if (take < n) memset(static_cast<uint8_t*>(destination) + take, 0, n - take);
    cursor->at += take;
    return take == n;
}

bool LevelTagHasKind(int16_t tag) { return tag >= 0 && tag <= kMaxTag && kSizes.bytes[tag] == kVar; }

int32_t LevelPayloadBytes(int16_t tag, int16_t kind) {
    if (tag < 0 || tag > kMaxTag) return -1;
    int32_t fixed = kSizes.bytes[tag];
    if (fixed != kVar) return fixed;
    switch (tag) {
        case 149: return 2 + ConditionBytes(kind - 9);
        case 150: return 2 + ActionBytes(kind - 45);
        case 171: return 2 + CameoStepBytes(kind);
        default: {
            int32_t operand = OperandBytes(kind);
            return operand < 0 ? -2 : 2 + 2 + operand + 4 + 4 + 4 + 4 + 2;
        }
    }
}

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
        GameExit(kExitFatal);
    }
    fseek(f, 0, SEEK_END);
    long length = ftell(f);
    fseek(f, 0, SEEK_SET);
    if (length <= 0 || length > 0x1000000) {
        DebugPrintf("WARNING!! Level file %s is %ld bytes\n", path, length);
        fclose(f);
        return nullptr;
    }
    uint8_t* image = static_cast<uint8_t*>(Jalloc((int32_t)length, 1, "LEV_File"));
    size_t got = image ? fread(image, 1, (size_t)length, f) : 0;
    fclose(f);
    if (image && got != (size_t)length) {
        DebugPrintf("WARNING!! Level file %s: read %zu of %ld bytes\n", path, got, length);
        Jfree(&image);
        return nullptr;
    }
    *size = (uint32_t)length;
    return image;
}

static void NewBackdrop(const uint8_t* p);

// The records of the level's world as a whole and its scenery; false for any other tag.
static bool ParseWorldRecord(int16_t tag, const uint8_t* p) {
    switch (tag) {
        case 1:
            gHandStart = V3(p);
            gHand.position = gHandStart;
            return true;
        case 2: {
            int16_t mode = GetLEI16(p);
            const SaveSlot* slot = CurrentSlot();
            if (gBallLeftLevel == gParseLevel || (mode == 2 && slot->hubLevel != slot->hubProgress)) return true;
            gBallStart = V3(p + 2);
            gBallMode = (mode == 3 || (gBallLeftLevel != -1 && gBallLeftLevel != gParseLevel)) ? 2 : mode;
            gBall.position = gBallStart;
            gBallReturnsToHand = 0;
            gBall.holder = nullptr;
            return true;
        }
        case 3:
            gCameraEye.position = V3(p);
            gCameraEye.angles.x = GetLEF32(p + 12);
            gCameraEye.angles.y = GetLEF32(p + 16);
            gCameraLookAt.position = gHand.position;
            return true;
        case 169:
            gGravity = GetLEF32(p);
            return true;
        case 165: {
            uint8_t r = p[1], g = p[2], b = p[3];
            gFogEnable = gAlphaTextures == 2 ? 0 : p[0];
            gFog.start = GetLEI16(p + 4);
            gDrawDistance = GetLEI16(p + 6);
            gFog.divisor = GetLEI16(p + 6);
            TintColour(&r, &g, &b);
            gFog.r = r;
            gFog.g = g;
            gFog.b = b;
            gFog.enable = gFogEnable;
            gLevelFog = gFog;
            if (gAlphaTextures == 0) gFogEnable = gFog.enable = gLevelFog.enable = 0;
            gFogColour = (uint32_t)r << 16 | (uint32_t)g << 8 | b;
            gFogStart = gFog.start;
            gFogStartDiv = gFog.divisor;
            return true;
        }
        case 152:
            SetAmbientLight(&gSceneLighting, ColourByte(GetLEI16(p)), ColourByte(GetLEI16(p + 2)), ColourByte(GetLEI16(p + 4)));
            return true;
        case 151: {
            Light* light = static_cast<Light*>(Jalloc(sizeof(Light), 1, "Light"));
            if (!light) return true;
            uint8_t r = ColourByte(GetLEI16(p)), g = ColourByte(GetLEI16(p + 2)), b = ColourByte(GetLEI16(p + 4));
            SetupLight(light, r, g, b, r, g, b, GetLEF32(p + 6), GetLEF32(p + 10), 1.0f);
            AddLight(light);
            light->countdown = (int16_t)0xFFFF;  // never expires
            light->type = 0;
            light->maxStep = 0.2f;
            return true;
        }
        case 145:
        case 146:
        case 188: {
            Actor* actor = static_cast<Actor*>(Jalloc(sizeof(Actor), 1, tag == 146 ? "Land_Actor" : "Bkg_Actor"));
            if (!actor) return true;
            actor->flags = tag == 146 ? 0x10000 : 0x10004;
            gLastObjectKind = tag;
            gCurrentScenery = actor;
            uint32_t hash = ModelRef(p);
            actor->type = tag == 188 ? kActorAnimScenery : kActorScenery;
            InitSceneryActor(actor, hash, V3(p + 12), tag == 188 ? kCompAnim : 0);
            if (tag == 188 && actor->model && actor->anim) {
                bool once = gParseLevel == 18 || gParseLevel >= 46;
                PlayAnim(actor, 0, once ? 0 : 1, 0, 1.0f);
            }
            AddActor(actor);
            return true;
        }
        case 147:
        case 148:
            if (!gCurrentScenery) {
                DebugPrintf("WARNING!! Cannot have an actor %s without an actor\n", tag == 147 ? "ROTATION" : "SCALE");
                return true;
            }
            if (tag == 147) {
                const float angles[3] = {GetLEF32(p), GetLEF32(p + 4), GetLEF32(p + 8)};
                EulerToQuat(&gCurrentScenery->rotation, angles);
            } else {
                gCurrentScenery->scale = V3(p);
            }
            return true;
        case 189:
            ReadAmbientSoundRecord(p, 6);
            return true;
        case 190:
            ReadAmbientSoundAtRecord(p, 32);
            return true;
        case 191:
            CameraProbe(GetLEI16(p), GetLE32(p + 2));
            return true;
        case 153:
            NewBackdrop(p);
            return true;
        case 140: case 160: case 187:
            Skipped(tag, LevelPayloadBytes(tag, 0));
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
        for (int16_t i = 0; link > 0 && (uint32_t)link <= gBackdrops.count && i < link && parent; i++) parent = parent->next;
        if (link < 0 || (uint32_t)link > gBackdrops.count || !parent || parent == &gBackdrops.head) {
            DebugPrintf("WARNING!! Backdrop link %d: the list holds %u backdrops\n", link, gBackdrops.count);
        } else {
            backdrop->parent = parent;
        }
    }
    static const uint8_t kHubColours[8][3] = {{255, 255, 255}, {255, 255, 255}, {255, 60, 0}, {255, 128, 0},
                                              {200, 200, 255}, {230, 255, 255}, {255, 255, 255}, {255, 255, 255}};
    const uint8_t* rgb = gParseLevel < 8 ? kHubColours[gParseLevel] : kHubColours[0];
    backdrop->r = rgb[0];
    backdrop->g = rgb[1];
    backdrop->b = rgb[2];
    backdrop->a = 255;
    backdrop->scaleX = backdrop->scaleY = 5120;
    if (gRenderMode != 0) {
        gSwPanorama = 1;
        Jfree(&backdrop);
        return;
    }
    AddBackdrop(backdrop);
}

// Platform with a model (98) and without one (93).
static void NewPlatform(int16_t tag, const uint8_t* p) {
    Platform* platform = static_cast<Platform*>(Jalloc(sizeof(Platform), 1, "Platform"));
    if (!platform) return;
    gCurrentPlatform = platform;
    Actor* actor = &platform->actor;
    actor->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    actor->scale = {1.0f, 1.0f, 1.0f};
    actor->type = kActorPlatform;
    actor->groundDrag = 1.0f;
    if (tag == 93) {
        platform->flags |= 0x80;
        return;
    }
    gPlacementOption = 0;
    gLastObjectKind = 98;
    uint32_t hash = ModelRef(p);
    ObjectModel* model = nullptr;
    FindObject(&model, hash, gObjectName, 1);
    actor->model = model;
    if (!model) return;
    if (hash == NameHash("exitpost.ndo")) {
        actor->radius = 20.0f;
        ActorAddComponents(actor, kCompAnim);
        PlayAnim(actor, 0, 1, 0, 1.0f);
        actor->scale = {1.5f, 2.0f, 1.5f};
    }
    actor->flags = 0x10004;
    AddActor(actor);
}

// One record whose payload is framed in p (bytes long); returns false when the rest of the
// stream cannot be read.
static void ParseRecord(int16_t tag, const uint8_t* p, int32_t bytes) {
    gLevelRecordsRead++;
    if (ParseWorldRecord(tag, p)) return;
    switch (tag) {
        case 98:
        case 93:
            NewPlatform(tag, p);
            return;
        default:
            break;
    }
    // Records after a platform need one; the rest belong to puzzles, camera sequences,
    // collectibles, enemies, vents and the platforms' motions and features.
    if (tag >= 88 && tag <= 130 && tag != 93 && tag != 98 && !gCurrentPlatform) {
        DebugPrintf("WARNING!! Cannot have record %d without a platform\n", tag);
        return;
    }
    Skipped(tag, bytes);
}

void ParseLandscapeImage(const uint8_t* image, uint32_t size, uint8_t level) {
    gParseLevel = level;
    gLevelRecordsRead = gLevelRecordsSkipped = gLevelUnlistedTags = 0;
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
        if (tag == kLevelEndTag) break;
        if (gGameState == GS_ERROR) break;
        int16_t kind = 0;
        if (LevelTagHasKind(tag)) {
            if (cursor.end - cursor.at < 2) {
                DebugPrintf("WARNING!! Level file ends inside record %d\n", tag);
                break;
            }
            kind = GetLEI16(cursor.at);
        }
        int32_t bytes = LevelPayloadBytes(tag, kind);
        if (bytes == -1) {  // unlisted: its tag alone
            gLevelUnlistedTags++;
            continue;
        }
        if (bytes < 0) {
            DebugPrintf("NMEInitInstruction:error, unrecognised instruction %d\n", kind);
            DebugPrintf("WARNING!! Level file cannot be read past record %d\n", tag);
            break;
        }
        uint8_t payload[kMaxRecordBytes];
        if (!ReadLandscapeBytes(payload, &cursor, (uint32_t)bytes)) {
            DebugPrintf("WARNING!! Level file ends inside record %d\n", tag);
            break;
        }
        ParseRecord(tag, payload, bytes);
    }
    if (gGameState == GS_ERROR) return;
    // Scenery without triangles can neither be stood on nor collided with.
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head;) {
        Actor* actor = ActorOfActiveLink(l);
        l = l->next;
        if (actor->type != kActorScenery && actor->type != kActorWater) continue;
        ModelNode* root = actor->model ? actor->model->root : nullptr;
        if (!root || !root->mesh || root->mesh->triCount < 1) {
            DebugPrintf("WARNING - zero poly object %.8s\n\n", root ? root->name : "");
            if (actor == gCurrentScenery) gCurrentScenery = nullptr;
            DeleteActor(actor);
        }
    }
}

void ParseLandscape(uint8_t level) {
    gNextShapedTag = 10000;
    gRopeCount = 0;
    gRestartPointCount = 0;
    gBallMode = 0;
    if (level == 42 && gBallLeftLevel >= 42) gBallLeftLevel = 42;
    if (gBallLeftLevel == level) {
        gBall.position = gBallLeftPos;
        gBallReturnsToHand = 0;
        gBallMode = 0;
    } else if (gBallLeftLevel != -1) {
        gBallMode = 2;
        gBall.position = gBallStart = {0.0f, -5000.0f, 0.0f};
        gBall.holder = nullptr;
        gBallReturnsToHand = 0;
    } else {
        gBallReturnsToHand = 1;
    }
    if (level == 9) {
        gBallLeftLevel = -1;
        gBallReturnsToHand = 1;
    }
    uint32_t size = 0;
    uint8_t* image = LoadLevelFile(level, &size);
    if (!image) return;
    ParseLandscapeImage(image, size, level);
    Jfree(&image);
}
