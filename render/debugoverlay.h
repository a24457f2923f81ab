// The developer console over the right of the frame while Ctrl+D has it on.
#pragma once

struct RenderSnapshot;

// Game thread: whether it is on, and its lines, into the stage.
void PublishDebugOverlay(RenderSnapshot* stage);
// Render thread, from the snapshot.
void DrawDebugOverlay();
void DrawDebugPanel();
void DebugText();
extern int gDebugBlinkCount;
