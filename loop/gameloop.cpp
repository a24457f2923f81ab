#include "loop/gameloop.h"

#include <cmath>
#include <cstdlib>

#include "audio/sound.h"
#include "core/jalloc.h"
#include "core/joystick.h"
#include "core/keyboard.h"
#include "core/log.h"
#include "core/matrix.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "loop/publish.h"
#include "loop/render_thread.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/snapshot.h"
#include "core/exit.h"
#include "core/install.h"
#include "core/timers.h"
#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "enemies/projectiles.h"
#include "frontend/fgobjs.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "platform/plat_clock.h"
#include "platform/plat_window.h"
#include "world/actorlist.h"
#include "player/camera.h"
#include "player/damage.h"
#include "player/decals.h"
#include "player/forcezones.h"
#include "player/hand.h"
#include "player/movement.h"
#include "player/shadows.h"
#include "player/water.h"
#include "render/bitmaps.h"
#include "render/lights.h"
#include "render/objects.h"
#include "render/pictures.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "render/texfx.h"
#include "render/text.h"
#include "world/anim.h"
#include "world/banks.h"
#include "world/bolts.h"
#include "world/buzzers.h"
#include "level/cameos.h"
#include "world/effects.h"
#include "world/gems.h"
#include "world/hints.h"
#include "level/level.h"
#include "world/platforms.h"
#include "level/puzzles.h"
#include "level/restart.h"
#include "world/worldfx.h"

uint8_t gFirstTick = 1;
uint8_t gQuit = 0;

const LoopCalls kRealLoopCalls = [] {
    LoopCalls c{};
#define BRISKO_REAL_CALL(name) c.name = name;
    BRISKO_VOID_CALLS(BRISKO_REAL_CALL)
#undef BRISKO_REAL_CALL
    c.InitJoystick = InitJoystick;
    c.InitPads = InitPads;
    c.AnyButtonHeld = AnyButtonHeld;
    c.RequestState = RequestState;
    c.StartDrawing = StartDrawing;
    c.StepAnim = StepAnim;
    c.NmeAnimationHeld = NmeAnimationHeld;
    c.ActorInDrawRange = ActorInDrawRange;
    c.SortActorForDraw = SortActorForDraw;
    c.CheatTextExists = CheatTextExists;
    c.AnimateBlurTexture = AnimateBlurTexture;
    c.IsInGame = IsInGame;
    c.SetCameraInLevel = SetCameraInLevel;
    c.BeginHandBallMove = BeginHandBallMove;
    c.EndHandBallMove = EndHandBallMove;
    c.UpdateActor = UpdateActor;
    c.AnyCameos = AnyCameos;
    return c;
}();

LoopCalls gLoopCalls = kRealLoopCalls;

namespace {
LoopCalls& C = gLoopCalls;
void* gPoolMemory = nullptr;
}  // namespace

void InitGame() {
    gFogColour = 0;
    gPoolMemory = malloc(kPoolBytes);
    // The pool is where every level lives: without it the game cannot start.
    if (!gPoolMemory) ErrorBox("Could not allocate the 32 MiB memory pool.", 0);
    JallocInit(gPoolMemory, kPoolBytes);
    InitNameHash();
    ResetWorld();
    InitMatrixStacks();
    InitCamera();
    InitTextList();
    StopDrawing("main");
    LoadObjectBank(0);
    CreateSnapshotMutex();
    PublishSnapshot();
}

int64_t PaceTick(uint64_t tickStart, uint64_t tickEnd) {
    int ticksPerSecond = 60 / (gFieldsPerFrame > 0 ? gFieldsPerFrame : 2);
    if (ticksPerSecond < 1) ticksPerSecond = 1;  // more than 60 fields a tick: one a second
    if (gTimerFrequency == 0) {
        // No counter to measure with: sleep the whole period.
        uint32_t ms = (uint32_t)(1000 / ticksPerSecond);
        PlatSleep(ms);
        return ms;
    }
    int64_t period = (int64_t)(gTimerFrequency / (uint64_t)ticksPerSecond);
    int64_t remaining = period - (int64_t)(tickEnd - tickStart);
    if (remaining < 0) remaining = 0;
    int64_t ms = remaining * 1000 / (int64_t)gTimerFrequency;
    if (ms > 1000) {
        DebugPrintf("too tired to sleep, must code instead");
        return -1;
    }
    PlatSleep((uint32_t)ms);
    return ms;
}

void TickLoop() {
    while (!gQuit) {
        uint64_t start = PlatQueryCounter();
        C.GameFrame();
        gTickDrawn = 0;
        ExitIfRenderThreadAsked();
        uint64_t end = PlatQueryCounter();
        PaceTick(start, end);
    }
}

void GameMain() {
    InitGame();
    char logo[300];
    if (InstallPath(logo, sizeof logo, "data\\textures\\logo.bmp")) ShowScreenPicture(logo, sizeof logo, 0);
    PlatSleep(5000);
    StartRenderThread();
    TickLoop();
    StopDrawing("end game");
    SLIDES();
}

bool PumpMessages() {
    PlatMsg msg;
    while (PlatPeekMessage(&msg)) {
        if (PlatGetMessage(&msg) == 0) return false;
        if (msg.message == WM_ACTIVATEAPP && msg.wParam == 0) continue;
        PlatTranslateMessage(&msg);
        PlatDispatchMessage(&msg);
    }
    return true;
}

void GameFrame() {
    // What the render thread wrote back while drawing the last frames lands now, one tick on.
    C.ApplyRenderHandover();
    // 1. First tick only.
    if (gFirstTick) {
        gJoystickPresent = C.InitJoystick();
        gActivePad = C.InitPads();
        gMenuFrameCount = 0;
        gCheatMask = 0;
        C.LoadSaveGame();
        C.LoadHiscores();
        C.LoadTimes();
        C.LoadCrcs();
        C.CheckSaveData();
        gGameState = 1;
        gFirstTick = 0;
    }
    // 2. Messages; WM_QUIT ends the process at once.
    if (!PumpMessages()) GameExit(kExitQuit);
    // 3.-5.
    if (gJoystickPresent) C.PollJoystick();
    C.ExpireTexts();
    if (!gPaused) {
        C.UpdateAnimatedSprites();
        if (!gQuitConfirm) C.StepScreenBitmapFrames();
    }
    // 6. Screen pre-steps.
    switch (gGameState) {
        case 2: C.levelselect(); break;
        case 1: C.domenu(); break;
        case 15: C.timetrial(); break;
        default: break;
    }
    // 7.-11.
    C.ReadControls();
    C.DebugKeys();
    if (!gPaused && gFrameCount > 2) C.AnimateWaterObjects();
    gScreenDepth = (float)(-660 - 8 * (45 - gFieldOfView));
    C.AgeBolts();

    // 12. Dispatch on the game state.
    auto levelStep = [] {
        if (gFrameCount == 1) C.StartDrawing("doPolu");
        C.UpdateWorld();
        C.UpdateDevControls();
        if (!gPauseMenuOpen) gFrameCount++;
        gTotalFrames++;
        C.UpdateLevel();
        if (gGameOverFrame) C.RunGameOver();
        gMenuPhase = 0;
    };
    switch (gGameState) {
        case 1:
            gFrameCount++;
            gTotalFrames++;
            break;
        case 4:
            levelStep();
            break;
        case 5: {
            Actor* first = FirstActiveActor();
            bool animDone = first && first->anim && AnimFinishedWord(first->anim) != 0;
            if (!(gTransitionFlags & 1) && gLevel != 47 && (C.AnyButtonHeld(gActivePad) || animDone))
                C.RequestState(TR_END_INTRO, 1, 1);
            levelStep();
            break;
        }
        case 7: C.eolscn(); break;
        case 8: C.StartNextLevel(); break;
        case 9: C.eowscn(); break;
        case 10: C.StartWorldLevel(); break;
        case 13: C.errorscn(); break;
        case 14: C.sellang(); break;
        default: break;
    }

    // 13. Actor animation.
    if (!gPaused) {
        ActorLink* head = &gActorList.head;
        for (ActorLink* l = head->next; l && l != head;) {
            ActorLink* next = l->next;
            Actor* a = ActorOfActiveLink(l);
            if (!C.NmeAnimationHeld(a)) C.StepAnim(a);
            l = next;
        }
        for (int i = 0; i < gFGObjCount; i++)
            if (gFGObjs[i] && !C.NmeAnimationHeld(gFGObjs[i])) C.StepAnim(gFGObjs[i]);
    }

    // 14. The depth-sorted draw list, also while paused.
    ClearDrawList();
    {
        ActorLink* head = &gActorList.head;
        for (ActorLink* l = head->next; l && l != head; l = l->next) {
            Actor* a = ActorOfActiveLink(l);
            float dx = a->position.x - gCameraEye.position.x;
            float dy = a->position.y - gCameraEye.position.y;
            float dz = a->position.z - gCameraEye.position.z;
            a->cameraDistSq = dx * dx + dy * dy + dz * dz;
            if (C.ActorInDrawRange(a)) C.SortActorForDraw(a);
        }
    }

    // 15.
    C.PublishSnapshot();
}

void UpdateWorld() {
    const bool paused = gPaused != 0;
    C.UpdateAmbientSounds();
    if (C.CheatTextExists()) C.ScrollCheatText();
    if (!paused) {
        int step = (gFieldOfViewTarget - gFieldOfView) / 4;
        if (step > 1) step = 1;
        if (step < -3) step = -3;
        gFieldOfView = (int16_t)(gFieldOfView + step);
        float planeScale = gFieldOfView > 48 ? 4.0f : 1.0f;
        gFadePlane.scale = {planeScale, planeScale, planeScale};
        int cube = gFieldOfView * gFieldOfView * gFieldOfView;
        float k = 301.87f / sqrtf((float)cube);
        gCameraZoomFactors[0] = gCameraZoomBase[0] * k;
        gCameraZoomFactors[1] = fmaxf(gCameraZoomBase[1] * k, 0.3f);
        gCameraZoomFactors[2] = fmaxf(gCameraZoomBase[2] * k, 0.5f);
        C.UpdateScreenDebris();
        C.CyclePalettes();
        C.AnimateBlurTexture(0);
        if (gLevel == 13) C.AnimateBlurTexture(1);
    }

    if (C.IsInGame()) {
        if (!paused) C.UpdateRestart();
        C.SetCameraInLevel(1);
        if (!paused) {
            C.UpdateGems();
            C.UpdateWater();
            C.UpdateDamagePoints();
            C.UpdatePuzzles();
            C.UpdateForceZones();
            C.UpdatePlatforms();
            C.EffectsUpdate();
            C.BuzzersUpdate();
        }
        C.TipsUpdate();
    }

    const bool flying = gCameraFlyFrames != 0;
    if (!paused) {
        if (!(flying && (gCameraFlyFlags & 4))) C.NmeUpdateAll();
        C.UpdateDecals();
    }
    if (C.IsInGame() && !paused) {
        Vec3 kept;
        C.BeginHandBallMove(&kept);
        C.UpdateActor(&gHand);
        C.UpdateActor(&gBall);
        C.EndHandBallMove(&kept);
    }
    if (!paused) {
        if (gControlMode == 0) gCameraPrevYaw = gCameraYaw;
        C.UpdateActor(&gCameraEye);
        C.ClearHandJetFlag();
        if (!(flying && (gCameraFlyFlags & 2))) C.UpdateProjectiles();
    }
    if (!paused) {
        const bool inGame = C.IsInGame();
        if (inGame && gGameState != 5) {
            C.PlayerCameraControl();
            C.UpdatePlayerLinks();
            C.UpdateBallEffects();
            C.UpdateHand();
            C.EndHandTick();
        } else if (!inGame) {
            C.UpdatePlayerLinks();
        }
        C.UpdateCamera();
        C.UpdateCameraSteer();
        C.UpdateShadowHeights();
        C.UpdateLights();
        if (!(flying && (gCameraFlyFlags & 2))) C.VentsUpdate();
        C.CameraShakeUpdate();
    }
    C.UpdateLevelSpecials();
    if (C.AnyCameos() && !paused) C.UpdateCameos();
}
