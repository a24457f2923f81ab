// The render thread and the drawing handshake between it and the game thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/components.h"
#include "core/drawsync.h"
#include "core/gamestate.h"

// Tests that look at what a frame drew put a world pass of their own here; null draws the
// objects. Set it before the render thread starts.
extern void (*gWorldPassHook)();

// One frame; the render thread (or the lockstep runner) is its only caller.
void DrawGraphics();
void EndFrame();
// One pass of the render loop. kDrew when a frame was run, kVideo while a video owns the screen.
enum RenderPassResult { kRenderIdle, kRenderDrew, kRenderVideo };
RenderPassResult RenderPass();
// Sleeps 0.8 of what is left of the frame period; returns the milliseconds slept, -1 when
// the remainder was above a second.
int64_t PaceFrame(uint64_t frameStart, uint64_t frameEnd, uint64_t frequency);

void StartRenderThread();
// Stops drawing and joins the render thread; safe when it never started and when called from
// the render thread itself (it then only asks the loop to end).
void ShutdownRenderThread();
// A way out of the process taken on the render thread: the render thread parks for good and
// the game thread leaves with the code at its next check, so the exit handlers never run
// beside a live tick.
[[noreturn]] void ParkRenderThreadForExit(int code);
// Game thread: leaves the process if the render thread asked for it.
void ExitIfRenderThreadAsked();
