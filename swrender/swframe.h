// The software frame's way to the screen: the back-buffer copy, the frame buffer's lock, the panorama.
// Runs on the render thread (or on the game thread while drawing is stopped).
#pragma once
#include <cstdint>

#include "platform/ddraw.h"

extern uint8_t gSwPanoramaOn;       // the level has a backdrop record (game thread; published)
extern uint32_t gSwPanoramaOffset;  // 1..640: where in the panorama's rows the view starts

// Copies the frame buffer into the back buffer; nothing in the device mode or when the lock fails.
void PresentSoftwareFrame(DDSurface* backBuffer);
// The frame buffer as a locked surface: rows of 640 bytes. Never fails.
HRESULT LockSoftwareBuffer(const DDRect* rect, DDSurfaceDesc* desc, uint32_t flags, void* event);
// The panorama copy from gSwTexels (a 640 x 480 picture) into gSwDest.
void SwCopyBackdropFull();
void SwCopyBackdropHalf();
// 640 - (trunc(yaw x 640 / 6.283) mod 640).
uint32_t SwPanoramaOffset(float cameraYaw);
