// The drawing handshake: request numbers answered by the render thread, and the byte flags.
#include "core/drawsync.h"

#include <chrono>
#include <thread>

#include "core/log.h"
#include "core/snapshot.h"

std::atomic<uint8_t> gTickDrawn{1};
std::atomic<uint8_t> gDrawRequest{0};
std::atomic<uint8_t> gDrawingEnabled{1};
std::atomic<uint8_t> gDrawAck{0};
std::atomic<uint8_t> gVideoPlaying{0};
std::atomic<uint8_t> gFlipOnly{0};
std::atomic<uint32_t> gFlipEnabled{1};
std::atomic<uint32_t> gFramesDrawn{0};
std::atomic<int32_t> gRenderRate{20};

namespace {

std::atomic<uint8_t> gRenderRunning{0};
std::atomic<std::thread::id> gRenderThreadId{};

// Each request of the game thread bumps the request number; the render thread answers with
// the number it has seen, read before the drawing flag, so an answer is never about an older
// state than the one asked for.
std::atomic<uint32_t> gRequestSeq{0};
std::atomic<uint32_t> gAckSeq{0};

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

}  // namespace

void WaitBriefly(int* spins) {
    if (++*spins < 16)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// In every state of the loop a pending request is answered, so no order of calls can leave
// the game thread waiting.
bool AcknowledgeDrawRequest() {
    uint32_t seq = gRequestSeq;
    uint8_t enabled = gDrawingEnabled;
    gDrawAck = enabled;
    gAckSeq = seq;
    if (!enabled) DropRenderHandover();
    return enabled != 0;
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

void ExpectRenderThread() {
    gRenderRunning = 1;
    gRequestSeq++;  // the new thread has not answered anything yet
}

void EnterRenderThread() { gRenderThreadId = std::this_thread::get_id(); }

void LeaveRenderThread() { gRenderRunning = 0; }

void ResetDrawHandshake() {
    gRenderRunning = 0;
    gRenderThreadId = std::thread::id();
    gDrawAck = 0;
    gAckSeq = gRequestSeq.load();
    gDrawRequest = 0;
}
