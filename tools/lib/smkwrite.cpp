// The Smacker writer: header, frame tables, the four video trees (only the pixel-pair tree
// and the block-type tree are present), and each frame's palette, sound and block bits.
#include "tools/lib/smkwrite.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Bits go out lowest first, as the format reads them.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 8;
    void Bit(uint32_t b) {
        if (used == 8) bytes.push_back(0), used = 0;
        if (b) bytes.back() |= (uint8_t)(1u << used);
        used++;
    }
    void Bits(uint32_t v, int n) {
        for (int i = 0; i < n; i++) Bit((v >> i) & 1);
    }
};

// A code is its branch choices from the root, the first choice in bit 0.
struct Code {
    uint32_t bits = 0;
    int length = 0;
};

void PutCode(BitWriter* w, Code c) {
    for (int i = 0; i < c.length; i++) w->Bit((c.bits >> i) & 1);
}

// A balanced tree over sorted values: 1 a node (its two halves follow), 0 a leaf.
template <typename Leaf>
void PutTree(BitWriter* w, const std::vector<uint32_t>& values, size_t lo, size_t hi, Code path,
             std::map<uint32_t, Code>* codes, Leaf leaf) {
    if (hi - lo == 1) {
        w->Bit(0);
        leaf(values[lo]);
        (*codes)[values[lo]] = path;
        return;
    }
    w->Bit(1);
    size_t mid = lo + (hi - lo) / 2;
    PutTree(w, values, lo, mid, Code{path.bits, path.length + 1}, codes, leaf);
    PutTree(w, values, mid, hi, Code{path.bits | (1u << path.length), path.length + 1}, codes, leaf);
}

// Every tree has at least two leaves: no decoder has to know a code of no bits.
void AtLeastTwo(std::set<uint32_t>* s, uint32_t limit) {
    for (uint32_t v = 0; s->size() < 2 && v < limit; v++) s->insert(v);
}

// One 16-bit tree: its low-byte and high-byte trees, three escape values no leaf has, the
// tree of the values, and the table size a decoder allocates for it.
struct BigTree {
    std::map<uint32_t, Code> codes;
    uint32_t tableBytes = 0;
};

bool PutBigTree(BitWriter* w, std::set<uint32_t> values, BigTree* tree, std::string* error) {
    AtLeastTwo(&values, 65536);
    std::set<uint32_t> lows, highs;
    for (uint32_t v : values) lows.insert(v & 0xFF), highs.insert(v >> 8);
    AtLeastTwo(&lows, 256);
    AtLeastTwo(&highs, 256);
    std::map<uint32_t, Code> lowCodes, highCodes;
    w->Bit(1);  // the tree is present
    for (auto [set, codes] : {std::pair{&lows, &lowCodes}, std::pair{&highs, &highCodes}}) {
        std::vector<uint32_t> v(set->begin(), set->end());
        w->Bit(1);
        PutTree(w, v, 0, v.size(), Code{}, codes, [w](uint32_t b) { w->Bits(b, 8); });
        w->Bit(0);
    }
    uint32_t escapes[3], found = 0;
    for (uint32_t v = 0; v < 65536 && found < 3; v++)
        if (!values.count(v)) escapes[found++] = v;
    if (found < 3) {
        *error = "too many different pixel pairs for one tree";
        return false;
    }
    for (uint32_t e : escapes) w->Bits(e, 16);
    std::vector<uint32_t> v(values.begin(), values.end());
    PutTree(w, v, 0, v.size(), Code{}, &tree->codes, [&](uint32_t x) {
        PutCode(w, lowCodes[x & 0xFF]);
        PutCode(w, highCodes[x >> 8]);
    });
    w->Bit(0);
    // Leaves and nodes, and the three slots of the escapes.
    tree->tableBytes = (uint32_t)(2 * v.size() - 1 + 3) * 4;
    return true;
}

// Block runs of the type codes: index 0..58 are 1..59 blocks, then 128 up to 2048.
uint32_t RunLength(uint32_t index) { return index < 59 ? index + 1 : 128u << (index - 59); }

std::vector<uint32_t> RunIndexes(uint32_t blocks) {
    std::vector<uint32_t> out;
    while (blocks) {
        uint32_t best = 0;
        for (uint32_t i = 0; i < 64; i++)
            if (RunLength(i) <= blocks && RunLength(i) > RunLength(best)) best = i;
        out.push_back(best);
        blocks -= RunLength(best);
    }
    return out;
}

constexpr uint32_t kFullBlock = 1;

uint32_t Pair(const std::vector<uint8_t>& f, size_t at) { return f[at] | (uint32_t)f[at + 1] << 8; }

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; i++) out->push_back((uint8_t)(v >> (8 * i)));
}

}  // namespace

uint64_t SmkFrameMicros(int32_t frameRate) {
    if (frameRate > 0) return (uint64_t)frameRate * 1000;
    if (frameRate < 0) return (uint64_t)(-(int64_t)frameRate) * 10;
    return 100000;
}

bool BuildSmk(const SmkMovie& m, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    if (m.width == 0 || m.height == 0 || m.width % 4 || m.height % 4) {
        *error = "the frame size must be a non-zero multiple of 4";
        return false;
    }
    const size_t pixels = (size_t)m.width * m.height;
    for (const auto& f : m.frames)
        if (f.size() != pixels) {
            *error = "a frame does not hold width x height pixels";
            return false;
        }
    if (m.audioRate && (m.audioChannels < 1 || m.audioChannels > 2 || m.audioRate > 0xFFFFFF)) {
        *error = "the soundtrack must be mono or stereo below 16 MHz";
        return false;
    }
    const uint32_t blocks = (m.width / 4) * (m.height / 4);
    const std::vector<uint32_t> runs = RunIndexes(blocks);

    BitWriter trees;
    trees.Bit(0);  // no mono-block colour map tree
    trees.Bit(0);  // no mono-block colour tree
    std::set<uint32_t> pairs, types;
    for (const auto& f : m.frames)
        for (size_t i = 0; i < pixels; i += 2) pairs.insert(Pair(f, i));
    for (uint32_t r : runs) types.insert(kFullBlock | r << 2);
    BigTree full, type;
    if (!PutBigTree(&trees, pairs, &full, error) || !PutBigTree(&trees, types, &type, error)) return false;

    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> frameTypes;
    uint32_t audioMax = 0;
    const uint64_t micros = SmkFrameMicros(m.frameRate);
    const size_t audioFrames = m.audioRate ? m.audio.size() / m.audioChannels : 0;
    for (size_t n = 0; n < m.frames.size(); n++) {
        std::vector<uint8_t> data;
        uint8_t kind = 0;
        if (n == 0) {
            kind |= 1;
            // 256 new entries of 6-bit channels; the length byte counts 4-byte units.
            std::vector<uint8_t> pal = {0};
            for (int i = 0; i < 768; i++) pal.push_back(m.palette[i] >> 2);
            while (pal.size() % 4) pal.push_back(0);
            pal[0] = (uint8_t)(pal.size() / 4);
            data.insert(data.end(), pal.begin(), pal.end());
        }
        size_t from = m.audioRate ? (size_t)(n * micros * m.audioRate / 1000000) : 0;
        size_t to = m.audioRate ? (size_t)((n + 1) * micros * m.audioRate / 1000000) : 0;
        if (n + 1 == m.frames.size()) to = audioFrames;
        from = std::min(from, audioFrames), to = std::min(to, audioFrames);
        if (to > from) {
            kind |= 2;
            uint32_t bytes = (uint32_t)((to - from) * m.audioChannels * 2);
            audioMax = std::max(audioMax, bytes);
            Put32(&data, bytes + 4);
            for (size_t i = from * m.audioChannels; i < to * m.audioChannels; i++) {
                data.push_back((uint8_t)m.audio[i]);
                data.push_back((uint8_t)((uint16_t)m.audio[i] >> 8));
            }
        }
        BitWriter bits;
        const auto& f = m.frames[n];
        uint32_t block = 0;
        for (uint32_t r : runs) {
            PutCode(&bits, type.codes[kFullBlock | r << 2]);
            for (uint32_t k = 0; k < RunLength(r); k++, block++) {
                size_t x = (block % (m.width / 4)) * 4, y = (block / (m.width / 4)) * 4;
                for (size_t row = 0; row < 4; row++) {
                    size_t at = (y + row) * m.width + x;
                    PutCode(&bits, full.codes[Pair(f, at + 2)]);
                    PutCode(&bits, full.codes[Pair(f, at)]);
                }
            }
        }
        data.insert(data.end(), bits.bytes.begin(), bits.bytes.end());
        while (data.size() % 4) data.push_back(0);
        frames.push_back(std::move(data));
        frameTypes.push_back(kind);
    }

    Put32(out, 0x324B4D53);  // "SMK2"
    Put32(out, m.width);
    Put32(out, m.height);
    Put32(out, (uint32_t)m.frames.size());
    Put32(out, (uint32_t)m.frameRate);
    Put32(out, 0);
    Put32(out, audioMax);
    for (int i = 1; i < 7; i++) Put32(out, 0);
    while (trees.bytes.size() % 4) trees.bytes.push_back(0);
    Put32(out, (uint32_t)trees.bytes.size());
    Put32(out, 16);  // the absent trees' tables
    Put32(out, 16);
    Put32(out, full.tableBytes);
    Put32(out, type.tableBytes);
    uint32_t rate = 0;
    if (m.audioRate) rate = m.audioRate | 0x40000000u | 0x20000000u | (m.audioChannels == 2 ? 0x10000000u : 0);
    Put32(out, rate);
    for (int i = 1; i < 7; i++) Put32(out, 0);
    Put32(out, 0);
    for (const auto& f : frames) Put32(out, (uint32_t)f.size() | 1);  // every frame a key frame
    out->insert(out->end(), frameTypes.begin(), frameTypes.end());
    out->insert(out->end(), trees.bytes.begin(), trees.bytes.end());
    for (const auto& f : frames) out->insert(out->end(), f.begin(), f.end());
    return true;
}

bool WriteSmk(const char* path, const SmkMovie& movie, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!BuildSmk(movie, &bytes, error)) return false;
    FILE* f = fopen(path, "wb");
    if (!f) {
        *error = std::string("cannot write ") + path;
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (!ok) *error = std::string("cannot write ") + path;
    return ok;
}
