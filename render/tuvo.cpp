// The BMP reader of the image library: every storage format, with its checks on bad headers.
#include "render/tuvo.h"

#include "core/bytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "platform/plat_path.h"

// Reads uncompressed BMP files and hands back their pixels in a chosen storage format.
// TUVO_LoadBMP has ReadHeaders check the headers and fill the colour table, then reads the rows in
// bands, unpacks each band to one index or RGB triplet a pixel, and has PutPixel write them out.
// Memory for the pixels and messages go through the hooks in gTuvoConfig, which TUVO_Init fills
// and which the first load fills itself if no allocator is set. Failures are reported by Say and
// returned as null or 0.
TUVO_Config gTuvoConfig;
uint32_t gTuvoColours = 0;

namespace {

constexpr uint32_t kDefaultReadBuffer = 131072;
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// Larger pictures than this are not pictures of ours: refused before any size is computed.
constexpr int32_t kMaxSide = 16384;

// malloc may return null for a size of 0, which callers would take for running out of memory, so
// at least one byte is asked for.
void* HeapAllocate(uint32_t size, const char*) { return malloc(size ? size : 1); }

void Report(const char* format, va_list args) {
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    // The finished text goes through "%s", so a percent sign in a file name is not read as a
    // format again.
    DebugPrintf("%s", text);
}

void Say(const char* format, ...) {
    // Without a message hook, failures are silent and show only in the return value.
    if (!gTuvoConfig.message) return;
    va_list args;
    va_start(args, format);
    gTuvoConfig.message(format, args);
    va_end(args);
}


struct BmpHeaders {
    int32_t width, height;
    uint32_t bits;
    uint32_t colours;  // entries of the colour table
    uint8_t table[256][3];  // RGB; entries past the file's table stay black
};

// Reads and checks both headers and the colour table; the file is left at the first row.
// False after reporting the failure.
bool ReadHeaders(FILE* f, const char* path, BmpHeaders* h) {
    uint8_t head[kFileHeaderBytes + kInfoHeaderBytes];
    if (fread(head, 1, sizeof head, f) != sizeof head || head[0] != 'B' || head[1] != 'M') {
        Say("TUVO: File '%s' does not appear to be a valid BMP file\n", path);
        return false;
    }
    const uint8_t* info = head + kFileHeaderBytes;
    uint32_t infoSize = GetLE32(info);
    // Later headers begin with the same 40 bytes; only the older short header reads otherwise.
    if (infoSize < kInfoHeaderBytes || infoSize > 1024) {
        Say("TUVO: File '%s' has an information header of %u bytes\n", path, infoSize);
        return false;
    }
    // The colour table follows the information header, whatever its length: with 40 bytes it
    // starts at offset 54.
    if (fseek(f, long(kFileHeaderBytes + infoSize), SEEK_SET) != 0) {
        Say("TUVO: File '%s' does not appear to be a valid BMP file\n", path);
        return false;
    }
    h->width = int32_t(GetLE32(info + 4));
    h->height = int32_t(GetLE32(info + 8));
    h->bits = GetLE16(info + 14);
    uint32_t compression = GetLE32(info + 16);
    uint32_t used = GetLE32(info + 32);
    // Sizes are read as signed, so a negative height, which in a BMP marks rows stored top first,
    // is refused here too. The upper limit keeps the later size sums within 32 bits.
    if (h->width <= 0 || h->height <= 0 || h->width > kMaxSide || h->height > kMaxSide) {
        Say("TUVO: File '%s' has a size of %d x %d\n", path, int(h->width), int(h->height));
        return false;
    }
    if (compression != 0) {
        Say("TUVO: File '%s' is compressed\n", path);
        return false;
    }
    if (h->bits != 1 && h->bits != 4 && h->bits != 8 && h->bits != 24) {
        // Other depths would give pixels that nothing wrote.
        Say("TUVO: File '%s' is %d BPP, which cannot be read\n", path, int(h->bits));
        return false;
    }
    memset(h->table, 0, sizeof h->table);
    h->colours = 0;
    if (h->bits <= 8) {
        // A count of 0 means the full table for the depth: 16 entries at 4 bits, 256 at 8. The
        // limit of 256 matches the size of the table.
        h->colours = used ? used : 1u << h->bits;
        if (h->colours > 256) {
            Say("TUVO: File '%s' has %u colours\n", path, h->colours);
            return false;
        }
        uint8_t entry[4];
        for (uint32_t i = 0; i < h->colours; i++) {
            if (fread(entry, 1, 4, f) != 4) {
                Say("TUVO: File '%s' ends early\n", path);
                return false;
            }
            // The file stores blue, green, red and a spare byte; the table keeps red, green, blue.
            h->table[i][0] = entry[2], h->table[i][1] = entry[1], h->table[i][2] = entry[0];
        }
    }
    return true;
}

// One converted pixel (an index or RGB) written in the destination format.
void PutPixel(uint8_t* row, uint32_t x, int format, bool indexed, const uint8_t* src,
              const BmpHeaders* h) {
    uint8_t index = src[0];
    const uint8_t* rgb = indexed ? h->table[index] : src;
    uint8_t r = rgb[0], g = rgb[1], b = rgb[2];
    switch (format) {
        // Two pixels share a byte, the even one in the high half, so the other half is kept when
        // one is written.
        case TUVO_INDEX4:
            if (x & 1) row[x / 2] = uint8_t((row[x / 2] & 0xF0) | (index & 0x0F));
            else row[x / 2] = uint8_t((row[x / 2] & 0x0F) | index << 4);
            break;
        case TUVO_INDEX8: row[x] = index; break;
        case TUVO_RGB555: {
            // Keeps the top five bits of each channel: 255, 128, 8 gives 0x7E01, stored low byte
            // first as 01 7E.
            uint32_t p = uint32_t((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
            row[2 * x] = uint8_t(p), row[2 * x + 1] = uint8_t(p >> 8);
            break;
        }
        case TUVO_RGB565: {
            // Green keeps six bits here: 255, 128, 8 gives 0xFC01.
            uint32_t p = uint32_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
            row[2 * x] = uint8_t(p), row[2 * x + 1] = uint8_t(p >> 8);
            break;
        }
        case TUVO_RGB: row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b; break;
        case TUVO_BGR: row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r; break;
        default: break;  // formats that write nothing
    }
}

}  // namespace

// Overwrites every hook and the buffer size, so a caller's own settings must be made after it.
void TUVO_Init() {
    gTuvoConfig.allocate = HeapAllocate;
    gTuvoConfig.free = TUVO_Free;
    gTuvoConfig.message = Report;
    gTuvoConfig.readBufferSize = kDefaultReadBuffer;
}

// The two hooks must belong together, since blocks from one are released by the other. Change them
// only when no block from the old pair is still to be freed through gTuvoConfig.
void TUVO_SetMemoryHooks(void* (*allocate)(uint32_t, const char*), void (*release)(void*)) {
    gTuvoConfig.allocate = allocate;
    gTuvoConfig.free = release;
}

void TUVO_SetMessageHook(void (*message)(const char*, va_list)) { gTuvoConfig.message = message; }

void TUVO_SetReadBufferSize(uint32_t kilobytes) {
    // Values outside 8 KB to 64 MB are ignored and the old size stays.
    if (kilobytes >= 8 && kilobytes <= 65536) gTuvoConfig.readBufferSize = kilobytes * 1024;
}

void TUVO_Free(void* block) { free(block); }

int TUVO_FormatBPP(int format, int sourceBits) {
    // Indexed by format number; the entry for TUVO_FILE is a filler, as that format takes the
    // source's depth.
    static const int kBits[] = {0, 1, 2, 4, 8, 16, 16, 24, 24, 32, 32};
    if (format < 0 || format > TUVO_BPP32B) return -1;
    return format == TUVO_FILE ? sourceBits : kBits[format];
}

int TUVO_ReadBMPInfo(const char* path, uint32_t* width, uint32_t* height, uint32_t* bits) {
    FILE* f = PlatFopen(path, "rb");
    if (!f) {
        Say("TUVO: Could not open file '%s'\n", path);
        return 0;
    }
    BmpHeaders h;
    bool ok = ReadHeaders(f, path, &h);
    fclose(f);
    if (!ok) return 0;
    // The results are written only on success, and a null pointer skips that one.
    if (width) *width = uint32_t(h.width);
    if (height) *height = uint32_t(h.height);
    if (bits) *bits = h.bits;
    return 1;
}

void* TUVO_LoadBMP(const char* path, void*, void** palette, uint32_t* width, uint32_t* height,
                   uint32_t* bits, int format, int keepBottomUp) {
    if (!gTuvoConfig.allocate) TUVO_Init();
    FILE* f = PlatFopen(path, "rb");
    if (!f) {
        Say("TUVO: Could not open file '%s'\n", path);
        return nullptr;
    }
    BmpHeaders* h = static_cast<BmpHeaders*>(malloc(sizeof(BmpHeaders)));
    uint8_t* dest = nullptr;
    uint8_t* readBuffer = nullptr;
    uint8_t* conversion = nullptr;
    // The single way out after a failure once the file is open. The block pointers start as null,
    // so it releases just what has been taken so far; the headers come from malloc rather than the
    // hook and go back with free.
    auto fail = [&]() -> void* {
        fclose(f);
        if (dest) gTuvoConfig.free(dest);
        if (readBuffer) gTuvoConfig.free(readBuffer);
        if (conversion) gTuvoConfig.free(conversion);
        free(h);
        return nullptr;
    };
    if (!h) {
        Say("TUVO: Out of memory (%d bytes)\n", int(sizeof(BmpHeaders)));
        return fail();
    }
    if (!ReadHeaders(f, path, h)) return fail();
    uint32_t w = uint32_t(h->width), rows = uint32_t(h->height);
    // Set before the format and length checks, so these can be filled in even when the load then
    // returns null.
    if (width) *width = w;
    if (height) *height = rows;
    if (bits) *bits = h->bits;

    int destBits = TUVO_FormatBPP(format, int(h->bits));
    if (destBits < 0) {
        Say("TUVO: Unknown storage format\n");
        return fail();
    }
    // Indexed pictures may widen but not narrow: 8-bit into 4-bit is refused. A 24-bit picture
    // needs a format of 16 bits or more, because no palette is ever made for it.
    if ((h->bits >= 16 && destBits < 16) || (h->bits < 16 && destBits < int(h->bits))) {
        Say("TUVO: Cannot reduce the number of BPP required to store an image ('%s' is %d BPP)\n",
            path, int(h->bits));
        return fail();
    }
    int write = format;
    if (format == TUVO_FILE) write = h->bits == 4 ? TUVO_INDEX4 : h->bits == 8 ? TUVO_INDEX8 : h->bits == 24 ? TUVO_RGB : TUVO_BPP1;
    bool indexed = h->bits <= 8;

    // The rows must be in the file before their room is taken: a header alone cannot ask for a gigabyte.
    uint32_t fileRow = ((h->bits * w + 31) / 32) * 4;
    long rowsAt = ftell(f);
    long fileEnd = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    if (rowsAt < 0 || fileEnd < rowsAt || fseek(f, rowsAt, SEEK_SET) != 0 ||
        uint64_t(fileEnd - rowsAt) < uint64_t(fileRow) * rows) {
        Say("TUVO: File '%s' ends early\n", path);
        return fail();
    }
    // Sides are at most 16384, so none of these sizes can overflow.
    uint32_t destRow = (uint32_t(destBits) * w + 7) / 8;
    uint32_t destSize = destRow * rows;
    dest = static_cast<uint8_t*>(gTuvoConfig.allocate(destSize, "BMP PixData"));
    if (!dest) {
        Say("TUVO: Out of memory (%d bytes)\n", int(destSize));
        return fail();
    }
    // Nothing is left unwritten: the formats that write no pixels hand back zeros.
    memset(dest, 0, destSize);
    // As many whole rows as fit the read buffer, but at least one and no more than the picture
    // has. At the default size, rows of 1920 bytes are read 68 at a time.
    uint32_t band = gTuvoConfig.readBufferSize / fileRow;
    if (band < 1) band = 1;
    if (band > rows) band = rows;
    readBuffer = static_cast<uint8_t*>(gTuvoConfig.allocate(fileRow * band, "Read Buffer"));
    if (!readBuffer) {
        Say("TUVO: Out of memory (%d bytes)\n", int(fileRow * band));
        return fail();
    }
    uint32_t pixelBytes = h->bits == 24 ? 3 : 1;
    conversion = static_cast<uint8_t*>(gTuvoConfig.allocate(w * band * pixelBytes, "TUVO conversion buffer"));
    if (!conversion) {
        Say("TUVO: Out of memory for conversion buffer\n");
        return fail();
    }
    for (uint32_t done = 0; done < rows;) {
        // The last band may be shorter than the others.
        uint32_t n = rows - done < band ? rows - done : band;
        if (fread(readBuffer, 1, size_t(fileRow) * n, f) != size_t(fileRow) * n) {
            Say("TUVO: File '%s' ends early\n", path);
            return fail();
        }
        for (uint32_t i = 0; i < n; i++) {
            const uint8_t* src = readBuffer + size_t(i) * fileRow;
            uint8_t* conv = conversion + size_t(i) * w * pixelBytes;
            if (h->bits == 4) {
                // The high half of each byte is the left pixel of the pair.
                for (uint32_t x = 0; x < w; x++) conv[x] = (x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4;
            } else if (h->bits == 8) {
                memcpy(conv, src, w);
            } else if (h->bits == 24) {
                for (uint32_t x = 0; x < w; x++)
                    conv[3 * x] = src[3 * x + 2], conv[3 * x + 1] = src[3 * x + 1], conv[3 * x + 2] = src[3 * x];
            } else {
                continue;  // 1-bit rows convert nothing
            }
            uint32_t fileRowIndex = done + i;
            // The file's first row is the bottom of the picture, so it goes to the last output row
            // unless keepBottomUp is set.
            uint32_t y = keepBottomUp ? fileRowIndex : rows - 1 - fileRowIndex;
            uint8_t* out = dest + size_t(y) * destRow;
            for (uint32_t x = 0; x < w; x++) PutPixel(out, x, write, indexed, conv + x * pixelBytes, h);
        }
        done += n;
    }
    fclose(f);
    gTuvoConfig.free(readBuffer);
    gTuvoConfig.free(conversion);
    // Set only by a load that got this far; after a failure it still describes the picture before.
    gTuvoColours = h->colours;
    if (indexed && palette && *palette != kTuvoNoPalette) {
        uint32_t bytes = h->colours * 3;
        if (*palette == nullptr) {
            void* block = gTuvoConfig.allocate(bytes, "BMP palette");
            // If the palette block cannot be had, the picture is still returned and the palette
            // word stays null.
            if (block) memcpy(block, h->table, bytes), *palette = block;
            else Say("TUVO: Out of memory (%d bytes)\n", int(bytes));
        } else {
            // The triplets go over the word itself and the bytes after it, so the caller's buffer
            // is what palette points to.
            memcpy(palette, h->table, bytes);
        }
    }
    free(h);
    // The caller owns the pixels and must release them with the free hook.
    return dest;
}
