// Loading texture banks, making their device textures, finding textures by name hash, and
// freeing the banks with the level.
#include "render/texbank.h"

#include "core/bytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/config.h"
#include "core/fileimage.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/namehash.h"
#include "core/install.h"
#include "platform/plat_path.h"
#include "render/display.h"
#include "render/texfx.h"
#include "render/tuvo.h"

// LoadTextureBank fills the first slot with no block, and FindTexture searches from the last slot
// down, so of two loaded banks holding the same hash the one in the higher slot wins.
TextureBankSlot gTextureBankSlots[kTextureBankSlots];
// The font bank goes here instead of into the array, so FindTexture does not search it and
// FreeTextureBanks does not free its block.
TextureBankSlot gFontTextureSlot;
// Head of a list threaded through gNodeTable in load order; the nodes are never allocated singly.
TextureNode* gTextures = nullptr;
uint32_t gTextureNodeCount = 0;
uint32_t gMaxTextureHandle = 0;
char gTextureBankName[32];
RememberedTexture gRestartTexture, gBubbleTexture;
RememberedTexture gBallTextures[kBallKinds];
RememberedTexture gCyclingTextures[kMaxCyclingTextures];
int32_t gCyclingTextureCount = 0;

Picture* gSwPalettePicture = nullptr;
DDPalette* gSwPalette = nullptr;
// Points into gSwPalettePicture, so it has to be set again whenever that picture is replaced.
const uint8_t* gSwPaletteColours = nullptr;

namespace {

struct BankName {
    const char* file;
    const char* log;
};
// Indexed by bank id, so a row's position is its id and the rows cannot be reordered on their own.
const BankName kBanks[kTextureBanks] = {
    {"title.fla", "TITLE_TEX_BANK"},       {"levend.fla", "LEVELEND_TEX_BANK"},
    {"generic.fla", "GENERIC_TEX_BANK"},   {"atlantis.fla", "ATLANTIS_TEX_BANK"},
    {"carnival.fla", "CARNIVAL_TEX_BANK"}, {"ootw.fla", "OOTW_TEX_BANK"},
    {"pirates.fla", "PIRATES_TEX_BANK"},   {"prehist.fla", "PREHISTORIC_TEX_BANK"},
    {"fortress.fla", "FORTRESS_TEX_BANK"}, {"hub.fla", "HUB_TEX_BANK"},
    {"font.fla", "FONT_TEX_BANK"},         {"cameos.fla", "CAMEO_TEX_BANK"},
    {"present.fla", "PRESENT_TEX_BANK"},   {"flythru.fla", "FLYTHRU_TEX_BANK"},
    {"levend2.fla", "LEVELEND2_TEX_BANK"}, {"ckbonus.fla", "CKBONUS_TEX_BANK"},
    {"ckcheat1.fla", "CKCHEAT1_TEX_BANK"}, {"ckcheat2.fla", "CKCHEAT2_TEX_BANK"},
    {"system.fla", "SYSTEM_TEX_BANK"},
};

// Textures given a picture of their own when alpha textures are off.
const struct {
    // Matched through NameHash against a record's hash, since the records carry no name text.
    const char* name;
    const char* picture;
} kReplacements[] = {
    {"atwat1.bmp", "water.bmp"}, {"atwat2.bmp", "water.bmp"},   {"atwat3.bmp", "water.bmp"},
    {"atwat5.bmp", "water.bmp"}, {"buckwatr.bmp", "water.bmp"}, {"depwatr.bmp", "water.bmp"},
    {"frame.bmp", "frame.bmp"},  {"glass.bmp", "glass.bmp"},
};


// Texels and palettes of the records that took a replacement picture; a record's texel word
// names its entry (1-based).
struct Replacement {
    void* pixels;    // from the image library
    uint8_t* palette;  // a "tpal" block for a record that had none, else null
};
constexpr int kMaxReplacements = 64;
Replacement gReplacements[kMaxReplacements];
// Also the 1-based number of the newest entry. Zero in a record's texel word therefore means it
// kept its own texels.
int gReplacementCount = 0;

// A fixed table, so node pointers held in RememberedTexture stay valid while further banks load.
TextureNode gNodeTable[kMaxTextureNodes];
TextureNode* gTexturesTail = nullptr;


// Turns the big-endian header fields into host order in place. The numbers are byte offsets into
// the header, and memcpy spares the record any alignment demand. Run it once per record: on a
// little-endian machine a second pass would reverse the fields again.
void SwapHeader(uint8_t* r) {
    static const int kLongs[] = {0, 20, 28, 32};
    static const int kShorts[] = {6, 8, 10, 12, 14, 16, 18, 24, 26};
    for (int at : kLongs) {
        uint32_t v = GetBE32(r + at);
        memcpy(r + at, &v, 4);
    }
    for (int at : kShorts) {
        uint16_t v = GetBE16(r + at);
        memcpy(r + at, &v, 2);
    }
}

// Accepts the powers of two from 8 to 512. Other sizes still get a node in LoadTextureBank, but no
// device texture.
bool Drawable(uint32_t side) {
    for (uint32_t s = 8; s <= 512; s *= 2)
        if (side == s) return true;
    return false;
}

// Gives bits per texel, except that 17 marks image format 3: 16-bit texels of which ConvertTexels
// uses only the top four bits of the second byte. A texelSize of 3 comes back as 3, which
// RecordFits refuses.
uint32_t PixelKind(const TextureRecord* r) {
    if (r->imageFormat == 3) return 17;
    return r->texelSize == 0 ? 4 : r->texelSize == 1 ? 8 : r->texelSize == 2 ? 16 : r->texelSize;
}

// Works in 64 bits because two 16-bit sides and two bytes per texel can pass 32 bits. An odd count
// of 4-bit texels rounds up: 5 x 5 is 25 texels and takes 13 bytes.
uint64_t TexelBytes(uint32_t kind, uint32_t w, uint32_t h) {
    uint64_t n = uint64_t(w) * h;
    if (kind == 4) return (n + 1) / 2;
    if (kind == 8) return n;
    return n * 2;
}

// The checks a record's header must pass before its texels are touched.
bool RecordFits(const TextureRecord* r, uint32_t index) {
    uint32_t kind = PixelKind(r);
    if (kind != 4 && kind != 8 && kind != 16 && kind != 17) {
        DebugPrintf("texture %d (%X): invalid pixsize (%i) in texture!", int(index), r->hash, int(kind));
        return false;
    }
    if (r->width == 0 || r->height == 0 ||
        uint64_t(kTextureHeaderBytes) + TexelBytes(kind, r->width, r->height) > r->length) {
        DebugPrintf("texture %d (%X): %d x %d texels do not fit its record of %u bytes", int(index),
                    r->hash, r->width, r->height, r->length);
        return false;
    }
    // Palette entries are two bytes each, so a 4-bit record needs 32 bytes of palette and an 8-bit
    // one 512. Direct colour needs none.
    uint32_t entries = kind == 4 ? 16 : kind == 8 ? 256 : 0;
    // The software modes draw indices through the display palette.
    if (entries == 0 || (gRenderMode != 0 && r->palette == 0)) return true;
    // With alpha textures off a replaced record takes the picture's palette in place of its own.
    if (r->palette == 0 && !gAlphaTextures)
        for (const auto& rep : kReplacements)
            if (r->hash == NameHash(rep.name)) return true;
    if (r->palette == 0) {
        DebugPrintf("texture %d (%X): indexed texels without a palette", int(index), r->hash);
        return false;
    }
    // An offset below the header size would read header fields as colours. The sum is made in 64
    // bits so that a huge offset cannot wrap round and pass.
    if (r->palette < kTextureHeaderBytes || uint64_t(r->palette) + entries * 2 > r->length) {
        DebugPrintf("texture %d (%X): palette offset %u lies outside its record", int(index), r->hash,
                    r->palette);
        return false;
    }
    return true;
}

// Takes the next table entry, clears it and appends it to the list; null when the table is full.
// Entries are not given back singly: FreeTextureBanks resets the count for all of them.
TextureNode* NewNode() {
    if (gTextureNodeCount >= uint32_t(kMaxTextureNodes)) {
        DebugPrintf("ERROR:too many textures (%d)", kMaxTextureNodes);
        return nullptr;
    }
    TextureNode* n = &gNodeTable[gTextureNodeCount++];
    *n = TextureNode{};
    if (gTexturesTail) gTexturesTail->next = n;
    else gTextures = n;
    gTexturesTail = n;
    return n;
}

// Makes the system memory surface that CyclePalettes later passes to UploadPalettedTexture. A
// pixel format is asked for only with gTexture1555; without DirectDraw the result is null.
DDSurface* NewUploadSurface(uint32_t w, uint32_t h) {
    if (!gDirectDraw) return nullptr;
    uint32_t size[2] = {w, h};
    uint32_t flags = DDSD_WIDTH | DDSD_HEIGHT;
    int format = SRF_NORMAL;
    if (gTexture1555) flags |= DDSD_PIXELFORMAT, format = SRF_1555;
    return CreateSurface(gDirectDraw, DDSCAPS_SYSTEMMEMORY | DDSCAPS_TEXTURE, flags, size, 0, format);
}

// Keeps what is needed to upload this texture again. The slot owns only the upload surface; node,
// palette and record are borrowed. Releasing the old surface first lets a later bank with the same
// texture name take the slot over.
void Remember(RememberedTexture* slot, TextureNode* node, TextureRecord* record) {
    DDReleaseSurface(slot->upload);
    *slot = {node->palette, node, NewUploadSurface(record->width, record->height), record};
}

// Gives a record the texels of its replacement picture; false ends the bank's loading.
bool ReplaceTexels(TextureRecord* r, const char* picture) {
    if (gReplacementCount >= kMaxReplacements) {
        DebugPrintf("can't load replacement bitmap");
        return false;
    }
    char relative[64], path[300];
    snprintf(relative, sizeof relative, "data\\textures\\%s", picture);
    void* colours = nullptr;
    uint32_t w = 0, h = 0;
    void* pixels = nullptr;
    if (InstallPath(path, sizeof path, relative))
        pixels = TUVO_LoadBMP(path, nullptr, &colours, &w, &h, nullptr, TUVO_INDEX4, 0);
    // The sides must fit the record's 16-bit width and height. Pixels and colours are separate
    // allocations, so each is released by itself.
    if (!pixels || w > 0xFFFF || h > 0xFFFF) {
        if (pixels) TUVO_Free(pixels);
        if (colours) TUVO_Free(colours);
        DebugPrintf("can't load replacement bitmap");
        return false;
    }
    // A 4-bit picture has at most 16 colours; missing ones are black.
    uint8_t rgb[48] = {};
    if (colours) {
        // Three bytes a colour: a 10-colour picture copies 30 bytes and leaves the last 18 zero,
        // while 16 or more copy the full 48.
        memcpy(rgb, colours, gTuvoColours < 16 ? gTuvoColours * 3 : sizeof rgb);
        TUVO_Free(colours);
    }
    // The entry is filled before it is counted, so if the palette allocation below fails the count
    // is unchanged and the next replacement reuses the entry.
    Replacement* rep = &gReplacements[gReplacementCount];
    *rep = {pixels, nullptr};
    uint8_t* palette;
    if (r->paletteAt != 0) {
        // The picture's 16 colours overwrite the start of the record's own palette inside the bank
        // block.
        palette = reinterpret_cast<uint8_t*>(r) + r->paletteAt;
    } else {
        rep->palette = palette = static_cast<uint8_t*>(Jalloc(32, 0, "tpal"));
        if (!palette) {
            TUVO_Free(pixels);
            DebugPrintf("can't load replacement bitmap");
            return false;
        }
    }
    // Stores the 1-based entry number, which TextureTexels and ReplacementPalette turn back into
    // an index.
    r->texels = uint32_t(++gReplacementCount);
    r->width = uint16_t(w), r->height = uint16_t(h);
    // PixelKind now reports 4 bits, to match the picture. The record's length is left alone
    // because the walk through the bank still steps by it.
    r->imageFormat = 0, r->texelSize = 0;
    for (int i = 0; i < 16; i++) {
        // Packs five bits each of red, green and blue above a clear lowest bit. 255, 128, 0
        // becomes 31, 16, 0 and so 0xFC00. It is stored high byte first, the order ConvertTexels
        // expects of a bank palette.
        uint32_t c = uint32_t(rgb[3 * i] >> 3) << 11 | uint32_t(rgb[3 * i + 1] >> 3) << 6 |
                     uint32_t(rgb[3 * i + 2] >> 3) << 1;
        palette[2 * i] = uint8_t(c >> 8), palette[2 * i + 1] = uint8_t(c);
    }
    return true;
}

// The palette of a record that took a tpal block; null when it has its own.
uint8_t* ReplacementPalette(const TextureRecord* r) {
    // Zero or an unused number means the record has no replacement entry.
    if (r->texels == 0 || r->texels > uint32_t(gReplacementCount)) return nullptr;
    return gReplacements[r->texels - 1].palette;
}

// Takes the bank's full path, extension included, so "title.fla.sw" leads to "title.fla.sw.bmp"
// and "title.fla.sw.bmp.tab".
void LoadSoftwarePalette(const char* bankPath) {
    DebugPrintf("CREATING PALETTE FOR LEVEL");
    char path[320];
    snprintf(path, sizeof path, "%s.bmp", bankPath);
    DebugPrintf("file is... %s", path);
    FreePicture(gSwPalettePicture);
    gSwPalettePicture = LoadPalettedBitmapFile(path);
    if (!gSwPalettePicture) return;
    // The DirectDraw palette is created once and attached to whichever of the two screen surfaces
    // exist. On later calls only the picture, gSwPaletteColours and the lookup tables change.
    if (!gSwPalette && gDirectDraw) {
        DDPaletteEntry entries[256];
        for (int i = 0; i < 256; i++)
            entries[i] = {gSwPalettePicture->palette[3 * i], gSwPalettePicture->palette[3 * i + 1],
                          gSwPalettePicture->palette[3 * i + 2], 0};
        if (DDCreatePalette(gDirectDraw, entries, &gSwPalette) != DD_OK) {
            DebugPrintf("Couldn't create DD palette object!");
            gSwPalette = nullptr;
        } else {
            if (gPrimarySurface) DDSetPalette(gPrimarySurface, gSwPalette);
            if (gBackBuffer) DDSetPalette(gBackBuffer, gSwPalette);
        }
    }
    gSwPaletteColours = gSwPalettePicture->palette;
    // The tables' name is the picture's with ".tab" added.
    snprintf(path, sizeof path, "%s.bmp.tab", bankPath);
    if (FILE* f = PlatFopen(path, "rb")) {
        size_t got = fread(gSwLookupTables, 1, kSwLookupBytes, f);
        // A short file is reported but what was read stays in place; a missing one leaves the
        // tables as they were.
        if (got != kSwLookupBytes) DebugPrintf("%s holds only %d bytes of its tables", path, int(got));
        fclose(f);
    }
}

}  // namespace

// Same order as gBallTextures: LoadTextureBank uses one index for both.
const char* const kBallTextureNames[kBallKinds] = {"newball2.bmp", "bowling.bmp", "power.bmp",
                                                   "bearing.bmp",  "beach.bmp",   "snow2.bmp",
                                                   "cball.bmp"};

const char* TextureBankFile(uint32_t id) { return id < kTextureBanks ? kBanks[id].file : nullptr; }
const char* TextureBankLogName(uint32_t id) { return id < kTextureBanks ? kBanks[id].log : nullptr; }

void SwapLong(uint32_t* v) { *v = __builtin_bswap32(*v); }
void SwapShort(uint16_t* v) { *v = uint16_t(*v >> 8 | *v << 8); }

// Reads one palette index, the high nibble first for 4-bit texels. Texel 3 is at bit 12: byte 1,
// shift 0, the low nibble; texel 2 is at bit 8: byte 1, shift 4, the high nibble.
uint32_t GetTexel(const uint8_t* texels, uint32_t i, uint32_t bits) {
    uint32_t p = i * bits;
    uint8_t b = texels[p / 8];
    if (bits == 4) return (b >> (4 - (p % 8))) & 0x0F;
    return b;
}

// Expects the two bank bytes as read low byte first, and swaps them to get red at the top and the
// single alpha bit at the bottom.
uint16_t ConvertColour5551(uint16_t c) {
    SwapShort(&c);
    // The alpha bit moves from the bottom to the top: 0xF801 becomes 0xFC00. The two formats below
    // have no alpha bit and drop it.
    if (gTexture1555) return uint16_t((c & 1) << 15 | c >> 1);
    // The quotient is single precision, the product is not: that gives the game's table.
    float qr = float((c >> 11) & 31) / 31.0f, qg = float((c >> 6) & 31) / 31.0f,
          qb = float((c >> 1) & 31) / 31.0f;
    uint32_t r = uint32_t(double(qr) * 31.0), b = uint32_t(double(qb) * 31.0);
    // Green is stretched from 31 steps to 63, rounding down: 16 becomes 32.
    if (gPixel565) return uint16_t(r << 11 | uint32_t(double(qg) * 63.0) << 5 | b);
    return uint16_t(r << 10 | uint32_t(double(qg) * 31.0) << 5 | b);
}

void* ConvertTexels(const uint8_t* texels, const uint8_t* palette, uint32_t kind, uint32_t w,
                    uint32_t h, void* output) {
    // The result is output when given, else a malloc block the caller must free. Asking for at
    // least one byte keeps a null result meaning failure, even for an empty picture.
    size_t n = size_t(w) * h;
    // The software modes keep palette indices, copied at one byte per texel whatever the kind.
    if (gRenderMode != 0) {
        void* out = output ? output : malloc(n ? n : 1);
        if (out) memcpy(out, texels, n);
        return out;
    }
    uint16_t* out = static_cast<uint16_t*>(output ? output : malloc(n ? n * 2 : 1));
    if (!out) return nullptr;
    for (size_t i = 0; i < n; i++) {
        switch (kind) {
            case 4:
            case 8: {
                const uint8_t* e = palette + 2 * GetTexel(texels, uint32_t(i), kind);
                out[i] = ConvertColour5551(uint16_t(e[0] | e[1] << 8));
                break;
            }
            case 16: out[i] = ConvertColour5551(uint16_t(texels[2 * i] | texels[2 * i + 1] << 8)); break;
            case 17: {
                uint32_t a = texels[2 * i + 1] >> 4;
                if (gAlphaTextures) {
                    // White in the low twelve bits with the four alpha bits on top: an alpha of 9
                    // gives 0x9FFF.
                    out[i] = uint16_t(a << 12 | 0x0FFF);
                } else if (a < 8) {
                    // Without alpha textures the lower half of the range turns into magenta, full
                    // red and blue, the colour LoadTextureBank hands to CreateTextureSurface as
                    // 0x7C1F.
                    out[i] = gPixel565 ? 0xF81F : 0x7C1F;
                } else {
                    // The upper half becomes an opaque grey. An alpha of 8 gives 16 of 31 and 33
                    // of 63, so 0x8430 in 565.
                    float q = float(a) / 15.0f;
                    uint32_t v = uint32_t(double(q) * 31.0);
                    out[i] = gPixel565 ? uint16_t(v << 11 | uint32_t(double(q) * 63.0) << 5 | v)
                                       : uint16_t(v << 10 | v << 5 | v);
                }
                break;
            }
            default:
                DebugPrintf("invalid pixsize (%i) in texture!", int(kind));
                out[i] = 0;
                break;
        }
    }
    return out;
}

// Replacement pixels when the record has an entry, else the bytes straight after its header.
uint8_t* TextureTexels(TextureRecord* r) {
    if (r->texels != 0 && r->texels <= uint32_t(gReplacementCount))
        return static_cast<uint8_t*>(gReplacements[r->texels - 1].pixels);
    return reinterpret_cast<uint8_t*>(r) + kTextureHeaderBytes;
}

// A tpal block comes first, then the record's own palette through the saved offset; null for
// direct colour.
const uint8_t* TexturePalette(const TextureRecord* r) {
    if (const uint8_t* p = ReplacementPalette(r)) return p;
    return r->paletteAt ? reinterpret_cast<const uint8_t*>(r) + r->paletteAt : nullptr;
}

// Undoes the software modes' numbering, where a handle is the node's table position plus one.
TextureNode* TextureNodeOfHandle(uint32_t handle) {
    if (handle == 0 || handle > gTextureNodeCount) return nullptr;
    return &gNodeTable[handle - 1];
}

void FindTexture(TextureRecord** out, uint32_t hash, uint8_t warn) {
    *out = nullptr;
    // Rejected records have their hash set to zero, so a search for zero would find one of them.
    if (hash == 0) return;
    for (int s = kTextureBankSlots - 1; s >= 0; s--) {
        const TextureBankSlot& slot = gTextureBankSlots[s];
        if (!slot.block || !slot.first) continue;
        uint8_t* at = reinterpret_cast<uint8_t*>(slot.first);
        // Records vary in size, so each is reached through the length of the one before. The
        // slot's count covers only records whose length was checked, which keeps the walk inside
        // the block.
        for (int32_t i = 0; i < slot.count; i++) {
            TextureRecord* r = reinterpret_cast<TextureRecord*>(at);
            if (r->hash == hash) {
                *out = r;
                return;
            }
            at += r->length;
        }
    }
    if (warn) DebugPrintf("Whoops, texture '%X' not found!\n", hash);
}

// Reads the whole file, unpacks it into a pool block and prepares the records there in place: a
// big-endian count, then records end to end. Each record is swapped, checked, perhaps given a
// replacement picture, then given a node and a handle. The block belongs to the slot afterwards,
// as records and palettes are used from inside it.
void LoadTextureBank(uint32_t id) {
    if (id >= kTextureBanks) {
        DebugPrintf("Invalid texture bank!\n");
        CrashReport("LOAD TEXTURE BANK");
        return;
    }
    snprintf(gTextureBankName, sizeof gTextureBankName, "%s", kBanks[id].log);
    char relative[64], path[300];
    snprintf(relative, sizeof relative, "data\\textures\\%s%s", kBanks[id].file, gRenderMode ? ".sw" : "");
    FILE* f = InstallPath(path, sizeof path, relative) ? PlatFopen(path, "rb") : nullptr;
    if (!f) {
        DebugPrintf("couldn't open texture bank %s", path);
        return;
    }
    std::vector<uint8_t> file;
    uint8_t chunk[65536];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, f)) > 0;) file.insert(file.end(), chunk, chunk + got);
    fclose(f);
    uint32_t size = DMAGetSize(file.data(), file.size());
    // Four bytes is the least that holds the record count, and the upper limit is what Jalloc's
    // signed size can carry.
    bool fits = size >= 4 && size <= 0x7FFFFFFF && JallocCouldHold(size);
    if (size >= 4 && !fits) DebugPrintf("texture bank %s needs %u bytes, more than the pool has", gTextureBankName, size);
    uint8_t* block = fits ? static_cast<uint8_t*>(Jalloc(int32_t(size), 0, "TexBank")) : nullptr;
    if (!block) {
        DebugPrintf("Unable to load texture bank %s\n", gTextureBankName);
        CrashReport("TEXTURE");
        return;
    }
    if (!DMAMemory(block, size, file.data(), file.data() + file.size())) {
        Jfree(&block);
        DebugPrintf("Unable to load texture bank %s\n", gTextureBankName);
        CrashReport("TEXTURE");
        return;
    }
    DebugPrintf("Loaded texture bank %s [%d]\n", gTextureBankName, int(file.size()));
    TextureBankSlot* slot = nullptr;
    if (id == kFontTextureBank) {
        slot = &gFontTextureSlot;
    } else {
        for (TextureBankSlot& s : gTextureBankSlots)
            if (!s.block) {
                slot = &s;
                break;
            }
    }
    if (!slot) {
        DebugPrintf("ERROR:too many texture banks downloaded\n");
        CrashReport("TEXTURE");
        Jfree(&block);
        return;
    }
    // This is only the file's claim. The slot's own count starts at zero and grows as records are
    // accepted, so a damaged bank stays usable up to the damage.
    uint32_t count = GetBE32(block);
    *slot = {reinterpret_cast<TextureRecord*>(block + 4), block, 0};

    uint32_t at = 4;
    for (uint32_t i = 0; i < count; i++) {
        // Written as a subtraction because at never passes size, whereas adding to at could wrap.
        if (size - at < kTextureHeaderBytes) {
            DebugPrintf("texture bank %s ends after %d of its %u textures", gTextureBankName, int(i), count);
            break;
        }
        uint8_t* bytes = block + at;
        SwapHeader(bytes);
        TextureRecord* r = reinterpret_cast<TextureRecord*>(bytes);
        // A length of at least one header makes the walk advance each time, and the upper limit
        // keeps the next position within the block.
        if (r->length < kTextureHeaderBytes || r->length > size - at) {
            DebugPrintf("texture %d (%X) of %s has a length of %u: the bank ends there", int(i), r->hash,
                        gTextureBankName, r->length);
            break;
        }
        // The file's value must go, or TextureTexels could take it for a replacement number.
        r->texels = 0;
        // The palette field holds an offset only until the handle is written over it below, so the
        // offset is saved for TexturePalette.
        r->paletteAt = r->palette;
        bool fits = RecordFits(r, i);
        if (!fits) {
            // Kept in the walk but never found, and given no texture.
            r->hash = 0;
            r->palette = r->paletteAt = 0;
            // Counted all the same, so that FindTexture can step over it to the records behind.
            slot->count = int32_t(i + 1);
            at += r->length;
            continue;
        }
        // Direct colour has no palette to keep, whatever the offset said.
        if (PixelKind(r) >= 16) r->paletteAt = 0;
        if (!gAlphaTextures) {
            bool replaced = true;
            for (const auto& rep : kReplacements)
                if (r->hash == NameHash(rep.name)) replaced = ReplaceTexels(r, rep.picture);
            // The count has not been raised for this record, so it and all after it stay out of
            // reach of FindTexture; the earlier ones remain.
            if (!replaced) break;
        }
        slot->count = int32_t(i + 1);
        at += r->length;

        // Read after the replacement step, which can change the format, size, texels and palette.
        uint32_t kind = PixelKind(r);
        bool drawable = Drawable(r->width) && Drawable(r->height);
        uint8_t* texels = TextureTexels(r);
        const uint8_t* palette = TexturePalette(r);
        TextureNode* node = NewNode();
        if (!node) {
            // The field still holds the file's offset, which would otherwise pass for a handle.
            // The record can still be found.
            r->palette = 0;
            continue;
        }
        node->hash = r->hash;
        node->width = node->width2 = r->width;
        node->height = r->height;
        node->palette = palette;
        if (gRenderMode == 0) {
            // A texture of any other size keeps the cleared node's zero handle and null texels.
            if (drawable) {
                node->texels = ConvertTexels(texels, palette, kind, r->width, r->height, nullptr);
                node->ownTexels = 1;
                node->handle = CreateTextureSurface(gDirectDraw, gD3DDevice, &node->texture, &node->surface,
                                                    static_cast<uint16_t*>(node->texels), r->width,
                                                    r->height, 0x7C1F, kind == 17 && gAlphaTextures);
            }
            if (r->hash == NameHash("restart.bmp")) Remember(&gRestartTexture, node, r);
            if (r->hash == NameHash("bubble.bmp")) Remember(&gBubbleTexture, node, r);
            for (int b = 0; b < kBallKinds; b++)
                if (r->hash == NameHash(kBallTextureNames[b])) Remember(&gBallTextures[b], node, r);
            if (r->flags & kTextureCycled) {
                uint32_t entries = kind == 4 ? 16 : kind == 8 ? 256 : 0;
                // The last cycled entry must lie inside the palette, because CyclePalettes writes
                // up to it. Direct colour has zero entries and is refused here.
                if (gCyclingTextureCount < kMaxCyclingTextures && palette && r->cycleLast < entries)
                    Remember(&gCyclingTextures[gCyclingTextureCount++], node, r);
                else
                    DebugPrintf("texture %X cannot be cycled", r->hash);
            }
            r->palette = node->handle;
            if (node->handle > gMaxTextureHandle) gMaxTextureHandle = node->handle;
        } else {
            // Borrowed from the bank block or the replacement picture. ownTexels stays zero, so
            // FreeTextureBanks does not free it through the node.
            node->texels = texels;
            // NewNode has just raised the count, so it equals this node's 1-based position, as
            // TextureNodeOfHandle expects.
            node->handle = gTextureNodeCount;
            r->palette = node->handle;
            if (node->handle > gMaxTextureHandle) gMaxTextureHandle = node->handle;
        }
    }
    if (gRenderMode != 0) LoadSoftwarePalette(path);
}

// Releases everything built on the banks before the blocks themselves. Record, node and palette
// pointers taken earlier are invalid afterwards, and software handles start again at 1.
void FreeTextureBanks() {
    gBlurTextures[0] = gBlurTextures[1] = nullptr;  // their records go with the banks
    for (TextureNode* n = gTextures; n; n = n->next) {
        if (n->surface) {
            D3DReleaseTexture(n->texture);
            DDReleaseSurface(n->surface);
            n->surface = nullptr;
            n->texture = nullptr;
        }
        // Only converted copies belong to a node; the software modes' texels go with their block
        // or picture.
        if (n->ownTexels) free(n->texels);
        n->texels = nullptr;
    }
    gTextures = gTexturesTail = nullptr;
    gTextureNodeCount = 0;
    for (RememberedTexture* r : {&gRestartTexture, &gBubbleTexture}) DDReleaseSurface(r->upload), *r = {};
    for (RememberedTexture& r : gBallTextures) DDReleaseSurface(r.upload), r = {};
    for (RememberedTexture& r : gCyclingTextures) DDReleaseSurface(r.upload), r = {};
    gCyclingTextureCount = 0;
    for (int i = 0; i < gReplacementCount; i++) {
        TUVO_Free(gReplacements[i].pixels);
        // Set only for a tpal block; a palette inside a record is freed with its bank.
        if (gReplacements[i].palette) Jfree(&gReplacements[i].palette);
        gReplacements[i] = {};
    }
    gReplacementCount = 0;
    for (TextureBankSlot& s : gTextureBankSlots) {
        if (s.block) Jfree(&s.block);
        s = {};
    }
}

// Rotates a range of palette colours in place and uploads the texture again; the texels' indices
// never change. Each rotation builds on the last, as the bank's palette or tpal block itself is
// altered.
void CyclePalettes() {
    if (gRenderMode != 0) return;
    for (int i = 0; i < gCyclingTextureCount; i++) {
        RememberedTexture* t = &gCyclingTextures[i];
        TextureRecord* r = t->record;
        uint8_t* pal = const_cast<uint8_t*>(t->palette);
        int first = r->cycleFirst, last = r->cycleLast;
        int speed = r->cycleSpeed;
        // Speed sets the rate and its sign the direction. Each 64 gathered is one step: a speed of
        // 20 from zero reaches 80 on the fourth call, makes one step and carries 16 over.
        int32_t accum = r->cycleAccum + (speed < 0 ? -speed : speed);
        for (; accum >= 64; accum -= 64) {
            if (last > first) {
                uint8_t keep[2];
                // Colours A B C D become D A B C here, and B C D A for a positive speed. The end
                // colour is saved first because the move overwrites it, and memmove is needed as
                // the ranges overlap.
                if (speed <= 0) {
                    memcpy(keep, pal + 2 * last, 2);
                    memmove(pal + 2 * (first + 1), pal + 2 * first, size_t(2 * (last - first)));
                    memcpy(pal + 2 * first, keep, 2);
                } else {
                    memcpy(keep, pal + 2 * first, 2);
                    memmove(pal + 2 * first, pal + 2 * (first + 1), size_t(2 * (last - first)));
                    memcpy(pal + 2 * last, keep, 2);
                }
            }
        }
        r->cycleAccum = int16_t(accum);
        UploadPalettedTexture(t->upload, t->node ? t->node->surface : nullptr, t->palette, r);
    }
}
