// File images that may be stored packed (FLA2: "FLA2", u32 unpacked size, then an LZ stream
// with a 4096-byte window). The loaders size their destination and copy through these.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kFla2HeaderBytes = 8;
constexpr uint32_t kFla2Window = 4096;

bool IsFla2Image(const void* image, size_t size);
// The bytes the image takes once unpacked: the header's size for a packed image, else size.
// A packed image too short to hold its header gives 0.
uint32_t DMAGetSize(const void* image, size_t size);
// Copies the image between start and end to destination (destSize bytes, as DMAGetSize gave),
// unpacking a packed one. False when the packed stream was damaged; what could be unpacked
// is kept and the rest of the destination is zeroed.
bool DMAMemory(void* destination, uint32_t destSize, const void* start, const void* end);
// Decodes a packed stream (the bytes after the header) into destination. Stops at the end
// marker, at the end of the input and at destSize; *damaged (may be null) tells which.
uint32_t Decompress(const uint8_t* stream, size_t streamSize, uint8_t* destination, uint32_t destSize,
                    bool* damaged);
