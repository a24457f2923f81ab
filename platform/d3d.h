// Our Direct3D device: a rasteriser of transformed and lit triangle lists into a 16-bit
// render target with its 16-bit z-buffer. Its rules are written down in docs/device.md.
#pragma once
#include <mutex>
#include <cstddef>
#include <cstdint>

#include "platform/ddraw.h"

struct D3DTLVERTEX {
    float sx, sy, sz, rhw;
    uint32_t color;     // alpha, red, green, blue from the top byte down
    uint32_t specular;  // the top byte is the fog factor (255 = no fog)
    float tu, tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32);
static_assert(offsetof(D3DTLVERTEX, color) == 16 && offsetof(D3DTLVERTEX, tu) == 24);

enum D3DRenderState : uint32_t {
    D3DRENDERSTATE_TEXTUREHANDLE = 1,
    D3DRENDERSTATE_TEXTUREADDRESS = 3,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_WRAPU = 5,
    D3DRENDERSTATE_WRAPV = 6,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_MONOENABLE = 11,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_TEXTUREMAG = 17,
    D3DRENDERSTATE_TEXTUREMIN = 18,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_BLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_FOGTABLEMODE = 35,
    D3DRENDERSTATE_FOGTABLESTART = 36,
    D3DRENDERSTATE_FOGTABLEEND = 37,
    D3DRENDERSTATE_FOGTABLEDENSITY = 38,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_TEXTUREADDRESSU = 44,
    D3DRENDERSTATE_TEXTUREADDRESSV = 45,
    D3DRENDERSTATE_ZBIAS = 47,
    kD3DRenderStateCount = 64,
};

constexpr uint32_t D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
constexpr uint32_t D3DTADDRESS_WRAP = 1, D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DFILL_SOLID = 3;
constexpr uint32_t D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2;
constexpr uint32_t D3DFILTER_NEAREST = 1, D3DFILTER_LINEAR = 2;
constexpr uint32_t D3DFOG_NONE = 0, D3DFOG_LINEAR = 3;
constexpr uint32_t D3DTBLEND_MODULATE = 2, D3DTBLEND_MODULATEALPHA = 4;
constexpr uint32_t D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCALPHA = 5,
                   D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4,
                   D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7,
                   D3DCMP_ALWAYS = 8;
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
constexpr uint32_t D3DVT_TLVERTEX = 3;
constexpr uint32_t D3DDP_DONOTCLIP = 0x4, D3DDP_DONOTUPDATEEXTENTS = 0x8;
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = -0x2001, D3DERR_SCENE_IN_SCENE = -0x2002,
                  D3DERR_INVALIDVERTEXTYPE = -0x2003, D3DERR_INVALIDPRIMITIVETYPE = -0x2004,
                  D3DERR_BADINDEX = -0x2005;

struct D3DViewport {
    int32_t x, y, width, height;
    float minZ, maxZ;
};

struct D3DDevice {
    DDSurface* target;  // the render target (16-bit); its attached surface is the z-buffer
    D3DViewport* viewport;
    uint32_t states[kD3DRenderStateCount];
    bool inScene;
};

// The Direct3D object of a DirectDraw object, and a texture interface of a texture surface.
struct D3DObject {
    DDraw* directDraw;
};
struct D3DTexture {
    DDSurface* surface;
};

HRESULT D3DCreate(DDraw* dd, D3DObject** out);
void D3DRelease(D3DObject* d3d);
using D3DDeviceCallback = bool (*)(bool hardware, uint32_t renderDepths, void* context);
// The one device: a hardware-class rasteriser that renders at 16 bits.
HRESULT D3DEnumDevices(D3DObject* d3d, D3DDeviceCallback callback, void* context);
HRESULT D3DCreateDevice(D3DObject* d3d, DDSurface* target, D3DDevice** out);
void D3DReleaseDevice(D3DDevice* device);
HRESULT D3DCreateViewport(D3DObject* d3d, D3DViewport** out);
HRESULT D3DAddViewport(D3DDevice* device, D3DViewport* viewport);
HRESULT D3DSetViewport(D3DViewport* viewport, const D3DViewport* values);
HRESULT D3DSetCurrentViewport(D3DDevice* device, D3DViewport* viewport);
void D3DReleaseViewport(D3DViewport* viewport);

HRESULT D3DQueryTexture(DDSurface* surface, D3DTexture** out);
void D3DReleaseTexture(D3DTexture* texture);
// A handle names a texture surface to the device until the surface is released.
HRESULT D3DGetTextureHandle(D3DTexture* texture, D3DDevice* device, uint32_t* handle);
void D3DForgetSurface(DDSurface* surface);

HRESULT D3DBeginScene(D3DDevice* device);
HRESULT D3DEndScene(D3DDevice* device);
HRESULT D3DSetRenderState(D3DDevice* device, uint32_t state, uint32_t value);
// Texture surfaces are read while a triangle list is drawn. A thread that rewrites a texture
// that may be in use (palette cycling, the blur pass) holds this lock around its writes.
extern std::mutex gD3DTexelMutex;
HRESULT D3DDrawIndexedPrimitive(D3DDevice* device, uint32_t primitive, uint32_t vertexType,
                                const D3DTLVERTEX* vertices, uint32_t vertexCount,
                                const uint16_t* indices, uint32_t indexCount, uint32_t flags);

// Pixels written since the counter was last cleared (the benchmark reads it).
extern uint64_t gD3DPixelsDrawn;
// Draws with the plain one-pixel-at-a-time spans that the fast ones must match (tests compare them).
extern bool gD3DReferenceSpans;
// The fast spans run their build for the machine's wider vector instructions where it has them
// (the same pixels; tests turn it off to check the plain builds too). Read as a draw chooses them.
extern bool gD3DWideSpans;
// Threads that draw a large triangle list together, each owning strips of rows (1 to 16; the
// picture is the same for any count). Starts as the machine's hardware threads less one, at most 8;
// "Brisko.cfg" may name the count.
constexpr int kD3DMaxBandThreads = 16;
extern int gD3DBandThreads;
