// Writes "Brisko.cfg" (242 bytes, little-endian) for tests and for the demo install.
#pragma once
#include <cstdint>
#include <vector>

#include "core/config.h"

// The install's defaults: the 3D device, English, alpha textures, the arrow keys and
// a few letters bound.
ConfigValues DefaultConfigValues();
std::vector<uint8_t> EncodeConfig(const ConfigValues& v);
bool WriteConfigFile(const char* hostPath, const ConfigValues& v);
