// Packs data into an FLA2 image ("FLA2", u32 little-endian unpacked size, LZ stream) that the
// game's loader unpacks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> Fla2Pack(const uint8_t* data, size_t size);
