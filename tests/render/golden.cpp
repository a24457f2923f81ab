// Comparing a test picture with its golden PNG; a differing one is written beside it, and
// BRISKO_UPDATE_GOLDEN=1 rewrites the goldens.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>

#include "platform/ddraw.h"
#include "render/raster_fixture.h"

// Compares a picture with a stored PNG, or stores it as the new golden when the environment asks
// for that. ExpectPresentedGolden fetches the last presented frame and hands it to ExpectGolden,
// which works on three bytes a pixel; ExpectGoldenIndex does the same work on one byte a pixel. A
// failed comparison leaves the actual picture beside the golden and lets the calling test go on.
void ExpectGolden(const std::string& name, int w, int h, const std::vector<uint32_t>& rgb) {
    std::string dir = std::string(BRISKO_TEST_DIR) + "/render/golden/";
    std::vector<uint8_t> bytes;
    // Each pixel goes out as red, green, blue, the byte order of the PNG calls, and its top byte
    // is dropped: 0x00112233 becomes 11, 22, 33.
    for (uint32_t p : rgb) bytes.push_back(uint8_t(p >> 16)), bytes.push_back(uint8_t(p >> 8)),
        bytes.push_back(uint8_t(p));
    const char* update = getenv("BRISKO_UPDATE_GOLDEN");
    std::string golden = dir + name + ".png";
    if (update && *update == '1') {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), w, h, 3, bytes.data(), w * 3));
        return;
    }
    int gw = 0, gh = 0, n = 0;
    uint8_t* g = stbi_load(golden.c_str(), &gw, &gh, &n, 3);
    bool same = g && gw == w && gh == h;
    // Stays -1 when the golden is missing or has another size, since no pixel is compared then.
    // Otherwise it counts pixels row by row, so the column is firstBad % w and the row firstBad /
    // w.
    int firstBad = -1;
    for (int i = 0; same && i < w * h * 3; i++)
        if (g[i] != bytes[i]) same = false, firstBad = i / 3;
    if (g) stbi_image_free(g);
    if (!same) {
        std::string actual = dir + name + ".actual.png";
        stbi_write_png(actual.c_str(), w, h, 3, bytes.data(), w * 3);
        ADD_FAILURE() << name << " differs from its golden (first pixel " << firstBad
                      << "); wrote " << actual;
    }
}

// One channel: the palette index of each pixel.
void ExpectGoldenIndex(const std::string& name, int w, int h, const std::vector<uint8_t>& indices) {
    std::string dir = std::string(BRISKO_TEST_DIR) + "/render/golden/";
    std::string golden = dir + name + ".png";
    const char* update = getenv("BRISKO_UPDATE_GOLDEN");
    if (update && *update == '1') {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), w, h, 1, indices.data(), w));
        return;
    }
    int gw = 0, gh = 0, n = 0;
    uint8_t* g = stbi_load(golden.c_str(), &gw, &gh, &n, 1);
    // The size of indices is checked before the loop reads w * h entries from it.
    bool same = g && gw == w && gh == h && int(indices.size()) == w * h;
    int firstBad = -1;
    for (int i = 0; same && i < w * h; i++)
        if (g[i] != indices[i]) same = false, firstBad = i;
    if (g) stbi_image_free(g);
    if (!same) {
        std::string actual = dir + name + ".actual.png";
        stbi_write_png(actual.c_str(), w, h, 1, indices.data(), w);
        ADD_FAILURE() << name << " differs from its golden (first pixel " << firstBad << "); wrote " << actual;
    }
}

void ExpectPresentedGolden(const std::string& name) {
    PresentedFrame frame;
    ASSERT_TRUE(DDCopyPresentedFrame(&frame));
    ExpectGolden(name, frame.width, frame.height, frame.rgb);
}
