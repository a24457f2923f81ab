// Fuzzes the level compiler's text input, and the round trip of what it accepts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/lib/levwrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> image;
    std::string error;
    if (!LevelTextToBinary(text, &image, &error)) return 0;
    // What the compiler wrote, the decompiler reads back to the same bytes.
    std::string back;
    if (!LevelBinaryToText(image, &back, &error)) abort();
    std::vector<uint8_t> again;
    if (!LevelTextToBinary(back, &again, &error) || again != image) abort();
    return 0;
}
