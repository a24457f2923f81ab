// Our DirectDraw: surfaces in memory, the flip pair with its z-buffer, fills, blits, colour
// keys, palettes and the hand-over of the presented picture to the window.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

using HRESULT = int32_t;

// Result codes: DD_OK is 0, every error its own negative value (a row of ddraw.cpp's table).
#define DD_RESULTS(X)                                                                              \
    X(DDERR_UNSUPPORTED) X(DDERR_GENERIC) X(DDERR_NOTINITIALIZED) X(DDERR_OUTOFMEMORY)             \
    X(DDERR_INVALIDPARAMS) X(DDERR_ALREADYINITIALIZED) X(DDERR_CANNOTATTACHSURFACE)                \
    X(DDERR_CANNOTDETACHSURFACE) X(DDERR_CURRENTLYNOTAVAIL) X(DDERR_EXCEPTION) X(DDERR_HEIGHTALIGN) \
    X(DDERR_INCOMPATIBLEPRIMARY) X(DDERR_INVALIDCAPS) X(DDERR_INVALIDCLIPLIST) X(DDERR_INVALIDMODE) \
    X(DDERR_INVALIDOBJECT) X(DDERR_INVALIDPIXELFORMAT) X(DDERR_INVALIDRECT) X(DDERR_LOCKEDSURFACES) \
    X(DDERR_NO3D) X(DDERR_NOALPHAHW) X(DDERR_NOCLIPLIST) X(DDERR_NOCOLORCONVHW)                    \
    X(DDERR_NOCOOPERATIVELEVELSET) X(DDERR_NOCOLORKEY) X(DDERR_NOCOLORKEYHW)                       \
    X(DDERR_NODIRECTDRAWSUPPORT) X(DDERR_NOEXCLUSIVEMODE) X(DDERR_NOFLIPHW) X(DDERR_NOGDI)          \
    X(DDERR_NOMIRRORHW) X(DDERR_NOTFOUND) X(DDERR_NOOVERLAYHW) X(DDERR_NORASTEROPHW)               \
    X(DDERR_NOROTATIONHW) X(DDERR_NOSTRETCHHW) X(DDERR_NOT4BITCOLOR) X(DDERR_NOT4BITCOLORINDEX)    \
    X(DDERR_NOT8BITCOLOR) X(DDERR_NOTEXTUREHW) X(DDERR_NOVSYNCHW) X(DDERR_NOZBUFFERHW)             \
    X(DDERR_NOZOVERLAYHW) X(DDERR_OUTOFCAPS) X(DDERR_OUTOFVIDEOMEMORY) X(DDERR_OVERLAYCANTCLIP)    \
    X(DDERR_OVERLAYCOLORKEYONLYONEACTIVE) X(DDERR_PALETTEBUSY) X(DDERR_COLORKEYNOTSET)             \
    X(DDERR_SURFACEALREADYATTACHED) X(DDERR_SURFACEALREADYDEPENDENT) X(DDERR_SURFACEBUSY)          \
    X(DDERR_CANTLOCKSURFACE) X(DDERR_SURFACEISOBSCURED) X(DDERR_SURFACELOST)                       \
    X(DDERR_SURFACENOTATTACHED) X(DDERR_TOOBIGHEIGHT) X(DDERR_TOOBIGSIZE) X(DDERR_TOOBIGWIDTH)     \
    X(DDERR_UNSUPPORTEDFORMAT) X(DDERR_UNSUPPORTEDMASK) X(DDERR_VERTICALBLANKINPROGRESS)           \
    X(DDERR_WASSTILLDRAWING) X(DDERR_XALIGN) X(DDERR_INVALIDDIRECTDRAWGUID)                        \
    X(DDERR_DIRECTDRAWALREADYCREATED) X(DDERR_NODIRECTDRAWHW) X(DDERR_PRIMARYSURFACEALREADYEXISTS) \
    X(DDERR_NOEMULATION) X(DDERR_REGIONTOOSMALL) X(DDERR_CLIPPERISUSINGHWND)                       \
    X(DDERR_NOCLIPPERATTACHED) X(DDERR_NOHWND) X(DDERR_HWNDSUBCLASSED) X(DDERR_HWNDALREADYSET)      \
    X(DDERR_NOPALETTEATTACHED) X(DDERR_NOPALETTEHW) X(DDERR_BLTFASTCANTCLIP) X(DDERR_NOBLTHW)       \
    X(DDERR_NODDROPSHW) X(DDERR_OVERLAYNOTVISIBLE) X(DDERR_NOOVERLAYDEST) X(DDERR_INVALIDPOSITION)  \
    X(DDERR_NOTAOVERLAYSURFACE) X(DDERR_EXCLUSIVEMODEALREADYSET) X(DDERR_NOTFLIPPABLE)             \
    X(DDERR_CANTDUPLICATE) X(DDERR_NOTLOCKED) X(DDERR_CANTCREATEDC) X(DDERR_NODC)                  \
    X(DDERR_WRONGMODE) X(DDERR_IMPLICITLYCREATED) X(DDERR_NOTPALETTIZED) X(DDERR_UNSUPPORTEDMODE)  \
    X(DDERR_NOMIPMAPHW) X(DDERR_INVALIDSURFACETYPE) X(DDERR_NOOPTIMIZEHW) X(DDERR_NOTLOADED)       \
    X(DDERR_DCALREADYCREATED) X(DDERR_NONONLOCALVIDMEM) X(DDERR_CANTPAGELOCK)                      \
    X(DDERR_CANTPAGEUNLOCK) X(DDERR_NOTPAGELOCKED) X(DDERR_MOREDATA) X(DDERR_VIDEONOTACTIVE)       \
    X(DDERR_DEVICEDOESNTOWNSURFACE) X(D3DERR_INVALIDRAMPTEXTURE)

constexpr HRESULT DD_OK = 0;
enum : HRESULT {
    kDDResultBase = -0x1000,
#define DD_ENUM_ROW(name) name,
    DD_RESULTS(DD_ENUM_ROW)
#undef DD_ENUM_ROW
};
// The explanation of a code for the log; null for a code that is not ours.
const char* DDResultText(HRESULT code);

// Capabilities, description flags, blit and lock flags as the game passes them.
constexpr uint32_t DDSCAPS_3DDEVICE = 0x00002000, DDSCAPS_BACKBUFFER = 0x00000004,
                   DDSCAPS_OFFSCREENPLAIN = 0x00000040,
                   DDSCAPS_FRONTBUFFER = 0x00000020, DDSCAPS_PRIMARYSURFACE = 0x00000200,
                   DDSCAPS_SYSTEMMEMORY = 0x00000800, DDSCAPS_TEXTURE = 0x00001000,
                   DDSCAPS_VIDEOMEMORY = 0x00004000, DDSCAPS_ZBUFFER = 0x00020000;
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PIXELFORMAT = 0x1000,
                   DDSD_ZBUFFERBITDEPTH = 0x40;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_PALETTEINDEXED8 = 0x20, DDPF_RGB = 0x40;
constexpr uint32_t DDBLT_COLORFILL = 0x400, DDBLT_DEPTHFILL = 0x2000000, DDBLT_KEYSRC = 0x8000,
                   DDBLT_WAIT = 0x1000000;
constexpr uint32_t DDLOCK_WAIT = 0x1, DDLOCK_NOSYSLOCK = 0x800;
constexpr uint32_t DDFLIP_WAIT = 0x1;
constexpr uint32_t DDCKEY_SRCBLT = 0x8;
constexpr uint32_t DDSCL_FULLSCREEN = 0x1, DDSCL_NORMAL = 0x8, DDSCL_EXCLUSIVE = 0x10;
constexpr uint32_t DDCAPS_3D = 0x1, DDCAPS_BLT = 0x40, DDCAPS_BLTCOLORFILL = 0x04000000,
                   DDCAPS_BLTDEPTHFILL = 0x10000000, DDCAPS_COLORKEY = 0x400000,
                   DDCAPS_PALETTE = 0x8000, DDCAPS_BLTSTRETCH = 0x200;
constexpr uint32_t DDCKEYCAPS_SRCBLT = 0x200;
constexpr uint32_t DDBD_1 = 0x4000, DDBD_2 = 0x2000, DDBD_4 = 0x1000, DDBD_8 = 0x800,
                   DDBD_16 = 0x400, DDBD_24 = 0x200, DDBD_32 = 0x100;

// How the pixels of a surface are stored.
enum DDFormat : uint8_t { kFmt565, kFmt555, kFmt1555, kFmt4444, kFmtPal8, kFmtZ16 };

struct DDPixelFormat {
    uint32_t flags;
    uint32_t bitCount;
    uint32_t redMask, greenMask, blueMask, alphaMask;
};

struct DDSurfaceDesc {
    uint32_t flags;
    uint32_t caps;
    uint32_t width, height;
    uint32_t zBufferBitDepth;
    DDPixelFormat pixelFormat;
    // Filled by a lock:
    int32_t pitch;
    void* surface;
};

struct DDCaps {
    uint32_t caps, caps2, colorKeyCaps, fxCaps, fxAlphaCaps, paletteCaps, svCaps;
    uint32_t zBufferBitDepths;
    uint32_t videoMemoryTotal, videoMemoryFree;
};

struct DDRect {
    int32_t left, top, right, bottom;
};

struct DDPaletteEntry {
    uint8_t red, green, blue, flags;
};

struct DDPalette {
    DDPaletteEntry entries[256];
};

struct DDClipper {
    uintptr_t window;
};

struct DDSurface {
    uint32_t caps;
    int32_t width, height, pitch;  // pitch in bytes
    DDFormat format;
    std::vector<uint8_t> pixels;
    bool locked;
    bool hasSrcKey;
    uint16_t srcKeyLow, srcKeyHigh;
    DDSurface* attached;     // the back buffer of a primary, the z-buffer of a render target
    DDPalette* palette;
    DDClipper* clipper;
    uint32_t textureHandle;  // the device's handle for a texture surface, 0 none
    // Raised by every lock, unlock, blit or fill into the surface, flip and colour key: the
    // device's copy of a texture is made again when it differs from the one the copy was made at.
    uint32_t changes;
    struct DDraw* owner;  // the primary's DirectDraw object (release it after the primary)
};

struct DDraw {
    uint32_t cooperativeFlags;
    int32_t width, height, bpp;
    bool modeSet;
    DDSurface* primary;
};

// Tests and the settings: the 16-bit display is 5-6-5 unless this asks for 5-5-5.
extern bool gDDDisplay555;

using DDEnumCallback = bool (*)(const uint8_t* guid, const char* description, const char* name,
                                void* context);
// Reports the one display of this machine: the primary display driver, without a GUID.
HRESULT DDEnumerate(DDEnumCallback callback, void* context);
HRESULT DDCreate(const uint8_t* guid, DDraw** out);
HRESULT DDGetCaps(DDraw* dd, DDCaps* driverCaps);
HRESULT DDSetCooperativeLevel(DDraw* dd, uintptr_t window, uint32_t flags);
// Only 640 x 480 at 8 or 16 bits exists.
HRESULT DDSetDisplayMode(DDraw* dd, int32_t width, int32_t height, int32_t bpp);
HRESULT DDRestoreDisplayMode(DDraw* dd);
void DDRelease(DDraw* dd);

HRESULT DDCreateSurface(DDraw* dd, const DDSurfaceDesc* desc, DDSurface** out);
// A surface of a given size and format (kFmtZ16 for a z-buffer), for tools and tests.
HRESULT DDCreateSurfaceOfFormat(DDraw* dd, uint32_t caps, uint32_t width, uint32_t height,
                                DDFormat format, DDSurface** out);
void DDReleaseSurface(DDSurface* surface);
HRESULT DDGetPixelFormat(const DDSurface* surface, DDPixelFormat* out);
HRESULT DDAddAttachedSurface(DDSurface* surface, DDSurface* attach);
HRESULT DDLock(DDSurface* surface, const DDRect* rect, DDSurfaceDesc* out, uint32_t flags);
HRESULT DDUnlock(DDSurface* surface);
HRESULT DDSetColorKey(DDSurface* surface, uint32_t flags, uint16_t low, uint16_t high);
// Colour or depth fill of the whole surface or a rectangle; or a copy (stretched to the
// destination rectangle, skipping source-key pixels with DDBLT_KEYSRC) between two surfaces of
// one format.
HRESULT DDBlt(DDSurface* dest, const DDRect* destRect, DDSurface* src, const DDRect* srcRect,
              uint32_t flags, uint32_t fillValue);
// The primary's image and its back buffer change places; the new front is published.
HRESULT DDFlip(DDSurface* primary, uint32_t flags);

HRESULT DDCreateClipper(DDraw* dd, DDClipper** out);
HRESULT DDClipperSetWindow(DDClipper* clipper, uintptr_t window);
HRESULT DDSetClipper(DDSurface* surface, DDClipper* clipper);
void DDReleaseClipper(DDClipper* clipper);

HRESULT DDCreatePalette(DDraw* dd, const DDPaletteEntry* entries, DDPalette** out);
HRESULT DDSetPaletteEntries(DDPalette* palette, int start, int count, const DDPaletteEntry* entries);
HRESULT DDSetPalette(DDSurface* surface, DDPalette* palette);
void DDReleasePalette(DDPalette* palette);

// The last flipped picture as 0x00RRGGBB pixels, for the window and for tests.
struct PresentedFrame {
    int32_t width, height;
    uint64_t serial;  // flips so far; 0 nothing yet
    std::vector<uint32_t> rgb;
};
bool DDCopyPresentedFrame(PresentedFrame* out);
// On the main thread: shows the last published picture in the SDL window (nothing headless).
void DDPresentToWindow();
// Drops the window's renderer (before the window goes).
void DDShutdownPresenter();

// The 0x00RRGGBB of one pixel of a 16-bit display surface (bit replication to 8 bits).
uint32_t DDPixelToRGB(DDFormat format, uint16_t pixel);
