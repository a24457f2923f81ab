// Builds demo input records (".moo"): a big-endian byte count, then big-endian words — the
// first change tick, then (button mask, next change tick) pairs, ended by a tick of 0xFFFF.
#pragma once
#include <cstdint>
#include <vector>

struct MooChange {
    uint16_t tick;  // the level tick the mask takes effect
    uint16_t mask;  // raw pad buttons
};

// Changes in tick order; the record ends after the last one.
std::vector<uint16_t> MooWords(const std::vector<MooChange>& changes);
// The file bytes; lengthDelta skews the stored byte count (for tests of damaged records).
std::vector<uint8_t> MooFile(const std::vector<uint16_t>& words, int lengthDelta = 0);
