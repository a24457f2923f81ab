// The image library: every storage format from every source depth it reads, and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/tuvo.h"
#include "support/temp_dir.h"
#include "tools/lib/texwrite.h"

namespace {

// Writes small BMP files to a temporary folder, loads them through the TUVO library and checks
// pixels, palettes, sizes and messages. The message hook appends to gMessages, so a test clears it
// before a load whose text it checks. Load copies the library's buffers into vectors and frees
// them at once. Many tests share one 3 x 2 picture, whose expected bytes derive from kIndices and
// kPalette. TUVO_Init runs before and after each test because the hooks and the read buffer size
// are settings of the whole library.
std::string gMessages;
void Capture(const char* format, va_list args) {
    char text[1024];
    // A longer message is cut to 1023 characters and still terminated.
    vsnprintf(text, sizeof text, format, args);
    gMessages += text;
}

struct Tuvo : testing::Test {
    TempDir dir;
    void SetUp() override {
        TUVO_Init();
        TUVO_SetMessageHook(Capture);
        gMessages.clear();
    }
    void TearDown() override { TUVO_Init(); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir / name;
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    struct Loaded {
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> palette;
        uint32_t w = 0, h = 0, bits = 0;
        bool ok = false;
    };
    // The library returns a bare pointer, so the caller says in bytes how much to copy; more than
    // the picture holds would read past its buffer. With 0 no pixels are copied and only ok, the
    // sizes and the palette tell anything.
    Loaded Load(const std::string& path, int format, int bottomUp = 0, size_t bytes = 0) {
        Loaded l;
        void* pal = nullptr;
        void* p = TUVO_LoadBMP(path.c_str(), nullptr, &pal, &l.w, &l.h, &l.bits, format, bottomUp);
        l.ok = p != nullptr;
        if (p) l.pixels.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + bytes);
        // The palette's length comes from the library's global colour count, three bytes to a
        // colour, so it is read straight after the load.
        if (pal) l.palette.assign(static_cast<uint8_t*>(pal), static_cast<uint8_t*>(pal) + gTuvoColours * 3);
        TUVO_Free(p);
        TUVO_Free(pal);
        return l;
    }
};

// A 3 x 2 picture, top row A B C, bottom row C A B.
const uint8_t kA[3] = {255, 128, 8}, kB[3] = {0, 255, 0}, kC[3] = {16, 32, 200};
const std::vector<uint8_t> kPalette = {255, 128, 8, 0, 255, 0, 16, 32, 200};
const std::vector<uint8_t> kIndices = {0, 1, 2, 2, 0, 1};
std::vector<uint8_t> Rgb() {
    std::vector<uint8_t> v;
    for (int i : kIndices) v.insert(v.end(), &kPalette[3 * i], &kPalette[3 * i + 3]);
    return v;
}
// Pads the three colours to the full table of the depth: 2, 16 or 256 entries of three bytes, so
// 6, 48 or 768. One bit has room for two colours only, and C drops out.
std::vector<uint8_t> Bmp(int bits) {
    if (bits == 24) return WriteBmp(3, 2, 24, Rgb(), {});
    std::vector<uint8_t> pal = kPalette;
    pal.resize(bits == 1 ? 6 : bits == 4 ? 48 : 768, 0);
    return WriteBmp(3, 2, bits, kIndices, pal);
}
// Low byte first, as the 16-bit pixels lie in memory: 0x7E01 becomes 01 7E.
std::vector<uint8_t> U16s(std::initializer_list<uint16_t> v) {
    std::vector<uint8_t> out;
    for (uint16_t p : v) out.push_back(uint8_t(p)), out.push_back(uint8_t(p >> 8));
    return out;
}

// Each case names a source depth, a storage format and the bytes wanted. The 16-bit words keep the
// top bits of each channel: A is 255, 128, 8, so 5-5-5 gives 31 << 10 | 16 << 5 | 1 = 0x7E01, and
// 5-6-5 gives 31 << 11 | 32 << 5 | 1 = 0xFC01.
TEST_F(Tuvo, EveryStorageFormatFromEverySourceGivesItsPixels) {
    // 5-5-5 and 5-6-5 of A, B and C.
    const uint16_t a5 = 0x7E01, b5 = 0x03E0, c5 = 0x0899, a6 = 0xFC01, b6 = 0x07E0, c6 = 0x1119;
    std::vector<uint8_t> bgr;
    for (int i : kIndices) bgr.insert(bgr.end(), {kPalette[3 * i + 2], kPalette[3 * i + 1], kPalette[3 * i]});
    // For cases that load but give cleared pixels. The sizes are six pixels at one, two and four
    // bytes each.
    const std::vector<uint8_t> zeros6(6, 0), zeros12(12, 0), zeros24(24, 0);
    struct Case {
        int bits, format;
        std::vector<uint8_t> want;  // empty: the load fails
    } cases[] = {
        {24, TUVO_FILE, Rgb()},
        {24, TUVO_RGB, Rgb()},
        {24, TUVO_BGR, bgr},
        {24, TUVO_RGB555, U16s({a5, b5, c5, c5, a5, b5})},
        {24, TUVO_RGB565, U16s({a6, b6, c6, c6, a6, b6})},
        {24, TUVO_BPP32A, zeros24},
        {24, TUVO_INDEX8, {}},
        {24, TUVO_INDEX4, {}},
        {8, TUVO_FILE, kIndices},
        {8, TUVO_INDEX8, kIndices},
        {8, TUVO_RGB, Rgb()},
        {8, TUVO_BGR, bgr},
        {8, TUVO_RGB555, U16s({a5, b5, c5, c5, a5, b5})},
        {8, TUVO_RGB565, U16s({a6, b6, c6, c6, a6, b6})},
        {8, TUVO_INDEX4, {}},
        {4, TUVO_FILE, {0x01, 0x20, 0x20, 0x10}},
        {4, TUVO_INDEX4, {0x01, 0x20, 0x20, 0x10}},  // the odd last pixel in a high nibble
        {4, TUVO_INDEX8, kIndices},
        {4, TUVO_RGB, Rgb()},
        {4, TUVO_RGB565, U16s({a6, b6, c6, c6, a6, b6})},
        {4, TUVO_BPP1, {}},
        {1, TUVO_BPP1, {0, 0}},
        {1, TUVO_BPP2, {0, 0}},
        {4, TUVO_BPP32B, zeros24},
        {1, TUVO_FILE, {0, 0}},
        {1, TUVO_INDEX8, zeros6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " format " + std::to_string(c.format));
        std::string path = Write("p" + std::to_string(c.bits) + ".bmp", Bmp(c.bits));
        gMessages.clear();
        Loaded l = Load(path, c.format, 0, c.want.size());
        ASSERT_EQ(l.ok, !c.want.empty()) << gMessages;
        // Size and depth are filled in even when the format is refused, so these checks come
        // before the early continue.
        EXPECT_EQ(l.w, 3u);
        EXPECT_EQ(l.h, 2u);
        EXPECT_EQ(l.bits, uint32_t(c.bits));
        if (c.want.empty()) {
            EXPECT_NE(gMessages.find("TUVO: Cannot reduce the number of BPP required to store an image ('" + path +
                                     "' is " + std::to_string(c.bits) + " BPP)"),
                      std::string::npos)
                << gMessages;
            continue;
        }
        EXPECT_EQ(l.pixels, c.want);
        if (c.bits <= 8) {
            ASSERT_GE(l.palette.size(), 6u);
            // Only the first two colours are compared, since a 1-bit table has no third.
            EXPECT_EQ(std::vector<uint8_t>(l.palette.begin(), l.palette.begin() + 6),
                      std::vector<uint8_t>(kPalette.begin(), kPalette.begin() + 6));
        } else {
            EXPECT_TRUE(l.palette.empty());
        }
    }
}

TEST_F(Tuvo, BottomUpRowsAndTheColourTable) {
    std::string path = Write("p.bmp", Bmp(8));
    Loaded l = Load(path, TUVO_INDEX8, 1, 6);
    // Bottom-up puts the lower row first: C A B, then A B C.
    EXPECT_EQ(l.pixels, (std::vector<uint8_t>{2, 0, 1, 0, 1, 2}));
    EXPECT_EQ(l.palette.size(), 768u) << "2^8 entries when the file does not count them";

    // Colours used 0 in the header: still a 256-entry table before the rows.
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; i++) pal[3 * i] = uint8_t(i), pal[3 * i + 1] = uint8_t(255 - i), pal[3 * i + 2] = 7;
    std::vector<uint8_t> bmp = WriteBmp(2, 1, 8, {200, 3}, pal);
    // Byte 46 is the colours-used field: 14 bytes of file header plus 32 into the information
    // header.
    memset(&bmp[46], 0, 4);
    Loaded c = Load(Write("c.bmp", bmp), TUVO_RGB, 0, 6);
    // Entry i is (i, 255 - i, 7), so index 200 gives 200, 55, 7 and index 3 gives 3, 252, 7.
    EXPECT_EQ(c.pixels, (std::vector<uint8_t>{200, 55, 7, 3, 252, 7}));

    // The palette word: -1 gives none back, a word of our own receives the triplets in place.
    void* none = kTuvoNoPalette;
    void* p = TUVO_LoadBMP(path.c_str(), nullptr, &none, nullptr, nullptr, nullptr, TUVO_INDEX8, 0);
    EXPECT_EQ(none, kTuvoNoPalette);
    TUVO_Free(p);
    uint8_t inPlace[768];
    // The first bytes of the array are themselves read as the palette word. Filled with 0x55 they
    // are neither null, which asks for a new palette, nor -1, so the triplets are written over
    // them.
    memset(inPlace, 0x55, sizeof inPlace);
    p = TUVO_LoadBMP(path.c_str(), nullptr, reinterpret_cast<void**>(inPlace), nullptr, nullptr, nullptr, TUVO_INDEX8, 0);
    EXPECT_EQ(0, memcmp(inPlace, kPalette.data(), 9));
    TUVO_Free(p);
}

TEST_F(Tuvo, RowsReadInBandsOfTheReadBuffer) {
    // 3000 pixels of 24 bits: one row does not fit 8 KB, so each band holds one row.
    const int w = 3000, h = 5;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) rgb.insert(rgb.end(), {uint8_t(x), uint8_t(y * 40), uint8_t(x >> 8)});
    // Each row takes 3000 * 3 = 9000 bytes, more than 8192; the whole picture is 45000 and fits
    // into 128 KB.
    std::string path = Write("wide.bmp", WriteBmp(w, h, 24, rgb, {}));
    // The order matters: 4 KB is ignored, so the second pass runs with the 8 KB still in force.
    for (uint32_t kb : {8u, 4u, 128u}) {
        TUVO_SetReadBufferSize(kb);
        Loaded l = Load(path, TUVO_RGB, 0, rgb.size());
        EXPECT_EQ(l.pixels, rgb) << kb << " KB";
    }
    EXPECT_EQ(gTuvoConfig.readBufferSize, 131072u) << "sizes below 8 KB are ignored";
    uint32_t iw = 0, ih = 0, ib = 0;
    EXPECT_EQ(TUVO_ReadBMPInfo(path.c_str(), &iw, &ih, &ib), 1);
    // Folds the three results into one number, 30000524, so a single comparison covers them.
    EXPECT_EQ(iw * 10000 + ih * 100 + ib, 3000u * 10000 + 5 * 100 + 24);
}

TEST_F(Tuvo, FormatBitsAndUnknownFormats) {
    const int bits[] = {8, 1, 2, 4, 8, 16, 16, 24, 24, 32, 32};
    // The table is indexed by format number. Format 0 keeps the depth of the source, hence 8 here
    // and 24 below.
    for (int f = 0; f <= 10; f++) EXPECT_EQ(TUVO_FormatBPP(f, 8), bits[f]) << f;
    EXPECT_EQ(TUVO_FormatBPP(0, 24), 24);
    EXPECT_EQ(TUVO_FormatBPP(11, 8), -1);
    EXPECT_EQ(TUVO_FormatBPP(-1, 8), -1);
    Loaded l = Load(Write("p.bmp", Bmp(8)), 11);
    EXPECT_FALSE(l.ok);
    EXPECT_NE(gMessages.find("TUVO: Unknown storage format\n"), std::string::npos);
}

TEST_F(Tuvo, MalformedFilesAreRefusedWithTheirReason) {
    // Overwrites bytes in a copy and leaves the length alone, so the patch must lie inside the
    // file. The offsets used are 14 for the header size, 18 width, 22 height, 28 bits per pixel,
    // 30 compression and 46 colours used, with numbers low byte first: 2C 01 is 300.
    auto patch = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        memcpy(&b[at], bytes.data(), bytes.size());
        return b;
    };
    // This file has 54 bytes of headers, 256 table entries of four bytes and two rows padded to
    // four. Cutting three bytes therefore breaks the last row, and stopping at 100 breaks the
    // table.
    std::vector<uint8_t> good = Bmp(8);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"not BM", patch(good, 0, {'B', 'A'}), "does not appear to be a valid BMP file"},
        {"too short for its headers", std::vector<uint8_t>(good.begin(), good.begin() + 30), "does not appear to be a valid BMP file"},
        {"short core header", patch(good, 14, {12, 0, 0, 0}), "information header of 12 bytes"},
        {"16 bits", patch(Bmp(24), 28, {16, 0}), "is 16 BPP, which cannot be read"},
        {"32 bits", patch(Bmp(24), 28, {32, 0}), "is 32 BPP, which cannot be read"},
        {"run-length packed", patch(good, 30, {1, 0, 0, 0}), "is compressed"},
        {"zero width", patch(good, 18, {0, 0, 0, 0}), "has a size of 0 x 2"},
        {"top-down rows", patch(good, 22, {0xFE, 0xFF, 0xFF, 0xFF}), "has a size of 3 x -2"},
        {"huge", patch(good, 18, {0, 0, 0, 0x40}), "has a size of"},
        {"300 colours", patch(good, 46, {0x2C, 0x01, 0, 0}), "has 300 colours"},
        {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 3), "ends early"},
        {"colour table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100), "ends early"},
    };
    for (const Case& c : cases) {
        gMessages.clear();
        std::string path = Write("bad.bmp", c.bytes);
        Loaded l = Load(path, TUVO_RGB565, 0, 12);
        EXPECT_FALSE(l.ok) << c.what;
        EXPECT_NE(gMessages.find(c.message), std::string::npos) << c.what << ": " << gMessages;
        EXPECT_NE(gMessages.find(path), std::string::npos) << c.what;
    }
    gMessages.clear();
    EXPECT_FALSE(Load(dir / "missing.bmp", TUVO_RGB565).ok);
    EXPECT_EQ(gMessages, "TUVO: Could not open file '" + (dir / "missing.bmp") + "'\n");
    EXPECT_EQ(TUVO_ReadBMPInfo((dir / "missing.bmp").c_str(), nullptr, nullptr, nullptr), 0);

    // A longer information header (a later version of it) is read past, not refused.
    std::vector<uint8_t> v4 = good;
    v4[14] = 108;
    // The header grows from 40 to 108 bytes, so 68 zeros go in where it used to end, at 14 + 40 =
    // 54. The colour table and rows move back by as much.
    v4.insert(v4.begin() + 54, 68, 0);
    Loaded l = Load(Write("v4.bmp", v4), TUVO_INDEX8, 0, 6);
    EXPECT_TRUE(l.ok) << gMessages;
    EXPECT_EQ(l.pixels, kIndices);
}

int gFailTag = 0;
// Refuses just the allocation whose tag gFailTag selects and serves the others from malloc. The
// index must stay within 0 to 3.
void* FailingAllocate(uint32_t size, const char* tag) {
    static const char* kTags[] = {"BMP PixData", "Read Buffer", "TUVO conversion buffer", "BMP palette"};
    return strcmp(tag, kTags[gFailTag]) == 0 ? nullptr : malloc(size);
}

TEST_F(Tuvo, OutOfMemoryAtEachAllocation) {
    std::string path = Write("p.bmp", Bmp(8));
    // The amounts follow from the 3 x 2 picture: 6 one-byte pixels, 8 bytes for two rows padded to
    // four, and 256 * 3 = 768 for the palette.
    const char* messages[] = {"TUVO: Out of memory (6 bytes)\n", "TUVO: Out of memory (8 bytes)\n",
                              "TUVO: Out of memory for conversion buffer\n", "TUVO: Out of memory (768 bytes)\n"};
    TUVO_SetMemoryHooks(FailingAllocate, TUVO_Free);
    // The loop leaves gFailTag at 4, past the tag table, so nothing may be loaded through this
    // hook afterwards.
    for (gFailTag = 0; gFailTag < 4; gFailTag++) {
        gMessages.clear();
        Loaded l = Load(path, TUVO_INDEX8, 0, 6);
        EXPECT_EQ(gMessages, messages[gFailTag]);
        // Without its palette the load still succeeds.
        EXPECT_EQ(l.ok, gFailTag == 3);
        // Empty in each round: the first three loads fail, and the last is the one refused its
        // palette.
        EXPECT_TRUE(l.palette.empty());
    }
}

uint64_t gAskedBytes = 0;
void* CountingAllocate(uint32_t size, const char*) {
    // Adds up what is asked for and subtracts nothing on a free, so the sum is an upper bound on
    // the memory held at once.
    gAskedBytes += size;
    return malloc(size);
}

// A header that promises the largest picture but brings no rows takes no room for them.
TEST_F(Tuvo, AHugeHeaderWithoutRowsTakesNoMemory) {
    std::vector<uint8_t> huge = Bmp(24);
    const uint8_t side[4] = {0, 0x40, 0, 0};  // 16384
    // Width and height both become 16384, while the file keeps the few row bytes of a 3 x 2
    // picture.
    memcpy(&huge[18], side, 4);
    memcpy(&huge[22], side, 4);
    TUVO_SetMemoryHooks(CountingAllocate, TUVO_Free);
    gMessages.clear();
    gAskedBytes = 0;
    std::string path = Write("huge.bmp", huge);
    EXPECT_FALSE(Load(path, TUVO_RGB565, 0, 12).ok);
    EXPECT_NE(gMessages.find("ends early"), std::string::npos) << gMessages;
    // At two bytes a pixel the promised picture would need 512 MB; the load has to notice the
    // short file before asking for even 1 MB.
    EXPECT_LT(gAskedBytes, 1u << 20);
}

}  // namespace
