#include "loop/render_thread.h"

#include <chrono>
#include <thread>

#include "core/log.h"
#include "core/render_random.h"
#include "core/snapshot.h"
#include "loop/startup.h"
#include "core/timers.h"
#include "frontend/fades.h"
#include "platform/plat_clock.h"
#include "player/hand.h"
#include "render/backdrops.h"
#include "render/bitmaps.h"
#include "render/debugoverlay.h"
#include "render/display.h"
#include "render/objects.h"
#include "render/pictures.h"
#include "render/screenpass.h"
#include "render/text.h"
#include "swrender/swframe.h"

std::atomic<uint8_t> gTickDrawn{1};
std::atomic<uint8_t> gDrawRequest{0};
std::atomic<uint8_t> gDrawingEnabled{1};
std::atomic<uint8_t> gDrawAck{0};
std::atomic<uint8_t> gVideoPlaying{0};
std::atomic<uint8_t> gFlipOnly{0};
std::atomic<uint32_t> gFlipEnabled{1};
std::atomic<uint32_t> gFramesDrawn{0};
std::atomic<int32_t> gRenderRate{20};

ColSphere gCameraEyeProbe;
ColSphere gCameraTargetProbe;

const FrameCalls kRealFrameCalls = {
    DrawPauseScreen,
    [](int timer, const char* label) { StartTimer(timer, label); },
    ScrollBackdrops,
    DrawBackdrops,
    DrawObjects,
    PresentSoftwareFrame,
    DrawBitmapsBelowText,
    DrawTexts,
    DrawBitmapsAboveText,
    DrawFrameScreenPass,
    StepFrameFade,
    DrawTimers,
    DrawDebugOverlay,
    [](int panorama) { FlipAndClear(panorama); },
};
FrameCalls gFrameCalls = kRealFrameCalls;

namespace {

constexpr int8_t kStateError = 13;
constexpr int8_t kStateTimeTrial = 15;
constexpr uint8_t kFirstCutSceneLevel = 46;

std::thread* gRenderThread = nullptr;  // never destroyed: exit() must not find it joinable
std::atomic<uint8_t> gRenderRunning{0};
std::atomic<uint8_t> gRenderQuit{0};
std::atomic<std::thread::id> gRenderThreadId{};
std::atomic<uint8_t> gRenderParked{0};
std::atomic<int> gRenderExitCode{0};

// Waiting without pegging a core: a few yields, then short sleeps. Not the frame pacing,
// and never the game's clock, which tests may replace.
void WaitBriefly(int* spins) {
    if (++*spins < 16)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Each request of the game thread bumps the request number; the render thread answers with
// the number it has seen, read before the drawing flag, so an answer is never about an older
// state than the one asked for.
std::atomic<uint32_t> gRequestSeq{0};
std::atomic<uint32_t> gAckSeq{0};

// In every state of the loop a pending request is answered, so no order of calls can leave
// the game thread waiting. Returns whether drawing is on.
bool Acknowledge() {
    uint32_t seq = gRequestSeq;
    uint8_t enabled = gDrawingEnabled;
    gDrawAck = enabled;
    gAckSeq = seq;
    if (!enabled) DropRenderHandover();
    return enabled != 0;
}

// Game thread: sets the drawing flag and waits until the render thread has seen it.
void Handshake(uint8_t enable) {
    const bool settled = gDrawAck == enable && gAckSeq == gRequestSeq;
    gDrawRequest = 1;
    gDrawingEnabled = enable;
    if (settled) return;  // the render thread already runs in the asked state
    uint32_t seq = ++gRequestSeq;
    int spins = 0;
    while (gAckSeq != seq) {
        if (!RenderThreadRunning()) {  // nobody draws: nothing to wait for
            gDrawAck = enable;
            gAckSeq = seq;
            break;
        }
        WaitBriefly(&spins);
    }
}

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
        R.cameraBlock.lookAt.position = target;
        HandoverCameraPin(eye, target);
    }
    for (uint32_t i = 0; i < R.actorCount; i++)
        if (R.actors[i].actor == &gHand || R.actors[i].actor == &gBall) R.actors[i].alpha = 0;
    HandoverHideHandAndBall();
}

void RenderThreadBody() {
    gRenderThreadId = std::this_thread::get_id();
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
    gRenderRunning = 0;
}

}  // namespace

void EndFrame() {
    gObjectsDrawn = 0;
    gMeshDrawCalls = 0;
    gFrameCalls.DrawTimers();
    gFrameCalls.DrawDebugOverlay();
    gFrameCalls.FlipAndClear(1);
    PostRenderHandover();
}

void DrawGraphics() {
    const FrameCalls& F = gFrameCalls;
    if (!Acknowledge()) return;
    // A request with no new tick, or a stage that drawing must not trust: nothing to draw.
    if (!TakeSnapshot()) return;
    const RenderSnapshot& R = gRenderSnapshot;
    if (gPauseMenuOpen) {
        F.DrawPauseScreen();
    } else {
        F.StartTimer(6, "DRAWGRAPHICS");
        // Menus draw their full-screen backdrop too; only the level's panorama scrolls.
        if (R.inGame) F.ScrollBackdrops();
        if (R.renderMode == 0) F.DrawBackdrops();
        if (gFlipOnly) {
            EndFrame();
            return;
        }
        if (R.level >= kFirstCutSceneLevel) CutSceneFrame();
        gFramesDrawn++;
        if (R.gameState != kStateError) F.DrawObjects();
        if (R.gameState != kStateTimeTrial) F.PresentSoftwareFrame();
    }
    F.DrawBitmapsBelowText();
    F.DrawTexts();
    F.DrawBitmapsAboveText();
    F.DrawScreenPass();
    F.StepFade();
    EndFrame();
}

RenderPassResult RenderPass() {
    if (gVideoPlaying) {
        if (gDrawRequest) Acknowledge();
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

void StopDrawing(const char* label) {
    DebugPrintf("Stop Drawing Requested from '%s'\n", label);
    Handshake(0);
    gDrawRequest = 0;
    // Nothing is drawn now: what the stage points at may be freed, and the pending write-backs
    // belong to a world that may be rebuilt.
    InvalidateStage();
    ReleaseRetiredBlocks();
}

void StartDrawing(const char* label) {
    DebugPrintf("Start Drawing Requested from '%s'\n", label);
    Handshake(1);
    gFlipOnly = 0;
    gFlipEnabled = 1;
    gDrawRequest = 0;
}

bool RenderThreadRunning() { return gRenderRunning != 0; }

bool OnRenderThread() { return gRenderRunning && std::this_thread::get_id() == gRenderThreadId.load(); }

void StartRenderThread() {
    if (gRenderThread) {
        DebugPrintf("Render thread already running\n");
        return;
    }
    RenderSeedRandom(kRenderRandomSeed);
    gRenderQuit = 0;
    gRenderParked = 0;
    gRenderRunning = 1;
    gRequestSeq++;  // the new thread has not answered anything yet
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
    gRenderRunning = 0;
    gRenderThreadId = std::thread::id();
    gDrawAck = 0;
    gAckSeq = gRequestSeq.load();
    gDrawRequest = 0;
    InvalidateStage();
    ReleaseRetiredBlocks();
}

void ParkRenderThreadForExit(int code) {
    gRenderExitCode = code;
    gRenderQuit = 1;
    gRenderParked = 1;
    gRenderRunning = 0;  // handshakes now answer themselves
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void ExitIfRenderThreadAsked() {
    if (gRenderParked && !OnRenderThread()) GameExit(gRenderExitCode);
}
