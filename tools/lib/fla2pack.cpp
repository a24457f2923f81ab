// The packer: a hashed match search over the 4096-byte window, items in groups of eight behind a flag byte.
#include "tools/lib/fla2pack.h"

#include <cstring>

namespace {
// Compresses greedily: at each position the search follows earlier places with the same hash and
// takes the longest match, written as two bytes, or else copies one byte. Group keeps the flag
// bits that tell the two apart.
constexpr size_t kMaxLen = 17;
constexpr size_t kMaxDist = 4095;  // 0 would mean a full window; never needed
constexpr int kChainDepth = 128;
constexpr size_t kHashSize = 1 << 14;

// Item must be called before an item's own bytes are added, since it may first open a new flag
// byte. Starting at 8 makes the first call do so.
struct Group {
    std::vector<uint8_t>* out;
    size_t flagAt = 0;
    int items = 8;
    void Item(bool reference) {
        if (items == 8) {
            flagAt = out->size();
            out->push_back(0);
            items = 0;
        }
        // Bits fill from the top: a reference as third item sets 0x20.
        if (reference) (*out)[flagAt] |= (uint8_t)(0x80 >> items);
        items++;
    }
};

uint32_t Hash3(const uint8_t* p) { return ((p[0] << 8) ^ (p[1] << 4) ^ p[2]) & (kHashSize - 1); }
}  // namespace

std::vector<uint8_t> Fla2Pack(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out = {'F', 'L', 'A', '2', (uint8_t)size, (uint8_t)(size >> 8),
                                (uint8_t)(size >> 16), (uint8_t)(size >> 24)};
    out.reserve(size + size / 8 + 16);
    // head holds the newest position for a hash, prev the one before it; -1 ends a chain.
    std::vector<int64_t> head(kHashSize, -1), prev(size ? size : 1, -1);
    Group g{&out};
    auto insert = [&](size_t pos) {
        if (pos + 2 >= size) return;
        uint32_t h = Hash3(data + pos);
        prev[pos] = head[h];
        head[h] = (int64_t)pos;
    };
    size_t pos = 0;
    while (pos < size) {
        size_t bestLen = 0, bestDist = 0;
        if (pos + 2 < size) {
            int depth = kChainDepth;
            for (int64_t cand = head[Hash3(data + pos)]; cand >= 0 && depth-- > 0; cand = prev[cand]) {
                size_t dist = pos - (size_t)cand;
                // Chains run from newest to oldest, so the rest are farther still.
                if (dist > kMaxDist) break;
                size_t len = 0, most = size - pos < kMaxLen ? size - pos : kMaxLen;
                while (len < most && data[cand + len] == data[pos + len]) len++;
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = dist;
                    if (len == kMaxLen) break;
                }
            }
        }
        // A pair of bytes this close cannot be written (its first byte would be the end marker).
        if (bestLen < 2 || (bestLen == 2 && bestDist < 256)) bestLen = 0;
        if (bestLen >= 2) {
            g.Item(true);
            // Distance 0x123 with length 5 gives 0x13, 0x23.
            out.push_back((uint8_t)(((bestDist >> 4) & 0xF0) | (bestLen - 2)));
            out.push_back((uint8_t)(bestDist & 0xFF));
            // Covered positions are entered too, so later matches can start inside this one.
            for (size_t i = 0; i < bestLen; i++) insert(pos + i);
            pos += bestLen;
        } else {
            g.Item(false);
            out.push_back(data[pos]);
            insert(pos);
            pos++;
        }
    }
    g.Item(true);
    out.push_back(0);  // the end marker
    return out;
}
