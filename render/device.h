// The few calls through which all drawing reaches the display: render states, triangle lists,
// the backdrop quad, the frame end and the screenshot.
#pragma once
#include <cstdint>

#include "platform/d3d.h"
#include "core/timers.h"

extern uint32_t gBackdropTexture;
extern uint32_t gScreenshotNumber;  // where the search for a free screenshot name starts

bool InitRenderStates(D3DDevice* device);
void SetRenderState(uint32_t state, uint32_t value);
void DrawIndexedTriangles(uint32_t primitive, uint32_t vertexType, const D3DTLVERTEX* vertices,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          uint32_t flags);
void SetBackdropTexture(uint32_t handle);
int DrawBackdrop();
struct RenderSnapshot;
struct RenderHandover;
// The frame end: screenshot (F1 with the log on), flip, then the depth and colour clears. The
// render thread's, from the render copy: the software picture's size in force goes back to
// the game through the hand-over.
const char* FlipAndClear(int panorama);
// The same under a picture shown by the game thread with drawing stopped, from the live values.
const char* FlipPicture();
// Game thread: what the frame end decides by into the stage, and the size it handed back.
void PublishFrameEnd(RenderSnapshot* stage);
void ApplyDisplayScale(const RenderHandover* handover);
int SaveScreenshot();
// The 16-bit background colour of a 0x00RRGGBB colour in the display's format.
uint16_t BackgroundColour(uint32_t rgb);
