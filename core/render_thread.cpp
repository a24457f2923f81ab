/*
 * Holds the drawing flags and sets them at once, without waiting for another thread. Stopping
 * clears only gDrawingEnabled, while starting also leaves flip-only mode and turns flips back on.
 * Starting and shutting down the thread do nothing.
 */
#include "core/render_thread.h"

#include "core/log.h"

std::atomic<uint8_t> gTickDrawn{1};
std::atomic<uint8_t> gDrawRequest{0};
std::atomic<uint8_t> gDrawingEnabled{1};
std::atomic<uint8_t> gDrawAck{0};
std::atomic<uint8_t> gVideoPlaying{0};
std::atomic<uint8_t> gFlipOnly{0};
std::atomic<uint8_t> gPauseMenuOpen{0};
std::atomic<uint32_t> gFlipEnabled{1};
std::atomic<uint32_t> gFramesDrawn{0};
int32_t gRenderRate = 20;

// No render thread runs yet: the handshake has nobody to wait for.
void StopDrawing(const char* label) {
    DebugPrintf("Stop Drawing Requested from '%s'\n", label);
    gDrawingEnabled = 0;
}

void StartDrawing(const char* label) {
    DebugPrintf("Start Drawing Requested from '%s'\n", label);
    gDrawingEnabled = 1;
    gFlipOnly = 0;
    gFlipEnabled = 1;
}

void StartRenderThread() {}
void ShutdownRenderThread() {}
