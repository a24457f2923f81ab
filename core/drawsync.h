// The drawing handshake between the game thread and the render thread: the byte flags both
// read without a lock, StopDrawing and StartDrawing. Both threads run this code.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> gTickDrawn;      // 0: a published tick waits to be drawn
extern std::atomic<uint8_t> gDrawRequest;    // a stop or start request is pending
extern std::atomic<uint8_t> gDrawingEnabled;
extern std::atomic<uint8_t> gDrawAck;
extern std::atomic<uint8_t> gVideoPlaying;
extern std::atomic<uint8_t> gFlipOnly;
extern std::atomic<uint32_t> gFlipEnabled;
extern std::atomic<uint32_t> gFramesDrawn;  // frames drawn since the last level load
extern std::atomic<int32_t> gRenderRate;    // frames a second aimed at

// Game thread: the drawing stops (or starts) and the call waits until the render thread has
// seen it; with no render thread running it returns at once.
void StopDrawing(const char* label);
void StartDrawing(const char* label);

bool RenderThreadRunning();
bool OnRenderThread();

// The render thread's side, for the loop that owns the thread.
// Answers a pending request; returns whether drawing is on.
bool AcknowledgeDrawRequest();
// The thread is about to start (its requests are not answered yet), runs, or has ended.
void ExpectRenderThread();
void EnterRenderThread();
void LeaveRenderThread();
// After the thread was joined: no request pending, nothing acknowledged.
void ResetDrawHandshake();
// Waiting without pegging a core: a few yields, then short sleeps. Not the frame pacing,
// and never the game's clock, which tests may replace.
void WaitBriefly(int* spins);
