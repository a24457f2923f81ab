// The CRC-32 table, built on first use, and the hashes of buffers and names.
#include "core/namehash.h"

namespace {
uint32_t gCrcTable[256];
bool gCrcReady = false;
}  // namespace

void InitNameHash() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i << 24;
        for (int b = 0; b < 8; b++) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        gCrcTable[i] = c;
    }
    gCrcReady = true;
}

uint32_t BufferHash(const void* data, uint32_t length) {
    if (!gCrcReady) InitNameHash();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t crc = 0;
    for (uint32_t i = 0; i < length; i++) crc = (crc << 8) ^ gCrcTable[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

uint32_t NameHash(const char* name) {
    if (!gCrcReady) InitNameHash();
    uint32_t crc = 0;
    // Bytes above 0x7F index the table as unsigned values.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); p && *p; p++)
        crc = (crc << 8) ^ gCrcTable[((crc >> 24) ^ *p) & 0xFF];
    return crc;
}
