// The drawing handshake between the game thread and the render thread.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> gTickDrawn;      // 0: a published tick waits to be drawn
extern std::atomic<uint8_t> gDrawRequest;    // a stop or start request is pending
extern std::atomic<uint8_t> gDrawingEnabled;
extern std::atomic<uint8_t> gDrawAck;
extern std::atomic<uint8_t> gVideoPlaying;
extern std::atomic<uint8_t> gFlipOnly;
extern std::atomic<uint8_t> gPauseMenuOpen;
extern std::atomic<uint32_t> gFlipEnabled;
extern std::atomic<uint32_t> gFramesDrawn;  // frames drawn since the last level load
extern int32_t gRenderRate;

void StopDrawing(const char* label);
void StartDrawing(const char* label);
void StartRenderThread();
// Stops drawing and joins the render thread; safe to call when it never started.
void ShutdownRenderThread();
