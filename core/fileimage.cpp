// The FLA2 decoder over its 4096-byte window, and sizing and copying plain or packed images.
#include "core/fileimage.h"

#include "core/bytes.h"

#include <cstring>

#include "core/jalloc.h"
#include "core/log.h"

namespace {
// The decoder's window and cursor; one stream at a time.
uint8_t gWindow[kFla2Window];
// Index of the slot the next byte goes into. The mask in Decompress keeps it within 0..4095, so
// that slot also holds the oldest byte in the window.
uint32_t gWindowPos;

}  // namespace

// The null and length tests come first so that memcmp reads no byte outside a short image.
bool IsFla2Image(const void* image, size_t size) {
    return image && size >= 4 && memcmp(image, "FLA2", 4) == 0;
}

// Gives 0 for a packed image whose header is cut short or claims too much, so a caller cannot size
// a buffer from a damaged claim. For example, a 28-byte image has 20 stream bytes, so a claim
// above 20 * 17 / 2 + 17 = 187 is refused.
uint32_t DMAGetSize(const void* image, size_t size) {
    uint32_t result = (uint32_t)size;
    if (IsFla2Image(image, size)) {
        DebugPrintf("Compressed file found");
        if (size < kFla2HeaderBytes) {
            DebugPrintf("Compressed file too short for its header (%u bytes)", (unsigned)size);
            result = 0;
        } else {
            result = GetLE32(static_cast<const uint8_t*>(image) + 4);
            // Two stream bytes give at most 17 bytes out, so a larger claim is a damaged header.
            uint64_t most = (uint64_t)(size - kFla2HeaderBytes) * 17 / 2 + 17;
            if (result > most) {
                DebugPrintf("Compressed file claims %u bytes, more than its %u bytes can hold",
                            (unsigned)result, (unsigned)size);
                result = 0;
            }
        }
    }
    DebugPrintf("DMAGetSize : %d\n", (int)result);
    return result;
}

// Each flag byte governs up to eight items, highest bit first: a 0 bit is one literal byte, a 1
// bit a two-byte back reference. The stream counts as damaged until the end marker is met. An
// output that fills destSize exactly is still whole if the marker comes next.
uint32_t Decompress(const uint8_t* stream, size_t streamSize, uint8_t* destination, uint32_t destSize,
                    bool* damaged) {
    // A reference reaching back before the first output byte reads these zeros rather than what
    // the last stream left.
    memset(gWindow, 0, sizeof gWindow);
    gWindowPos = 0;
    uint32_t out = 0;
    size_t in = 0;
    bool bad = true;
    auto put = [&](uint8_t b) {
        destination[out++] = b;
        gWindow[gWindowPos] = b;
        gWindowPos = (gWindowPos + 1) & (kFla2Window - 1);
    };
    for (;;) {
        if (in >= streamSize) goto done;
        uint8_t flags = stream[in++];
        for (int bit = 7; bit >= 0; bit--) {
            if (in >= streamSize) goto done;
            if (!(flags >> bit & 1)) {
                if (out >= destSize) goto done;
                put(stream[in++]);
                continue;
            }
            uint8_t b1 = stream[in++];
            // A zero first byte is the end marker and has no second byte. A copy of length 2 from
            // a distance below 256 would need that same byte, so the format cannot express one.
            if (b1 == 0) {
                bad = false;
                goto done;
            }
            if (in >= streamSize) goto done;
            uint8_t b2 = stream[in++];
            // The high nibble gives bits 8 to 11 of the distance, the low nibble the length less
            // 2. Bytes 0x13 0x05 mean distance 0x100 + 5 = 261 and length 3 + 2 = 5.
            uint32_t distance = ((uint32_t)(b1 & 0xF0) << 4) + b2;  // 0 is a full window back
            uint32_t length = (b1 & 0x0F) + 2u;
            for (uint32_t i = 0; i < length; i++) {
                if (out >= destSize) goto done;
                // Copied a byte at a time because the source may overlap the output: distance 1
                // repeats the last byte for the whole length.
                put(gWindow[(gWindowPos - distance) & (kFla2Window - 1)]);
            }
        }
    }
done:
    if (damaged) *damaged = bad;
    return out;
}

bool DMAMemory(void* destination, uint32_t destSize, const void* start, const void* end) {
    const uint8_t* s = static_cast<const uint8_t*>(start);
    const uint8_t* e = static_cast<const uint8_t*>(end);
    if ((!destination && destSize) || !s || e < s) {
        DebugPrintf("DMAMemory: no image to copy");
        return false;
    }
    uint32_t n = (uint32_t)(e - s);
    if (!IsFla2Image(s, n)) {
        if (n > destSize) {
            DebugPrintf("DMAMemory: image of %u bytes does not fit %u, refused", n, destSize);
            return false;
        }
        if (n) memmove(destination, s, n);
        DebugPrintf("DMAMemory:%d\n", (int)n);
        return true;
    }
    DebugPrintf("Compressed file found");
    if (n < kFla2HeaderBytes) {
        DebugPrintf("DMAMemory: compressed file too short for its header, refused");
        return false;
    }
    uint32_t unpacked = GetLE32(s + 4);
    // Bounded by both the header's claim and the room given. When the room is the smaller, got
    // cannot reach unpacked and the call returns false.
    uint32_t limit = unpacked < destSize ? unpacked : destSize;
    // The packed bytes are read from a copy, so the destination may overlap the image.
    uint8_t* copy = static_cast<uint8_t*>(Jalloc((int32_t)n, 1, "tempdecomp"));
    if (!copy) return false;
    memcpy(copy, s, n);
    bool damaged = false;
    uint32_t got = Decompress(copy + kFla2HeaderBytes, n - kFla2HeaderBytes,
                              static_cast<uint8_t*>(destination), limit, &damaged);
    Jfree(&copy);
    bool ok = !damaged && got == unpacked;
    if (!ok) {
        DebugPrintf("DMAMemory: damaged compressed file: %u of %u bytes unpacked%s", got, unpacked,
                    damaged ? ", stream broken off" : "");
        if (limit > got) memset(static_cast<uint8_t*>(destination) + got, 0, limit - got);
    }
    DebugPrintf("DMAMemory:%d\n", (int)unpacked);
    return ok;
}
