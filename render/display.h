#pragma once
#include <cstdint>

extern uint8_t gPixel565;  // 16-bit pixels are 5-6-5 (else 5-5-5)
const char* InitDisplay(int mode);
void ReleaseDisplay();
// Reads the primary surface's green mask and chooses 5-5-5 or 5-6-5.
void ChoosePixelFormatFromPrimary();

// Presents the frame and clears the back and depth buffers for the next one.
void FlipAndClear(int scene);

// The screen clip bounds of the mesh clipper, the 2D quads and the sprites.
extern float gClipLeft, gClipRight, gClipTop, gClipBottom;
// Render-state changes and triangles submitted so far (the profiling panel reads them).
extern uint32_t gStateChanges;
extern uint32_t gTriangleCount;

struct TimerPanel;
// Draws the profiling panel straight onto the back buffer.
void DrawTimerPanel(const TimerPanel* panel);
