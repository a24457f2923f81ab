// Tests of FLA2 file images: known streams, the packer's round trip, plain copies, unpacking in
// place, and damaged or garbage streams staying inside their bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/fileimage.h"
#include "core_support.h"
#include "tools/lib/fla2pack.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The size goes in with its low byte first, so 20 is stored as hex 14 00 00 00. It is never
// compared with the stream, which lets the damage tests make the two disagree.
Bytes Image(const Bytes& stream, uint32_t unpacked) {
    Bytes img(8 + stream.size());
    memcpy(img.data(), "FLA2", 4);
    for (int i = 0; i < 4; i++) img[4 + i] = (uint8_t)(unpacked >> (8 * i));
    std::copy(stream.begin(), stream.end(), img.begin() + 8);
    return img;
}

// 4096 literals, then a reference of distance 0 and length 3, then the end.
Bytes FullWindowBack() {
    Bytes s;
    for (int i = 0; i < 4096; i++) {
        // A flag byte precedes each group of eight items and a clear bit marks a literal, so 4096
        // literals make 512 full groups.
        if (i % 8 == 0) s.push_back(0);
        s.push_back((uint8_t)(i * 13 + 1));
    }
    // The last group is full, so a new flag byte is due. 0xC0, read from the top bit, marks two
    // references: 01 00 has length 1 + 2 = 3 and distance 0, and the lone 00 is the end marker.
    s.insert(s.end(), {0xC0, 0x01, 0x00, 0x00});
    return s;
}
Bytes FullWindowBackOut() {
    Bytes o;
    for (int i = 0; i < 4096; i++) o.push_back((uint8_t)(i * 13 + 1));
    o.insert(o.end(), {o[0], o[1], o[2]});
    return o;
}

// Unpacks through the loader's two calls, as the texture-bank loader does.
bool Unpack(const Bytes& img, Bytes* out) {
    uint32_t size = DMAGetSize(img.data(), img.size());
    // The 0xEE fill shows up bytes the loader fails to write. Size 0 can mean a refused image or
    // an empty one; only the result of DMAMemory tells them apart.
    out->assign(size, 0xEE);
    return DMAMemory(out->data(), size, img.data(), img.data() + img.size());
}

class FileImage : public testing::Test {
  protected:
    ScratchInstall install;
    ScratchPool pool;
};

TEST_F(FileImage, StreamExamplesDecode) {
    // In the overlapping case 0x60 marks one literal, then two references. 03 01 copies 5 bytes
    // from distance 1, so each copied byte is the source of the next and 0x41 comes out six times.
    struct Case {
        const char* what;
        Bytes stream;
        Bytes expect;
    } cases[] = {
        {"two literals then the end", {0x20, 0x41, 0x42, 0x00}, {0x41, 0x42}},
        {"overlapping reference of distance 1", {0x60, 0x41, 0x03, 0x01, 0x00}, Bytes(6, 0x41)},
        {"reference before the output reads the cleared window", {0xC0, 0x01, 0x0A, 0x00}, Bytes(3, 0)},
        {"distance 0 is a full window back", FullWindowBack(), FullWindowBackOut()},
    };
    for (const Case& c : cases) {
        Bytes out(8192, 0xEE);
        // Starts true so that a pass needs the decoder itself to clear it.
        bool damaged = true;
        uint32_t n = Decompress(c.stream.data(), c.stream.size(), out.data(), (uint32_t)out.size(), &damaged);
        out.resize(n);
        EXPECT_EQ(out, c.expect) << c.what;
        EXPECT_FALSE(damaged) << c.what;
    }
}

TEST_F(FileImage, PackerRoundTrips) {
    std::mt19937 rng(7);
    Bytes noise(20000);
    for (auto& b : noise) b = (uint8_t)rng();
    Bytes text;
    for (int i = 0; i < 3000; i++) {
        const char* w = i % 3 ? "platform " : "brisko hand ";
        text.insert(text.end(), w, w + strlen(w));
    }
    Bytes farRepeat(9000);
    // The data repeats every 4000 bytes, just inside the 4096-byte window. The added quotient
    // breaks the 256-byte cycle of the product alone: index 0 gives 0, but index 256 gives 1.
    for (size_t i = 0; i < farRepeat.size(); i++) farRepeat[i] = (uint8_t)((i % 4000) * 7 + (i % 4000) / 255);
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x5A}},
        {"a pair that cannot be a reference", {1, 2, 1, 2}},
        {"one long run", Bytes(70000, 0xAB)},
        {"zeros", Bytes(5000, 0)},
        {"noise", noise},
        {"repeated words", text},
        {"repeats near the window's edge", farRepeat},
    };
    for (const Case& c : cases) {
        Bytes img = Fla2Pack(c.data.data(), c.data.size());
        Bytes out;
        EXPECT_TRUE(Unpack(img, &out)) << c.what;
        EXPECT_EQ(out, c.data) << c.what;
    }
    // Index 3 must stay the long run. Eight 17-byte references and their flag byte take 17 bytes
    // for 136 of output, about 8750 for the run, which is under the limit of 10000; literals alone
    // would take 78750.
    Bytes runImg = Fla2Pack(cases[3].data.data(), cases[3].data.size());
    EXPECT_LT(runImg.size(), 70000u / 7) << "a run packs into long references";
}

TEST_F(FileImage, PlainImagesAreCopied) {
    Bytes plain = {'F', 'L', 'A', '3', 1, 2, 3, 4, 5};
    EXPECT_EQ(DMAGetSize(plain.data(), plain.size()), plain.size());
    Bytes out;
    EXPECT_TRUE(Unpack(plain, &out));
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(install.Logged("DMAGetSize : 9"));
    EXPECT_TRUE(install.Logged("DMAMemory:9"));
}

TEST_F(FileImage, UnpacksOverItsOwnImage) {
    Bytes data(3000);
    for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 31 / 7);
    Bytes img = Fla2Pack(data.data(), data.size());
    Bytes buffer(data.size() + img.size());
    memcpy(buffer.data(), img.data(), img.size());
    // The destination starts on the image's own header, so output lands on stream bytes that the
    // decoder may still need. The result is right only if the loader keeps those bytes from being
    // overwritten before they are read.
    ASSERT_TRUE(DMAMemory(buffer.data(), (uint32_t)data.size(), buffer.data(), buffer.data() + img.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
}

TEST_F(FileImage, DamagedStreamsStopInsideTheirBounds) {
    struct Case {
        const char* what;
        Bytes image;
        uint32_t goodBytes;  // bytes that still decode before the damage
    } cases[] = {
        {"no end marker", Image({0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 8), 8},
        {"stream cut inside a reference", Image({0x20, 0x41, 0x42, 0x13}, 20), 2},
        {"stream cut before its first flag", Image({}, 4), 0},
        {"more output than the header says", Image({0x40, 0x41, 0x0F, 0x01, 0x00}, 5), 5},
        {"header says more than the stream holds", Image({0x20, 0x41, 0x42, 0x00}, 10), 2},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_FALSE(Unpack(c.image, &out)) << c.what;
        uint32_t size = (uint32_t)out.size();
        // The rest must read 0, not the 0xEE from Unpack: a cut reference after two literals in a
        // 20-byte image leaves 18 cleared bytes.
        for (uint32_t i = c.goodBytes; i < size; i++) ASSERT_EQ(out[i], 0) << c.what << " byte " << i;
        EXPECT_TRUE(install.Logged("damaged compressed file")) << c.what;
        install.ClearLog();
    }
}

TEST_F(FileImage, GarbageStreamsStayInBounds) {
    // Exact-size buffers, so the address sanitizer catches any stray read or write.
    std::mt19937 rng(3);
    for (int i = 0; i < 2000; i++) {
        Bytes in(rng() % 64);
        for (auto& b : in) b = (uint8_t)rng();
        Bytes out(rng() % 80);
        uint32_t n = Decompress(in.data(), in.size(), out.data(), (uint32_t)out.size(), nullptr);
        EXPECT_LE(n, out.size());
    }
}

TEST_F(FileImage, ShortPackedHeaderIsRefused) {
    Bytes img = {'F', 'L', 'A', '2', 9, 0};
    EXPECT_EQ(DMAGetSize(img.data(), img.size()), 0u);
    uint8_t dest[4] = {7, 7, 7, 7};
    // The tag matches but only two of the four size bytes are there, so the refusal has to come
    // before the first write to dest.
    EXPECT_FALSE(DMAMemory(dest, sizeof dest, img.data(), img.data() + img.size()));
    EXPECT_EQ(dest[0], 7);
    EXPECT_TRUE(install.Logged("too short for its header"));
}

TEST_F(FileImage, AHeaderClaimingMoreThanItsStreamCanHoldIsRefused) {
    Bytes img = Image({0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 256u << 20);
    EXPECT_EQ(DMAGetSize(img.data(), img.size()), 0u);
    EXPECT_TRUE(install.Logged("more than its 17 bytes can hold"));
    // The most a stream can unpack to is still taken at its word.
    Bytes run(1 << 16, 'a');
    // One repeated byte packs about as densely as the format allows, so this catches a size limit
    // that is set too tight.
    Bytes packed = Fla2Pack(run.data(), run.size());
    EXPECT_EQ(DMAGetSize(packed.data(), packed.size()), run.size());
}

TEST_F(FileImage, PlainImageLargerThanItsDestinationIsRefused) {
    Bytes plain(16, 1);
    uint8_t dest[8] = {};
    EXPECT_FALSE(DMAMemory(dest, sizeof dest, plain.data(), plain.data() + plain.size()));
    EXPECT_EQ(dest[0], 0);
}
}  // namespace
