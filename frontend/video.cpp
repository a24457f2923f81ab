// The video player: opening a video and its surface, the frame loop with its skips, closing,
// and the software modes' switch to a 16-bit display for the length of a video and back.
#include "frontend/video.h"

#include <cstdio>

#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/install.h"
#include "core/log.h"
#include "core/mainwindow.h"
#include "platform/plat_clock.h"
#include "platform/plat_keys.h"
#include "render/display.h"
#include "render/texbank.h"

Smack* gVideo = nullptr;
DDSurface* gVideoSurface = nullptr;
uint32_t gVideoWidth = 0, gVideoHeight = 0;
uint32_t gVideo565 = 1;

namespace {

constexpr uint32_t kOpenFlags = 0x3FE000;
constexpr uint64_t kSkipWaitMs = 1000;  // the longest a skip waits for the frame to end
constexpr HRESULT kSurfacesFailed = 1;  // the mode is set, a surface of it could not be made

bool gQuitDuringVideo = false;

bool SoftwareMode() { return (gRenderMode & 0xFF) != 0; }

bool KeyDown(int vk) { return (PlatGetAsyncKeyState(vk) & 0x8000) != 0; }

// Keys reach the key state only through the message queue, so every wait pumps it. A quit
// ends the video and is posted again for the tick's own pump.
void PumpAndYield() {
    if (!gQuitDuringVideo && !PumpMessages()) gQuitDuringVideo = true;
    PlatSleep(1);
}

// The flip pair is released, the mode set, and the pair made again in it.
HRESULT RebuildDisplay(int32_t bpp, const char* failure) {
    DDReleaseSurface(gBackBuffer), gBackBuffer = nullptr;
    DDReleaseSurface(gPrimarySurface), gPrimarySurface = nullptr;
    HRESULT r = DDSetDisplayMode(gDirectDraw, 640, 480, bpp);
    if (r != DD_OK) {
        DebugPrintf("%s", DDErrorText(r));
        return r;
    }
    static const uint32_t kScreen[2] = {640, 480};
    DebugPrintf("Re-Creating frontbuffer.");
    gPrimarySurface = CreateSurface(gDirectDraw, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER, 0, nullptr, 0,
                                    SRF_NORMAL);
    if (gPrimarySurface) {
        DebugPrintf("Re-Creating backbuffer...");
        gBackBuffer = CreateSurface(gDirectDraw, DDSCAPS_3DDEVICE | DDSCAPS_BACKBUFFER, DDSD_WIDTH | DDSD_HEIGHT,
                                    kScreen, 0, SRF_NORMAL);
    }
    if (gBackBuffer) {
        DebugPrintf("... and re-attaching it.");
        if (DDAddAttachedSurface(gPrimarySurface, gBackBuffer) == DD_OK) return DD_OK;
    }
    DebugPrintf("%s", failure);
    return kSurfacesFailed;
}

// A 16-bit display for the video; its green mask says 5-5-5 or 5-6-5.
HRESULT EnterVideoDisplay() {
    HRESULT r = RebuildDisplay(16, "Error!");
    if (r != DD_OK) return r;
    DDPixelFormat pf{};
    DDGetPixelFormat(gPrimarySurface, &pf);
    uint32_t green = pf.greenMask;
    while (green && !(green & 1)) green >>= 1;
    gVideo565 = green == 31 ? 0 : 1;
    return DD_OK;
}

// Back to 8 bits with the game's palette, whatever happened to the video.
void LeaveVideoDisplay() {
    if (RebuildDisplay(8, "Eorror") != DD_OK) return;
    if (gSwPalette) DDSetPalette(gPrimarySurface, gSwPalette);
}

// The video's picture onto the back buffer: whole in the software modes; in the device mode
// the screen less its edge column and last line, cut to the video surface.
void CopyToBackBuffer() {
    if (!gBackBuffer) return;
    if (SoftwareMode()) {
        DDBlt(gBackBuffer, nullptr, gVideoSurface, nullptr, DDBLT_WAIT, 0);
        return;
    }
    DDRect r = {1, 0, 639, 478};
    if (r.right > gVideoSurface->width) r.right = gVideoSurface->width;
    if (r.bottom > gVideoSurface->height) r.bottom = gVideoSurface->height;
    if (r.right <= r.left || r.bottom <= r.top) return;
    DDBlt(gBackBuffer, &r, gVideoSurface, &r, DDBLT_WAIT, 0);
}

void PlayFrames() {
    for (;;) {
        if (SmackerFrame()) return;
        if (gPrimarySurface) DDFlip(gPrimarySurface, DDFLIP_WAIT);
        SmackerWait();
        if (gQuitDuringVideo || KeyDown(VK_LBUTTON) || KeyDown(VK_ESCAPE)) return;
    }
}

}  // namespace

HRESULT SmackerPlay(const char* name) {
    gVideoPlaying = 1;
    StopDrawing("smackplay");
    char path[300];
    snprintf(path, sizeof path, "%svideo\\%s", gInstallDir, name ? name : "");
    const bool software = SoftwareMode() && gDirectDraw;
    HRESULT result = DD_OK;
    HRESULT display = DD_OK;
    if (software)
        display = EnterVideoDisplay();
    else
        gVideo565 = gPixel565;
    if (display == DD_OK) {
        SmackerStart(path);
        if (gVideo) {
            DebugPrintf("Playing smack file '%s' %dx%d\n", path, (int)gVideoWidth, (int)gVideoHeight);
            PlayFrames();
            SmackerStop();
            // The key that ended the video must not reach the game.
            while (!gQuitDuringVideo && KeyDown(VK_ESCAPE)) PumpAndYield();
        }
    } else if (display != kSurfacesFailed) {
        result = display;
    }
    if (software) LeaveVideoDisplay();
    gVideoPlaying = 0;
    StopDrawing("smackplayend");
    if (gQuitDuringVideo) {
        gQuitDuringVideo = false;
        PlatPostQuitMessage(0);
    }
    return result;
}

void SmackerStart(const char* path) {
    SmackSoundUseDirectSound(nullptr);
    gVideo = SmackOpen(path, kOpenFlags, -1);
    // The video surface and the screen hold at most a full screen.
    if (gVideo && (gVideo->Width > kVideoMaxWidth || gVideo->Height > kVideoMaxHeight)) {
        SmackClose(gVideo);
        gVideo = nullptr;
    }
    if (!gVideo) {
        DebugPrintf("SmackerStart: Couldn't open smack file '%s'\n", path);
        return;
    }
    gVideoWidth = gVideo->Width;
    gVideoHeight = 2 * gVideo->Height;
    const uint32_t size[2] = {gVideoWidth, gVideoHeight};
    gVideoSurface = CreateSurface(gDirectDraw, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, DDSD_WIDTH | DDSD_HEIGHT,
                                  size, 0, SRF_NORMAL);
    if (!gVideoSurface) {
        DebugPrintf("SmackerStart: Couldn't create smack surface %dx%d\n", (int)gVideoWidth, (int)gVideoHeight);
        SmackClose(gVideo);
        gVideo = nullptr;
    }
}

uint32_t SmackerFrame() {
    // Done once every frame was shown: a video of no frames is done at once.
    if (!gVideo || !gVideoSurface || gVideo->FrameNum >= gVideo->Frames) return 1;
    DDSurfaceDesc lock{};
    if (DDLock(gVideoSurface, nullptr, &lock, DDLOCK_WAIT | DDLOCK_NOSYSLOCK) == DD_OK) {
        // Twice the pitch: the frame lands on every other line.
        uint32_t lines = lock.height / 2 < 480 ? lock.height / 2 : 480;
        SmackToBuffer(gVideo, 0, 0, 2 * (uint32_t)lock.pitch, lines, lock.surface,
                      gVideo565 ? SMACKBUFFER565 : SMACKBUFFER555);
        SmackDoFrame(gVideo);
        DDUnlock(gVideoSurface);
        SmackToBuffer(gVideo, 0, 0, 0, 0, nullptr, 0);
    } else {
        SmackDoFrame(gVideo);  // the sound goes on even when a picture is lost
    }
    CopyToBackBuffer();
    SmackNextFrame(gVideo);
    return 0;
}

void SmackerWait() {
    if (!gVideo) return;
    // A frame is shown its whole period before a skip is seen, but a video whose frames last
    // longer than a second (a bad file may say days) can be skipped during the wait.
    const uint64_t freq = PlatCounterFrequency();
    const uint64_t start = PlatQueryCounter();
    while (!gQuitDuringVideo && SmackWait(gVideo)) {
        const bool skip = KeyDown(VK_LBUTTON) || KeyDown(VK_ESCAPE);
        if (skip && freq && (PlatQueryCounter() - start) * 1000 / freq >= kSkipWaitMs) return;
        PumpAndYield();
    }
}

void SmackerStop() {
    if (!gVideo) return;
    SmackClose(gVideo);
    gVideo = nullptr;
    if (gVideoSurface) DDReleaseSurface(gVideoSurface);
    gVideoSurface = nullptr;
}
