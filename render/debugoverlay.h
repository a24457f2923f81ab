#pragma once

// The developer console over the right of the frame while Ctrl+D has it on.
void DrawDebugOverlay();
void DrawDebugPanel();
void DebugText();
extern int gDebugBlinkCount;
