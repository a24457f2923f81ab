// Resetting the world, loading a level's banks, file and named textures, and freeing its actors,
// texts, banks and pool again.
#include "level/level.h"
#include "core/view.h"

#include "core/namehash.h"

#include "render/quads.h"

#include <cstdio>

#include "audio/sound.h"
#include "world/ambient.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/levels.h"
#include "core/pads.h"
#include "core/drawsync.h"
#include "core/install.h"
#include "core/progress.h"
#include "world/actorlist.h"
#include "player/camera.h"
#include "player/water.h"
#include "player/hand.h"
#include "player/damage.h"
#include "enemies/enemies.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/collision.h"
#include "player/forcezones.h"
#include "player/movement.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "player/decals.h"
#include "player/shadows.h"
#include "render/backdrops.h"
#include "render/bitmaps.h"
#include "render/lights.h"
#include "render/pictures.h"
#include "render/screenpass.h"
#include "render/texbank.h"
#include "render/texfx.h"
#include "render/text.h"
#include "render/sprites.h"
#include "world/actors.h"
#include "core/config.h"
#include "world/anim.h"
#include "world/banks.h"
#include "world/platforms.h"
#include "level/cameos.h"
#include "level/shadowcasters.h"
#include "level/buzzers.h"
#include "level/puzzles.h"
#include "level/gems.h"
#include "level/powerups.h"
#include "level/restart.h"
#include "level/tips.h"
#include "level/levelfile.h"
#include "swrender/swframe.h"
#include "level/standardmodels.h"
#include "level/blast.h"
#include "player/movement.h"
#include "render/texfx.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/worldfx.h"




TextureRecord* gLevelTextures[kLevelTextureCount];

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
    InitProjectiles();
    ResetBlurs();
    ClearBolts();
    InitPlatformList();
    ResetVents();
    InitPuzzles();
    ResetCameos();
    ResetBuzzers();
    InitGemGroupList();
    InitPowerUpList();
    TipsReset();
    InitAmbientSounds();
    InitBackdropList();
    ResetForceZones();
    InitWaterList();
    ResetDamagePoints();
}

void InitLevel(uint8_t level) {
    InitHand(1);
    gBallPlayMode = &gBallMode;
    gBallStartPoint = &gBallStart;
    gBallReturnsWord = &gBallReturnsToHand;
    InitBall();
    InitCamera();
    DebugPrintf("IMP:level:%d\n", level);
    ComputeActorRadius(&gHand);
    ComputeActorRadius(&gBall);
    gDrawDistance = 1000.0f;
    ParseLandscape(level);
    if (gGameState == GS_ERROR) return;
    if (level == kLevelCave) {
        // The cave's doors to the hub parts not reached yet stay out of the way.
        for (int tag = CurrentSlot()->hubLevel + 1; tag <= 7; tag++) {
            for (Platform* p = FindPlatform(tag); p; p = FindNextPlatform(p, tag)) {
                p->actor.alpha = 0;
                p->actor.position.y = -5000.0f;
                p->flags &= ~kPlatStatic;
            }
        }
    }
    if (level != kLevelSpaceBoss2 && gHand.anim) PlayAnim(&gHand, 42, 1, 0, 1.0f);
    if (gBall.anim) PlayAnim(&gBall, 42, 1, 0, 1.0f);
    AddPlatformShadows();
    // The bubbling textures, already blurred when the level first shows.
    FindTexture(&gBlurTextures[0], NameHash("restart.bmp"), 0);
    FindTexture(&gBlurTextures[1], NameHash("bubble.bmp"), 0);
    FindTexture(&gLightningTexture, NameHash("lightning.bmp"), 0);
    for (int i = 0; i < 50; i++) AnimateBlurTexture(0);
}

// Ripples reach as far as the eye in the open levels, 200 units elsewhere.
static float RippleRangeSq(uint8_t level) {
    static const uint8_t kFar[] = {13, 14, 18, 19, 23, 24, 28, 29, 33, 34, 38};
    bool far = level <= 8 || (level >= 40 && level <= 45);
    for (uint8_t l : kFar) far = far || l == level;
    return far ? gDrawDistance * gDrawDistance : 40000.0f;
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
    // The level's gems are counted afresh: a lost life or a world entered from the hub would
    // otherwise add this level's gems to those of the one before, and its every-gem bonus could
    // never be reached.
    gPlayerStats.gems = 0;
    gGemTotal = 0;
    gCheatMask &= ~(1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 20);
    gLevel = level;
    SetHubChickenWorld(LevelWorld(level));
    // Silent while it loads; the volume easing brings the sound back once the level runs.
    gMusicLevel = gSfxLevel = 0;
    SetVolumeLevel(3, 0);
    gFieldsPerFrame = 3;
    DebugPrintf("Loading Level: %s\n-----------------------------------------------\n", gLevelTable[level].name);
    gNmeCount = 0;
    NmeResetTypeCounts();
    LoadTextureBank(2);
    TextureRecord** T = gLevelTextures;
    LoadNamedTexture(&gShadowTexture, "newshadow.bmp");
    bool software = gRenderMode != 0;
    LoadNamedTexture(&T[kTexRipple], software ? "airipple.bmp" : "ai_ripple.bmp");
    LoadNamedTexture(&T[kTexWake], software ? "aiwake.bmp" : "ai_wake.bmp");
    if (!gAlphaTextures) T[kTexWake] = T[kTexRipple];
    gRippleTexture = T[kTexRipple];
    gWakeTexture = T[kTexWake];
    LoadNamedTexture(&T[kTexBlastRing], "blastring.bmp");
    gBlastRingTexture = T[kTexBlastRing];
    LoadNamedTexture(&T[kTexHob], "mrhob.bmp");
    LoadNamedTexture(&T[kTexHob2], "mrhob2.bmp");
    LoadNamedTexture(&T[kTexFootprint], "palvoprnt.bmp");
    gFootprintTexture = T[kTexFootprint];
    LoadNamedTexture(&T[kTexHobBitmap], "mrhobhi.bmp");
    LoadNamedTexture(&T[kTexTipPane], "tippane.bmp");
    gWorld = (uint8_t)LevelWorld(level);
    const WorldInfo* world = WorldRow(gWorld);
    if (level == kLevelIntro || level == kLevelOutro) {
        SetLevelCues(level == kLevelIntro ? gIntroCues : gOutroCues);
        LoadTextureBank(11);
    } else {
        LoadTextureBank(level == kLevelWayroom ? gWorldTable[0].textureBank : level == kLevelPresent ? 12 : world->textureBank);
        LoadObjectBank(world->objectBank);
    }
    if (level == kLevelCarnivalBonus) {
        // The cheat's two picture banks take turns, one a load.
        static uint8_t sAlternate = 0;
        if (gCheatMask & 1u << 21)
            LoadTextureBank((sAlternate ^= 1) ? 16 : 17);
        else
            LoadTextureBank(15);
    }
    if (level == kLevelFlyThrough) {
        LoadTextureBank(13);
        LoadObjectBank(69);
    } else {
        LoadObjectBank(1);
    }
    LoadObjectBank(gLevelTable[level].objectBank);
    LoadStandardModels();
    InitLevel(level);
    gFramesDrawn = 0;
    if (gDemoMode != 2 || level == kLevelWayroom || level == kLevelSpaceBetween) SetMusicTrack(gLevelTable[level].song);
    gRippleRangeSq = RippleRangeSq(level);
    if (gActivePad >= 0 && gActivePad < kPads) gPads[gActivePad].ticksSincePress[kButZ] = 99999;
}

bool (*gBonusUnlockedHook)() = nullptr;
void (*gLevelStartFrontEndHook)(uint8_t) = nullptr;
void (*gLevelFreeFrontEndHook)() = nullptr;

// A door of the way room opens for a world whose levels it leads to are done, or by the cheat.
static void OpenWayroomDoors() {
    const uint32_t done = CurrentSlot()->completed;
    for (int tag = 1; tag <= 4; tag++) {
        bool open = (gCheatMask & 1u << 25) != 0;
        if (tag < 4) {
            int n = gWorld * 5 - 5 + tag;
            if (n - 1 >= 0 && n - 1 < 32 && (done & 1u << (n - 1))) open = true;
            if (n >= 0 && n < 32 && (done & 1u << n)) open = true;
        } else if (gBonusUnlockedHook && gBonusUnlockedHook()) {
            open = true;
        }
        if (!open) continue;
        for (Platform* p = FindPlatform(tag); p; p = FindNextPlatform(p, tag)) p->actor.position.y = -5000.0f;
    }
}

void stnewlevel(uint8_t level) {
    if (level >= kLevelCount) {
        DebugPrintf("Naht A level boyyo\n");
        return;
    }
    if (level == kLevelSpaceBetween) gDemoMode = 2;
    if (CurrentSlot()->difficulty == 0) gCheatMask |= 1u;  // EASY
    gHandMovesUnlocked = CurrentSlot()->difficulty == 0 || CurrentSlot()->hubLevel == 7;
    gDamageRadius = level == kLevelFearBonus ? 15 : 20;
    gCyclingTextureCount = 0;
    gHandTransitionsFrozen = 0;
    SeedRandom();
    InstallWorldFxHooks();
    InstallRestartHooks();
    gCameraUp = gCameraUpBase;
    gGravity = 1.2f;
    gTotalFrames = gFrameCount = 0;
    gFramesDrawn = 0;
    StopDrawing("stnewlevel");
    ClearLevelTexts();
    ResetWorld();
    gHearingDistance = (int32_t)gLevelTable[level].hearing;
    if (gDemoMode == 2) gDemoBuffer = LoadRecording(gLevelTable[level].name);  // null when it has none
    JallocBlockList();
    ResetHeldSpell();
    loadlevel(level);
    if (level == kLevelWayroom) OpenWayroomDoors();
    gFadeLevel = kFadeOut;
    gTransitionFlags &= (uint8_t)~3u;
    if (gLevelStartFrontEndHook) gLevelStartFrontEndHook(level);
    WeatherOff();
    gPlayerStats.frames = 0;
    if (gGameState != GS_ERROR) {
        bool skippable = level == kLevelIntro || level == kLevelOutro;
        gGameState = skippable ? GS_PLAY_SKIPPABLE : GS_PLAY;
        gFieldOfView = gFieldOfViewTarget = skippable ? 0 : 45;
    }
    WeatherForLevel(level);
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

// The world floor's effects move, follow the camera and blast through the floors above it.
void InstallWorldFxHooks() {
    gEffectMoveHook = UpdateActor;
    gHandEffect = &gPlayerBlock.aimGhost;
    InstallShadowCasters();
    gShockwaveRingHook = ShockwaveRing;
    gShakeLookAt = &gCameraLookAt;
    gCameraFollowPoint = &gHand.position;
    gBlastHook = BlastWorld;
    NmeInstallHooks();
    gNmeDropGemHook = DropEnemyGem;
    gPlatformForceZoneHook = UpdatePlatformForceZone;
    gDamageKillHook = [](Actor* a) {
        if (a->stats) NmeKill(a->stats->enemyIndex);
    };
    gHandHooks.killEnemyActor = gDamageKillHook;
    gPlatformFloorProbe = [](const Vec3* point) {
        CollisionTriangle* floor;
        Platform* platform;
        return FindFloor(point, &floor, &platform, nullptr);
    };
}

static void freelevel2() {
    gPlayerControlLock = 0;
    gMusicLevel = gSfxLevel = 0;
    SetVolumeLevel(3, 0);
    StopDrawing("freelevel2");
    gPaused = 0;
    ClearBolts();
    gFieldOfView = gFieldOfViewTarget = 45;
    gCyclingTextureCount = 0;
    gCameraFlyFrames = 0;
    // Power-ups end with the level; none carries over into the next.
    EndAllPowerUps();
    StopAmbientSounds();
    gCameoRunning = 0;
    gFrameCount = 0;
    DebugPrintf("\n\nLevel Cleared\n");
    ClearLevelTexts();
    FreePuzzles();
    FreeBuzzers();
    FreeCameos();
    FreeVents();
    NmeFreeAll();
    FreeTips();
    FreePowerUps();
    FreeGemGroups();
    if (gLevelFreeFrontEndHook) gLevelFreeFrontEndHook();
    while (gPlatformList.count > 0) FreePlatform(gPlatformList.head.next, false);
    FreeAllProjectiles();
    FreeLevelActors();
    EffectsFree();
    FreeTextureBanks();
    ForgetBallTextures();
    gCamColSpheres = nullptr;  // its block goes with the pool
    gCamColSphereCount = 0;
    FreeObjectBanks();
    // Until the next level finds its models again, nothing the snapshot reads points into the
    // banks just freed.
    for (ObjectModel*& m : gStandardModels) m = nullptr;
    gHand.model = gBall.model = nullptr;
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
    gSwPanoramaOn = 0;
}
