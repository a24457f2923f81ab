#include "level/level.h"

#include "core/namehash.h"

#include "render/quads.h"

#include <cstdio>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/drawsync.h"
#include "core/install.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "world/actorlist.h"
#include "player/camera.h"
#include "player/hand.h"
#include "enemies/projectiles.h"
#include "player/decals.h"
#include "render/backdrops.h"
#include "render/bitmaps.h"
#include "render/lights.h"
#include "render/pictures.h"
#include "render/screenpass.h"
#include "render/texbank.h"
#include "render/text.h"
#include "render/sprites.h"
#include "world/actors.h"
#include "core/config.h"
#include "world/anim.h"
#include "world/banks.h"
#include "level/cameos.h"
#include "level/levelfile.h"

uint32_t gGemTotal = 0;
PlayerStats gPlayerStats;

constexpr uint16_t kNoLimit = 0xFFFF;
const LevelInfo gLevelTable[kLevelCount] = {
    {"HUB 1", "", 2, 30, 1000, 28, kNoLimit},
    {"HUB 2", "", 3, 30, 1000, 28, kNoLimit},
    {"HUB 3", "50%", 4, 30, 1000, 29, kNoLimit},
    {"HUB 4", "50%", 5, 30, 1000, 30, kNoLimit},
    {"HUB 5", "50%", 6, 30, 1000, 31, kNoLimit},
    {"HUB 6", "50%", 7, 30, 1000, 32, kNoLimit},
    {"HUB 7", "50%", 8, 30, 1000, 32, kNoLimit},
    {"HUB 8", "50%", 9, 30, 1000, 33, kNoLimit},
    {"CAVE", "90%", 10, 30, 2000, 0, kNoLimit},
    {"ASSAULT COURSE", "90%", 11, 30, 1000, 25, kNoLimit},
    {"ATLANTIS 1", "95%", 13, 0, 800, 1, kNoLimit},
    {"ATLANTIS 2", "90%", 14, 1, 1000, 2, kNoLimit},
    {"ATLANTIS 3", "90%", 15, 2, 1000, 3, kNoLimit},
    {"ATLANTIS BOSS", "95%", 17, 3, 1500, 4, kNoLimit},
    {"ATLANTIS BONUS", "0%", 18, 4, 1100, 58, 360},
    {"CARNIVAL 1", "90%", 20, 5, 1000, 5, kNoLimit},
    {"CARNIVAL 2", "80%", 21, 6, 1000, 6, kNoLimit},
    {"CARNIVAL 3", "80%", 23, 7, 1000, 7, kNoLimit},
    {"CARNIVAL BOSS", "95%", 25, 8, 1800, 8, kNoLimit},
    {"CARNIVAL BONUS", "80%", 26, 9, 1200, 58, 90},
    {"PIRATES 1", "80%", 39, 10, 1000, 9, kNoLimit},
    {"PIRATES 2", "90%", 40, 11, 1000, 10, kNoLimit},
    {"PIRATES 3", "80%", 43, 12, 1000, 11, kNoLimit},
    {"PIRATES BOSS", "95%", 44, 13, 1200, 12, kNoLimit},
    {"PIRATES BONUS", "0%", 45, 14, 800, 58, 180},
    {"PREHIST 1", "80%", 47, 15, 1000, 13, kNoLimit},
    {"PREHIST 2", "60%", 49, 16, 1000, 14, kNoLimit},
    {"PREHIST 3", "60%", 52, 17, 1000, 15, kNoLimit},
    {"PREHIST BOSS", "60%", 53, 18, 3000, 16, kNoLimit},
    {"PREHIST BONUS", "0%", 54, 19, 1200, 58, 60},
    {"FEAR 1", "80%", 56, 20, 1000, 17, kNoLimit},
    {"FEAR 2", "80%", 58, 21, 1000, 18, kNoLimit},
    {"FEAR 3", "70%", 61, 22, 1000, 19, kNoLimit},
    {"FEAR BOSS", "95%", 62, 23, 1800, 20, kNoLimit},
    {"FEAR BONUS", "0%", 63, 24, 800, 58, 90},
    {"SPACE 1", "70%", 29, 25, 1000, 21, kNoLimit},
    {"SPACE 2", "0%", 30, 26, 1000, 22, kNoLimit},
    {"SPACE 3", "50%", 31, 27, 1000, 23, kNoLimit},
    {"SPACE BOSS 1", "80%", 33, 28, 3750, 24, kNoLimit},
    {"SPBTWEEN", "0%", 71, 30, 800, 24, kNoLimit},
    {"SPACE BOSS 2", "50%", 33, 28, 5000, 24, kNoLimit},
    {"SPACE BONUS", "0%", 35, 29, 1000, 58, 150},
    {"WAYROOM", "0%", 67, 30, 800, 0, kNoLimit},
    {"PRESENT", "0%", 68, 30, 800, 59, kNoLimit},
    {"FLYTHRU", "0%", 9, 30, 800, 33, kNoLimit},
    {"FLYTHRU2", "0%", 9, 30, 800, 33, kNoLimit},
    {"INTRO", "0%", 65, 30, 800, 26, kNoLimit},
    {"OUTRO", "0%", 66, 30, 800, 27, kNoLimit},
};

const WorldInfo gWorldTable[kWorldCount] = {
    {64, 9, {0, 0, 0, 0, 0}, 0, "endlev2.bmp"},
    {12, 3, {10, 11, 12, 13, 14}, 12, "atlantis.bmp"},
    {19, 4, {15, 16, 17, 18, 19}, 17, "carnivbg.bmp"},
    {38, 6, {20, 21, 22, 23, 24}, 22, "pirmoon.bmp"},
    {46, 7, {25, 26, 27, 28, 29}, 27, "prehist.bmp"},
    {55, 8, {30, 31, 32, 33, 34}, 32, "fearme.bmp"},
    {27, 5, {35, 36, 37, 38, 41}, 37, "space2.bmp"},
};

const DifficultyInfo gDifficultyTable[3] = {{10, 40, 5000}, {5, 50, 10000}, {3, 60, 15000}};


TextureRecord* gLevelTextures[kLevelTextureCount];

const WorldInfo* WorldRow(int32_t world) {
    if (world >= 0 && world < kWorldCount) return &gWorldTable[world];
    // The intro and outro levels belong to no world of the table; they take the hub's row.
    return &gWorldTable[0];
}

static bool InPool(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return gJallocBlocks.base && b >= gJallocBlocks.base && b < gJallocBlocks.base + gJallocBlocks.size;
}

static void LoadNamedTexture(TextureRecord** slot, const char* name) { FindTexture(slot, NameHash(name), 1); }

// Texts live in the pool, so they go before it is dropped.
static void ClearLevelTexts() {
    InitTextList();
    gLastText = nullptr;
}

template <typename L>
static void EmptyWorldList(L& list) {
    list.head.next = list.head.prev = &list.head;
    list.count = 0;
}

// The lists in their fixed order; their records go with the pool.
void ResetWorld() {
    InitScreenBitmapList();
    InitLights();
    EmptyWorldList(gDecalList);
    InitSpriteList();
    ResetActorLists();
    gProjectileList.next = gProjectileList.prev = &gProjectileList;
    gProjectileCount = 0;
    InitAmbientSounds();
    InitBackdropList();
}

void InitLevel(uint8_t level) {
    InitCamera();
    DebugPrintf("IMP:level:%d\n", level);
    gDrawDistance = 1000.0f;
    ParseLandscape(level);
    if (gGameState == GS_ERROR) return;
    if (level != 40 && gHand.anim) PlayAnim(&gHand, 42, 1, 0, 1.0f);
    if (gBall.anim) PlayAnim(&gBall, 42, 1, 0, 1.0f);
}

void loadlevel(uint8_t level) {
    if (level >= kLevelCount) {
        DebugPrintf("Naht A level boyyo\n");
        return;
    }
    gPaused = 0;
    StopDrawing("loadlevel");
    char picture[320];
    snprintf(picture, sizeof picture, "%sdata\\textures\\loadscr.bmp", gInstallDir);
    ShowScreenPicture(picture, sizeof picture, 1);
    gPlayerStats.gems = 0;
    gCheatMask &= ~(1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 20);
    gLevel = level;
    SetVolumeLevel(3, 0);
    gFieldsPerFrame = 3;
    DebugPrintf("Loading Level: %s\n-----------------------------------------------\n", gLevelTable[level].name);
    LoadTextureBank(2);
    TextureRecord** T = gLevelTextures;
    LoadNamedTexture(&gShadowTexture, "newshadow.bmp");
    bool software = gRenderMode != 0;
    LoadNamedTexture(&T[kTexRipple], software ? "airipple.bmp" : "ai_ripple.bmp");
    LoadNamedTexture(&T[kTexWake], software ? "aiwake.bmp" : "ai_wake.bmp");
    if (!gAlphaTextures) T[kTexWake] = T[kTexRipple];
    LoadNamedTexture(&T[kTexBlastRing], "blastring.bmp");
    LoadNamedTexture(&T[kTexHob], "mrhob.bmp");
    LoadNamedTexture(&T[kTexHob2], "mrhob2.bmp");
    LoadNamedTexture(&T[kTexFootprint], "palvoprnt.bmp");
    LoadNamedTexture(&T[kTexHobBitmap], "mrhobhi.bmp");
    LoadNamedTexture(&T[kTexTipPane], "tippane.bmp");
    gWorld = (uint8_t)LevelWorld(level);
    const WorldInfo* world = WorldRow(gWorld);
    if (level == 46 || level == 47) {
        LoadTextureBank(11);
    } else {
        LoadTextureBank(level == 42 ? gWorldTable[0].textureBank : level == 43 ? 12 : world->textureBank);
        LoadObjectBank(world->objectBank);
    }
    if (level == 19) {
        // The cheat's two picture banks take turns, one a load.
        static uint8_t sAlternate = 0;
        if (gCheatMask & 1u << 21)
            LoadTextureBank((sAlternate ^= 1) ? 16 : 17);
        else
            LoadTextureBank(15);
    }
    if (level == 44) {
        LoadTextureBank(13);
        LoadObjectBank(69);
    } else {
        LoadObjectBank(1);
    }
    LoadObjectBank(gLevelTable[level].objectBank);
    LoadStandardModels();
    InitLevel(level);
    gFramesDrawn = 0;
    if (gDemoMode != 2 || level == 42 || level == 39) SetMusicTrack(gLevelTable[level].song);
}

void stnewlevel(uint8_t level) {
    if (level >= kLevelCount) {
        DebugPrintf("Naht A level boyyo\n");
        return;
    }
    if (level == 39) gDemoMode = 2;
    if (CurrentSlot()->difficulty == 0) gCheatMask |= 1u;  // EASY
    gCyclingTextureCount = 0;
    gHandTransitionsFrozen = 0;
    SeedRandom();
    gGravity = 1.2f;
    gTotalFrames = gFrameCount = 0;
    gFramesDrawn = 0;
    StopDrawing("stnewlevel");
    ClearLevelTexts();
    ResetWorld();
    gHearingDistance = (int32_t)gLevelTable[level].hearing;
    if (gDemoMode == 2) LoadRecording(LevelFileName(level));
    JallocBlockList();
    loadlevel(level);
    gFadeLevel = kFadeOut;
    gTransitionFlags &= (uint8_t)~3u;
    gPlayerStats.frames = 0;
    if (gGameState != GS_ERROR) {
        bool skippable = level == 46 || level == 47;
        gGameState = skippable ? GS_PLAY_SKIPPABLE : GS_PLAY;
        gFieldOfView = gFieldOfViewTarget = skippable ? 0 : 45;
    }
    CurrentSlot()->started |= gLevelTable[level].progress < 32 ? 1u << gLevelTable[level].progress : 0;
    StartFadeIn();
}

// Every actor off its lists; those the pool holds go with it, the static ones stay.
static void FreeLevelActors() {
    ActorLink* head = &gActorList.head;
    while (head->next && head->next != head) {
        Actor* actor = ActorOfActiveLink(head->next);
        RemoveActor(actor);
        if (InPool(actor) && actor->type != kActorPlatform)
            DeleteActor(actor);
        else
            FreeActorComponents(actor, kFreeAllComponents);
    }
}

static void freelevel2() {
    gPlayerControlLock = 0;
    SetVolumeLevel(3, 0);
    StopDrawing("freelevel2");
    gPaused = 0;
    gFieldOfView = gFieldOfViewTarget = 45;
    gCyclingTextureCount = 0;
    gCameraFlyFrames = 0;
    StopAmbientSounds();
    gCameoRunning = 0;
    gFrameCount = 0;
    DebugPrintf("\n\nLevel Cleared\n");
    ClearLevelTexts();
    FreeLevelActors();
    FreeTextureBanks();
    gCamColSpheres = nullptr;  // its block goes with the pool
    gCamColSphereCount = 0;
    FreeObjectBanks();
    JallocBlockList();
    gTransitionFlags &= (uint8_t)~1u;
    ResetWorld();
    JallocReset();
    InitCamera();
}

void FreeLevel() {
    gFogColour = 0;
    gFadeLevel = kFadeOut;
    freelevel2();
    LoadObjectBank(0);
    DebugPrintf("FreeLevel");
    gSwPanorama = 0;
}
