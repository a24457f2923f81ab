// Turning input changes into record words, and words into the file's bytes.
#include "tools/lib/moowrite.h"

std::vector<uint16_t> MooWords(const std::vector<MooChange>& changes) {
    std::vector<uint16_t> w;
    // Each change tick doubles as the "next change" word of the pair before it.
    for (const MooChange& c : changes) {
        w.push_back(c.tick);
        w.push_back(c.mask);
    }
    w.push_back(0xFFFF);
    return w;
}

std::vector<uint8_t> MooFile(const std::vector<uint16_t>& words, int lengthDelta) {
    uint32_t n = (uint32_t)((int64_t)words.size() * 2 + lengthDelta);
    std::vector<uint8_t> b = {(uint8_t)(n >> 24), (uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n};
    for (uint16_t v : words) {
        b.push_back((uint8_t)(v >> 8));
        b.push_back((uint8_t)v);
    }
    return b;
}
