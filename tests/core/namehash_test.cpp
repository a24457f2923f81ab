// Tests of the name hash against a bit-by-bit CRC: known values, high bytes and zero bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/namehash.h"

namespace {
// Bit by bit, straight from the parameters, to check the table-driven form against.
uint32_t SlowCrc(const uint8_t* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; i++) {
        crc ^= (uint32_t)p[i] << 24;
        for (int b = 0; b < 8; b++) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

TEST(NameHash, KnownVectors) {
    InitNameHash();
    struct Case {
        const char* name;
        uint32_t hash;
    } cases[] = {{"", 0}, {"abc", 0x2C17398C}, {"123456789", 0x89A1897F}};
    for (const Case& c : cases) {
        EXPECT_EQ(NameHash(c.name), c.hash) << c.name;
        EXPECT_EQ(BufferHash(c.name, (uint32_t)strlen(c.name)), c.hash) << c.name;
    }
    EXPECT_NE(NameHash("ABC"), NameHash("abc"));
}

TEST(NameHash, HighBytesIndexUnsigned) {
    InitNameHash();
    const char* names[] = {"\xE9t\xE9", "\xFF", "fadeplane.ndo", "\x80\x81\xFE"};
    for (const char* n : names)
        EXPECT_EQ(NameHash(n), SlowCrc(reinterpret_cast<const uint8_t*>(n), strlen(n))) << n;
}

TEST(NameHash, BufferHashCoversZeroBytes) {
    const uint8_t data[] = {0, 1, 0, 2};
    EXPECT_EQ(BufferHash(data, 4), SlowCrc(data, 4));
    EXPECT_NE(BufferHash(data, 4), BufferHash(data, 3));
}
}  // namespace
