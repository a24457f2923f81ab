// Writing the sound library and reading and writing the WAV files it is made from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dsound.h"

struct SfxEntry {
    std::string name;  // at most 16 characters
    WAVEFORMATEX format;
    std::vector<uint8_t> data;
    uint32_t extra;
};

// The directory of 46-byte entries, then each entry's data in order. False (with a message
// in error) for a name that does not fit or a write that fails.
bool WriteSfxLibrary(const char* path, const std::vector<SfxEntry>& entries, std::string* error);
// Only uncompressed PCM; the format and data chunks are taken, the rest skipped.
bool ReadWav(const char* path, WAVEFORMATEX* format, std::vector<uint8_t>* data, std::string* error);
bool WriteWav(const char* path, const WAVEFORMATEX& format, const std::vector<uint8_t>& data);
WAVEFORMATEX PcmFormat(uint32_t rate, uint16_t channels, uint16_t bits);
