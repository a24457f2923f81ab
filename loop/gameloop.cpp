// The game's initialisation, the tick loop and its pacing, one tick and the world update.
#include "loop/gameloop.h"
#include "core/view.h"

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
#include "frontend/devcontrols.h"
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
#include "level/buzzers.h"
#include "level/cameos.h"
#include "world/effects.h"
#include "level/gems.h"
#include "level/tips.h"
#include "level/level.h"
#include "world/platforms.h"
#include "level/puzzles.h"
#include "level/restart.h"
#include "world/worldfx.h"
#include "world/fadeobjects.h"

// Sets the game up once, then runs ticks until gQuit is set, sleeping out what is left of each
// tick's period. A tick applies what drawing handed back, reads input, runs the screen or level
// step that gGameState selects, steps the animations, sorts the actors for drawing and publishes a
// snapshot. The render thread draws from that snapshot, so the two threads meet at the hand-over,
// the publishing and gTickDrawn. gPaused holds most of the motion, while the draw list and the
// publishing go on. InitGame has to run before the first tick.
uint8_t gFirstTick = 1;
uint8_t gQuit = 0;

// The title's quit ends the tick loop.
[[maybe_unused]] const bool gQuitHookInstalled = [] {
    // The bool exists so that this assignment runs while the program's statics are initialised;
    // the hooks below are installed the same way.
    gQuitHook = [] { gQuit = 1; };
    return true;
}();

// The hand's calls up to the front end: the game-over sequence and the life icon flying off.
[[maybe_unused]] const bool gHandHooksInstalled = [] {
    gHandHooks.gameOver = [] {
        // Only flags are set here: RunGameOver itself is called from the level step, after
        // UpdateLevel, once gGameOverFrame is seen.
        gPauseMenuOpen = 0;
        gGameOverFrame = 1;
    };
    gHandHooks.livesDebris = [] { AddScreenDebris(270, 210, -4.0f, 12.0f, 1, true); };
    return true;
}();

// The hub's first restart post stands by the door of the world just left.
[[maybe_unused]] const bool gPrevWorldHookInstalled = [] {
    gPrevWorldHook = [] { return gPrevWorld; };
    return true;
}();

namespace {
void* gPoolMemory = nullptr;
}  // namespace

// The order matters: the allocator gets its memory before the setup that follows, and the mutex
// exists before the first publish. That publish leaves a snapshot in place before GameMain starts
// the render thread.
void InitGame() {
    gFogColour = 0;
    gPoolMemory = malloc(kPoolBytes);
    // The pool is where every level lives: without it the game cannot start.
    if (!gPoolMemory) ErrorBox("Could not allocate the 32 MiB memory pool.", 0);
    JallocInit(gPoolMemory, kPoolBytes);
    InitNameHash();
    CheckActBehTable();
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
    // Integer division: 2 fields a tick give 30 ticks a second, 7 give 8, and zero or a negative
    // count is taken as 2.
    int ticksPerSecond = 60 / (gFieldsPerFrame > 0 ? gFieldsPerFrame : 2);
    if (ticksPerSecond < 1) ticksPerSecond = 1;  // more than 60 fields a tick: one a second
    if (gTimerFrequency == 0) {
        // No counter to measure with: sleep the whole period.
        uint32_t ms = (uint32_t)(1000 / ticksPerSecond);
        PlatSleep(ms);
        return ms;
    }
    int64_t period = (int64_t)(gTimerFrequency / (uint64_t)ticksPerSecond);
    // With a 10,000,000 Hz counter and 30 ticks a second the period is 333,333 counts; a tick that
    // took 100,000 leaves 233,333, which sleeps 23 ms. A tick that overran sleeps 0 ms, and the
    // lost time is not made up later.
    int64_t remaining = period - (int64_t)(tickEnd - tickStart);
    if (remaining < 0) remaining = 0;
    int64_t ms = remaining * 1000 / (int64_t)gTimerFrequency;
    // The period is at most one second, so this is reached only when the end counter reads earlier
    // than the start.
    if (ms > 1000) {
        DebugPrintf("too tired to sleep, must code instead");
        return -1;
    }
    PlatSleep((uint32_t)ms);
    return ms;
}

void TickLoop(void (*tick)()) {
    while (!gQuit) {
        uint64_t start = PlatQueryCounter();
        tick();
        // Tells RenderPass that a new tick is waiting; it sets the flag back to 1 when it draws.
        gTickDrawn = 0;
        // A render thread that wants to exit parks itself, and the exit then happens here, between
        // two ticks.
        ExitIfRenderThreadAsked();
        uint64_t end = PlatQueryCounter();
        PaceTick(start, end);
    }
}

void GameMain() {
    InitGame();
    char logo[300];
    if (InstallPath(logo, sizeof logo, "data\\textures\\logo.bmp")) ShowScreenPicture(logo, sizeof logo, 0);
    WaitPumping(5000);
    StartRenderThread();
    TickLoop();
    StopDrawing("end game");
    // Must not return, since GameMain is declared noreturn.
    SLIDES();
}

void GameFrame() {
    // What the render thread wrote back while drawing the last frames lands now, one tick on.
    ApplyRenderHandover();
    // Done in the tick rather than in InitGame, so a caller that drives GameFrame itself gets it
    // too. GS_MENU is set before the switch below, so the menu already runs in this first tick.
    if (gFirstTick) {
        gJoystickPresent = InitJoystick();
        gActivePad = InitPads();
        gMenuFrameCount = 0;
        gCheatMask = 0;
        LoadSaveData();
        gGameState = GS_MENU;
        gFirstTick = 0;
    }
    // WM_QUIT ends the process at once.
    if (!PumpMessages()) GameExit(kExitQuit);
    if (gJoystickPresent) PollJoystick();
    ExpireTexts();
    if (!gPaused) {
        UpdateAnimatedSprites();
        if (!gQuitConfirm) StepScreenBitmapFrames();
    }
    // The screens that run before the controls are read.
    switch (gGameState) {
        case GS_LEVEL_SELECT: levelselect(); break;
        case GS_MENU: domenu(); break;
        case GS_TIME_TRIAL: timetrial(); break;
        default: break;
    }
    ReadControls();
    DebugKeys();
    if (!gPaused && gFrameCount > 2) AnimateWaterObjects(gFGObjs, gFGObjCount < kMaxFGObjs ? gFGObjCount : kMaxFGObjs);
    // A field of view of 45 gives -660, 40 gives -700 and 48 gives -636.
    gScreenDepth = (float)(-660 - 8 * (45 - gFieldOfView));
    AgeBolts();

    auto levelStep = [] {
        if (gFrameCount == 1) StartDrawing("doPolu");
        UpdateWorld();
        UpdateDevControls();
        // gFrameCount stands still under the pause menu while gTotalFrames runs on. Both are
        // stepped before UpdateLevel, which therefore sees the new counts.
        if (!gPauseMenuOpen) gFrameCount++;
        gTotalFrames++;
        UpdateLevel();
        if (gGameOverFrame) RunGameOver();
        gMenuPhase = 0;
    };
    switch (gGameState) {
        case GS_MENU:
            gFrameCount++;
            gTotalFrames++;
            break;
        case GS_PLAY:
            levelStep();
            break;
        case GS_PLAY_SKIPPABLE: {
            // A button, or the end of the first actor's animation, skips the intro (never the outro).
            Actor* first = FirstActiveActor();
            bool animDone = first && first->anim && AnimFinishedWord(first->anim) != 0;
            // The pending test keeps a button held over several ticks from requesting the same
            // transition again.
            if (!(gTransitionFlags & kTransitionPending) && gLevel != kLevelOutro &&
                (AnyButtonHeld(gActivePad) || animDone))
                RequestState(TR_END_INTRO, 1, 1);
            levelStep();
            break;
        }
        case GS_END_OF_LEVEL: eolscn(); break;
        case GS_NEXT_LEVEL: StartNextLevel(); break;
        case GS_END_OF_WORLD: eowscn(); break;
        case GS_ENTER_WORLD: StartWorldLevel(); break;
        case GS_ERROR: errorscn(); break;
        case GS_LANGUAGE: sellang(); break;
        default: break;
    }

    if (!gPaused) {
        ActorLink* head = &gActorList.head;
        for (ActorLink* l = head->next; l && l != head;) {
            // Fetched before the step, so the walk survives StepAnim unlinking the actor. The list
            // is circular and ends back at its head.
            ActorLink* next = l->next;
            Actor* a = ActorOfActiveLink(l);
            if (!NmeAnimationHeld(a)) StepAnim(a);
            l = next;
        }
        for (int i = 0; i < gFGObjCount; i++)
            if (gFGObjs[i] && !NmeAnimationHeld(gFGObjs[i])) StepAnim(gFGObjs[i]);
    }

    // The depth-sorted draw list is built also while paused: a paused frame still shows the world.
    ClearDrawList();
    {
        ActorLink* head = &gActorList.head;
        for (ActorLink* l = head->next; l && l != head; l = l->next) {
            Actor* a = ActorOfActiveLink(l);
            float dx = a->position.x - gCameraEye.position.x;
            float dy = a->position.y - gCameraEye.position.y;
            float dz = a->position.z - gCameraEye.position.z;
            a->cameraDistSq = dx * dx + dy * dy + dz * dz;
            if (ActorInDrawRange(a)) SortActorForDraw(a);
        }
    }

    // Comes last so that the copy includes the draw list just built; drawing then uses its copy
    // while the next tick changes the world.
    PublishSnapshot();
}

void UpdateWorld() {
    // Read once: a pause that begins or ends during the update does not change the rest of it,
    // though GameFrame's animation step afterwards reads gPaused anew.
    const bool paused = gPaused != 0;
    UpdateAmbientSounds();
    if (CheatTextExists()) ScrollCheatText();
    if (!paused) {
        // Widening goes by at most 1 a tick, narrowing by at most 3: from 45 towards 60 the next
        // value is 46, from 60 towards 45 it is 57. The division truncates to zero, so the
        // movement stops once the difference is 3 or less.
        int step = (gFieldOfViewTarget - gFieldOfView) / 4;
        if (step > 1) step = 1;
        if (step < -3) step = -3;
        gFieldOfView = (int16_t)(gFieldOfView + step);
        float planeScale = gFieldOfView > 48 ? 4.0f : 1.0f;
        gFadePlane.scale = {planeScale, planeScale, planeScale};
        UpdateZoomFactors(gFieldOfView);
        UpdateScreenDebris();
        CyclePalettes();
        AnimateBlurTexture(0);
        if (gLevel == kLevelAtlantisBoss) AnimateBlurTexture(1);
    }

    if (IsInGame()) {
        if (!paused) UpdateRestart();
        SetCameraInLevel(1);
        if (!paused) {
            UpdateGems();
            UpdateWater();
            UpdateDamagePoints();
            UpdatePuzzles();
            UpdateForceZones();
            UpdatePlatforms();
            EffectsUpdate();
            BuzzersUpdate();
        }
        // Outside the pause test because an open hint pauses the world itself and must still turn
        // its pages and close.
        TipsUpdate();
    }

    // A camera fly-to may hold the enemies (flag 4) or the shots and the vents (flag 2).
    const bool flying = gCameraFlyFrames != 0;
    if (!paused) {
        // The flags count only while fly frames remain: 6 holds both groups, 2 leaves the enemies
        // moving.
        if (!(flying && (gCameraFlyFlags & 4))) NmeUpdateAll();
        UpdateDecals();
    }
    if (IsInGame() && !paused) {
        Vec3 kept;
        // Both actor updates must stay between this pair, which shares the vector in kept.
        BeginHandBallMove(&kept);
        UpdateActor(&gHand);
        UpdateActor(&gBall);
        EndHandBallMove(&kept);
    }
    if (!paused) {
        // Taken before the camera updates below, so it keeps the yaw from before this tick's turn.
        if (gControlMode == 0) gCameraPrevYaw = gCameraYaw;
        UpdateActor(&gCameraEye);
        ClearHandJetFlag();
        if (!(flying && (gCameraFlyFlags & 2))) UpdateProjectiles();
    }
    if (!paused) {
        const bool inGame = IsInGame();
        // In GS_PLAY_SKIPPABLE with IsInGame true neither branch runs: the player gets no control
        // and the links are left alone.
        if (inGame && gGameState != GS_PLAY_SKIPPABLE) {
            PlayerCameraControl();
            UpdatePlayerLinks();
            UpdateBallEffects();
            UpdateHand();
            EndHandTick();
        } else if (!inGame) {
            UpdatePlayerLinks();
        }
        UpdateCamera();
        UpdateCameraSteer();
        UpdateShadowHeights();
        UpdateLights();
        if (!(flying && (gCameraFlyFlags & 2))) VentsUpdate();
        CameraShakeUpdate();
    }
    // Called in paused ticks too, so holding still during a pause is left to the callee.
    UpdateLevelSpecials();
    if (AnyCameos() && !paused) UpdateCameos();
}
