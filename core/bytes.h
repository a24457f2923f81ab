// Fields of file images by their stated byte order, read byte by byte (no struct overlays).
#pragma once
#include <cstdint>
#include <cstring>

#include "core/types.h"

inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline int16_t GetLEI16(const uint8_t* p) { return int16_t(GetLE16(p)); }
inline uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline float GetLEF32(const uint8_t* p) {
    uint32_t bits = GetLE32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}
// Three floats: x, y, z.
inline Vec3 GetLEVec3(const uint8_t* p) { return {GetLEF32(p), GetLEF32(p + 4), GetLEF32(p + 8)}; }
inline uint16_t GetBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t GetBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void SetLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void SetLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}
