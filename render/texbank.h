// Texture banks: files of big-endian texture records, loaded into five slots (and one for the
// font bank), each record given a device texture; lookups by the name hash, newest bank first.
#pragma once
#include <cstdint>

#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "render/pictures.h"
#include "swrender/swdraw.h"

constexpr uint32_t kTextureBanks = 19;
constexpr uint32_t kFontTextureBank = 10;
constexpr int kTextureBankSlots = 5;
constexpr uint32_t kTextureHeaderBytes = 36;
constexpr uint16_t kTextureCycled = 0x4;
constexpr int kMaxCyclingTextures = 20;
constexpr int kMaxTextureNodes = 4096;
constexpr int kBallKinds = 7;

// The 36-byte record header as it lies in the bank block, swapped to native order at load.
// Byte-aligned, since a record may start anywhere its predecessor's length puts it.
struct __attribute__((packed)) TextureRecord {
    uint32_t hash;
    uint8_t cycleFirst, cycleLast;
    uint16_t flags;
    int16_t cycleSpeed;
    int16_t cycleAccum;
    uint16_t width, height;
    // The file's two words here are not used; once loaded they keep the palette's offset,
    // since the handle takes its place at 32.
    uint32_t paletteAt;
    uint32_t length;  // header, texels and palette
    uint16_t imageFormat;  // 3 intensity-alpha
    uint16_t texelSize;    // 0 4-bit, 1 8-bit, 2 16-bit
    uint32_t texels;   // 0: the texels follow the header; else a replacement picture (1-based)
    uint32_t palette;  // the palette's offset until the texture is made, then the handle
};
static_assert(sizeof(TextureRecord) == kTextureHeaderBytes);

struct TextureNode {
    uint32_t hash;
    DDSurface* surface;
    D3DTexture* texture;
    uint32_t handle;  // 0 none
    uint32_t width, width2, height;
    void* texels;  // 16-bit pixels (device mode) or the record's own 8-bit texels
    const uint8_t* palette;  // big-endian 5-5-5-1; null for direct colour
    uint8_t ownTexels;       // the texels were converted into a heap block of the node's
    TextureNode* next;
};

struct TextureBankSlot {
    TextureRecord* first;
    uint8_t* block;  // null: free
    int32_t count;
};

// A texture that is converted again at run time: its palette, node and upload surface.
struct RememberedTexture {
    const uint8_t* palette;
    TextureNode* node;
    DDSurface* upload;
    TextureRecord* record;
};

extern TextureBankSlot gTextureBankSlots[kTextureBankSlots];
extern TextureBankSlot gFontTextureSlot;
extern TextureNode* gTextures;  // in load order
extern uint32_t gTextureNodeCount;
extern uint32_t gMaxTextureHandle;
extern char gTextureBankName[32];
extern RememberedTexture gRestartTexture, gBubbleTexture;
extern RememberedTexture gBallTextures[kBallKinds];
// The ball kinds' textures, by kind.
extern const char* const kBallTextureNames[kBallKinds];
extern RememberedTexture gCyclingTextures[kMaxCyclingTextures];
extern int32_t gCyclingTextureCount;

// The software modes' palette picture, display palette and rasteriser tables.
extern Picture* gSwPalettePicture;
extern DDPalette* gSwPalette;
extern const uint8_t* gSwPaletteColours;  // RGB triplets of the current bank's picture

const char* TextureBankFile(uint32_t id);
const char* TextureBankLogName(uint32_t id);

void LoadTextureBank(uint32_t id);
void FindTexture(TextureRecord** out, uint32_t hash, uint8_t warn);
// Releases every texture, empties the node list and frees slots 0 to 4.
void FreeTextureBanks();

uint8_t* TextureTexels(TextureRecord* record);
const uint8_t* TexturePalette(const TextureRecord* record);
// The node of a software-mode handle; null for one that names nothing.
TextureNode* TextureNodeOfHandle(uint32_t handle);

void* ConvertTexels(const uint8_t* texels, const uint8_t* palette, uint32_t kind, uint32_t width,
                    uint32_t height, void* output);
// The colour as two bytes read from memory little-endian (so big-endian in value once swapped).
uint16_t ConvertColour5551(uint16_t colour);
uint32_t GetTexel(const uint8_t* texels, uint32_t index, uint32_t bits);
void SwapLong(uint32_t* value);
void SwapShort(uint16_t* value);

void CyclePalettes();
