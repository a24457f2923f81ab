// The render thread: its loop and pacing, one frame of drawing (run on the render thread, or on
// the calling thread by the lockstep runner), and its start, stop and ways out.
#include "loop/render_thread.h"

#include <chrono>
#include <thread>

#include "core/drawsync.h"
#include "core/exit.h"
#include "core/log.h"
#include "core/render_random.h"
#include "core/snapshot.h"
#include "core/timers.h"
#include "frontend/hud.h"
#include "platform/plat_clock.h"
#include "render/backdrops.h"
#include "render/bitmaps.h"
#include "render/debugoverlay.h"
#include "render/display.h"
#include "render/objects.h"
#include "render/pictures.h"
#include "render/screenpass.h"
#include "render/text.h"
#include "swrender/swframe.h"


void (*gWorldPassHook)() = nullptr;

namespace {

std::thread* gRenderThread = nullptr;  // never destroyed: exit() must not find it joinable
std::atomic<uint8_t> gRenderQuit{0};
std::atomic<uint8_t> gRenderParked{0};
std::atomic<int> gRenderExitCode{0};

// The intro and outro levels film the scenery model: the camera rides its two probe nodes
// while the first actor's animation runs, and the hand and the ball are never seen.
void CutSceneFrame() {
    RenderSnapshot& R = gRenderSnapshot;
    if (R.firstActorAnimating) {
        Vec3 eye, target;
        if (!RenderProbePositions(&eye, &target)) {
            eye = R.eyeProbe;
            target = R.targetProbe;
        }
        R.camera.position = eye;
        R.lookAt = target;
        HandoverCameraPin(eye, target);
    }
    for (uint32_t i = 0; i < R.actorCount; i++)
        if (R.actors[i].actor && (R.actors[i].actor == R.handActor || R.actors[i].actor == R.ballActor))
            R.actors[i].alpha = 0;
    HandoverHideHandAndBall();
}

void RenderThreadBody() {
    EnterRenderThread();
    const uint64_t frequency = gTimerFrequency ? gTimerFrequency : PlatCounterFrequency();
    int spins = 0;
    while (!gRenderQuit) {
        uint64_t start = PlatQueryCounter();
        RenderPassResult r = RenderPass();
        if (r == kRenderIdle) {
            WaitBriefly(&spins);
            continue;
        }
        spins = 0;
        uint64_t end = r == kRenderVideo ? start : PlatQueryCounter();
        PaceFrame(start, end, frequency);
    }
    LeaveRenderThread();
}

}  // namespace

void EndFrame() {
    gObjectsDrawn = 0;
    gMeshDrawCalls = 0;
    DrawTimers();
    DrawDebugOverlay();
    FlipAndClear(1);
    PostRenderHandover();
}

void DrawGraphics() {
    if (!AcknowledgeDrawRequest()) return;
    // A request with no new tick, or a stage that drawing must not trust: nothing to draw.
    if (!TakeSnapshot()) return;
    const RenderSnapshot& R = gRenderSnapshot;
    if (gPauseMenuOpen) {
        DrawPauseScreen();
    } else {
        StartTimer(kTimerDrawGraphics, "DRAWGRAPHICS");
        // Menus draw their full-screen backdrop too; only the level's panorama scrolls.
        if (R.inGame) ScrollBackdrops();
        if (R.renderMode == 0) DrawBackdrops();
        if (gFlipOnly) {
            EndFrame();
            return;
        }
        if (R.level >= kLevelIntro) CutSceneFrame();
        gFramesDrawn++;
        if (R.gameState != GS_ERROR) {
            if (gWorldPassHook)
                gWorldPassHook();
            else
                DrawObjects();
        }
        if (R.gameState != GS_TIME_TRIAL) PresentSoftwareFrame(gBackBuffer);
    }
    DrawBitmapsBelowText();
    DrawHud();
    DrawTexts();
    DrawBitmapsAboveText();
    DrawFrameScreenPass();
    StepFrameFade();
    EndFrame();
}

RenderPassResult RenderPass() {
    if (gVideoPlaying) {
        if (gDrawRequest) AcknowledgeDrawRequest();
        return kRenderVideo;
    }
    if (gTickDrawn == 0 || gDrawRequest) {
        gTickDrawn = 1;
        DrawGraphics();
        return kRenderDrew;
    }
    return kRenderIdle;
}

int64_t PaceFrame(uint64_t frameStart, uint64_t frameEnd, uint64_t frequency) {
    int32_t rate = gRenderRate;
    if (rate <= 0) rate = 20;
    if (frequency == 0) frequency = 1000;
    int64_t remaining = (int64_t)(frequency / (uint64_t)rate) - (int64_t)(frameEnd - frameStart);
    if (remaining < 0) remaining = 0;
    int64_t ms = remaining * 1000 / (int64_t)frequency;
    if (ms > 1000) {
        DebugPrintf("too tired to sleep");
        return -1;
    }
    uint32_t sleep = (uint32_t)((double)ms * 0.8);
    PlatSleep(sleep);
    return sleep;
}

// Never leave from the render thread: the game thread may be in the middle of a tick.
static void StopRenderThreadForExit(int code) {
    if (OnRenderThread()) ParkRenderThreadForExit(code);
    ShutdownRenderThread();
}

void StartRenderThread() {
    gExitStopRenderThread = StopRenderThreadForExit;
    if (gRenderThread) {
        DebugPrintf("Render thread already running\n");
        return;
    }
    gDropQueuedDrawing = DropModelUVRequests;
    RenderSeedRandom(kRenderRandomSeed);
    gRenderQuit = 0;
    gRenderParked = 0;
    ExpectRenderThread();
    gRenderThread = new std::thread(RenderThreadBody);
}

void ShutdownRenderThread() {
    if (!gRenderThread) return;
    if (OnRenderThread()) {
        // A fault inside a frame: the loop ends after it; the process is leaving anyway.
        gRenderQuit = 1;
        return;
    }
    gDrawingEnabled = 0;
    gRenderQuit = 1;
    if (gRenderParked)
        gRenderThread->detach();  // it never returns; it sleeps until the process ends
    else
        gRenderThread->join();
    delete gRenderThread;
    gRenderThread = nullptr;
    ResetDrawHandshake();
    InvalidateStage();
    ReleaseRetiredBlocks();
}

void ParkRenderThreadForExit(int code) {
    gRenderExitCode = code;
    gRenderQuit = 1;
    gRenderParked = 1;
    LeaveRenderThread();  // handshakes now answer themselves
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void ExitIfRenderThreadAsked() {
    if (gRenderParked && !OnRenderThread()) GameExit(gRenderExitCode);
}
