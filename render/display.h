// The display: set-up and release of the DirectDraw display and the Direct3D device, and the
// surface helpers the rest of the drawing uses.
#pragma once
#include <cstdint>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/plat_window.h"
#include "render/device.h"  // FlipAndClear and the other frame calls

extern uint8_t gPixel565;  // 16-bit pixels are 5-6-5 (else 5-5-5)

extern DDraw* gDirectDraw;
extern D3DObject* gDirect3D;
extern DDSurface* gPrimarySurface;
extern DDSurface* gBackBuffer;
extern DDSurface* gZBuffer;
extern DDClipper* gClipper;
extern D3DDevice* gD3DDevice;
extern D3DViewport* gViewport;

extern int32_t gScreenWidth, gScreenHeight, gScreenBpp;

struct DisplayDriver {
    uint8_t* guid;  // null for the primary display driver
    DDCaps caps;
    char* description;
    char* name;
};
constexpr int kMaxDisplayDrivers = 100;
extern DisplayDriver gDisplayDrivers[kMaxDisplayDrivers];
extern int32_t gDisplayDriverCount;
extern int32_t gChosenDriver;
extern DDCaps gDisplayCaps;

enum SurfaceFormatIndex { SRF_1555 = 0, SRF_4444 = 1, SRF_NORMAL = 2 };
struct SurfaceFormat {
    const char* name;
    uint32_t red, green, blue, alpha;
};
extern const SurfaceFormat gSurfaceFormats[3];


// The display of a window (the main window; none in tests), kept until it is released.
const char* InitDisplay(int mode, PlatWindow window = 0);
const char* CreateDisplay(PlatWindow window);
const char* ReleaseDisplay();
// Reads the primary surface's green mask and chooses 5-5-5 or 5-6-5.
void ChoosePixelFormatFromPrimary();

bool EnumerateDrivers();
bool ChooseDriver();
DDraw* CreateDirectDraw(PlatWindow window, int32_t width, int32_t height, int32_t bpp,
                        uint32_t flags);
// size: null or {width, height}.
DDSurface* CreateSurface(DDraw* dd, uint32_t caps, uint32_t flags, const uint32_t* size,
                         uint32_t zBitDepth, int format);
DDClipper* CreateDisplayClipper(PlatWindow window, DDSurface* primary, DDraw* dd);
D3DObject* QueryDirect3D(DDraw* dd);
bool FindD3DDevice(D3DObject* d3d, int32_t bpp);
D3DDevice* CreateD3DDevice(D3DObject* d3d, DDSurface* target);
D3DViewport* CreateViewport(D3DObject* d3d, D3DDevice* device, int32_t left, int32_t top,
                            int32_t right, int32_t bottom);
bool ColourFill(DDSurface* surface, uint32_t bltFlags, uint32_t value);
uint32_t CreateTextureSurface(DDraw* dd, D3DDevice* device, D3DTexture** outTexture,
                              DDSurface** outSurface, const uint16_t* pixels, uint32_t width,
                              uint32_t height, uint16_t colourKey, int alpha);
const char* DDErrorText(HRESULT code);
void LogDisplayCaps();
uint32_t DDBitDepthFlag(int bits);

// The screen clip bounds of the mesh clipper, the 2D quads and the sprites.
extern float gClipLeft, gClipRight, gClipTop, gClipBottom;

struct TimerPanel;
// Draws the profiling panel straight onto the back buffer.
void DrawTimerPanel(const TimerPanel* panel);
void DrawTimers();
