// Names of models, nodes and textures are found by a CRC-32 of their bytes.
#pragma once
#include <cstddef>
#include <cstdint>

void InitNameHash();
// CRC-32, polynomial 0x04C11DB7, most significant bit first, initial 0, no final inversion.
uint32_t NameHash(const char* name);
uint32_t BufferHash(const void* data, uint32_t length);
