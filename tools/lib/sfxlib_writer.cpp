// The library's entry table and sample data, and WAV files read and written chunk by chunk.
#include "tools/lib/sfxlib_writer.h"

#include "core/bytes.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds whole files in memory as little-endian bytes and writes them out in one go, and takes WAV
// files apart again. ReadWav yields the format and samples that an SfxEntry carries, and
// WriteSfxLibrary lays those entries out as a directory followed by the data. The writers share
// the small Put helpers, which append at the end of the vector, so the order of the calls is the
// file layout.
void PutU16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// Appends 18 bytes field by field, so the layout does not depend on how the compiler pads the
// struct.
void PutFormat(std::vector<uint8_t>* out, const WAVEFORMATEX& f) {
    PutU16(out, f.wFormatTag);
    PutU16(out, f.nChannels);
    PutU32(out, f.nSamplesPerSec);
    PutU32(out, f.nAvgBytesPerSec);
    PutU16(out, f.nBlockAlign);
    PutU16(out, f.wBitsPerSample);
    PutU16(out, f.cbSize);
}

}  // namespace

// Derives the two dependent fields: 16-bit stereo at 22050 Hz gives a block of 2 * 16 / 8 = 4
// bytes and 88200 bytes a second.
WAVEFORMATEX PcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    uint16_t align = (uint16_t)(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

bool WriteSfxLibrary(const char* path, const std::vector<SfxEntry>& entries, std::string* error) {
    std::vector<uint8_t> out;
    PutU32(&out, (uint32_t)entries.size());
    // Data starts after the count and the directory. An entry is 16 name + 18 format + 3 * 4 bytes
    // = 46, so with two entries the first sample lies at 4 + 92 = 96.
    uint64_t offset = 4 + 46ull * entries.size();
    for (const SfxEntry& e : entries) {
        if (e.name.empty() || e.name.size() > 16) {
            *error = "sample name '" + e.name + "' does not fit the 16-byte field";
            return false;
        }
        // The sum is kept in 64 bits so that it cannot wrap before this test; the offset stored
        // below then fits its 32-bit field.
        if (offset + e.data.size() > 0xFFFFFFFFull) {
            *error = "library grows past 4 GiB";
            return false;
        }
        // Shorter names are padded with zeros; one of exactly 16 characters fills the field and
        // has no terminator.
        uint8_t name[16] = {};
        memcpy(name, e.name.data(), e.name.size());
        out.insert(out.end(), name, name + 16);
        PutFormat(&out, e.format);
        PutU32(&out, (uint32_t)e.data.size());
        PutU32(&out, (uint32_t)offset);
        PutU32(&out, e.extra);
        offset += e.data.size();
    }
    // Must follow the same order as the directory loop, since the offsets were added up in that
    // order.
    for (const SfxEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    FILE* f = fopen(path, "wb");
    if (!f) {
        *error = std::string("cannot write ") + path;
        return false;
    }
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the expression so the file is closed even after a short write, and a
    // failed final flush counts as an error too.
    ok = fclose(f) == 0 && ok;
    if (!ok) *error = std::string("write failed on ") + path;
    return ok;
}

bool ReadWav(const char* path, WAVEFORMATEX* format, std::vector<uint8_t>* data, std::string* error) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        *error = std::string("cannot open ") + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) || memcmp(bytes.data() + 8, "WAVE", 4)) {
        *error = std::string(path) + " is not a WAV file";
        return false;
    }
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = GetLE32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        // The loop condition keeps at + 8 within the file, so this subtraction cannot wrap below
        // zero.
        if (size > bytes.size() - at - 8) {
            *error = std::string(path) + ": a chunk runs past the end of the file";
            return false;
        }
        // Only the 16 common bytes are read; any extension is ignored and cbSize is set to 0.
        if (!memcmp(&bytes[at], "fmt ", 4) && size >= 16) {
            *format = {GetLE16(body), GetLE16(body + 2), GetLE32(body + 4), GetLE32(body + 8), GetLE16(body + 12), GetLE16(body + 14), 0};
            haveFormat = true;
        } else if (!memcmp(&bytes[at], "data", 4)) {
            data->assign(body, body + size);
            haveData = true;
        }
        // Chunks are padded to an even length that the size field leaves out: a size of 5 moves on
        // by 14 bytes.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        *error = std::string(path) + " lacks its format or its data";
        return false;
    }
    if (format->wFormatTag != WAVE_FORMAT_PCM) {
        *error = std::string(path) + " is not uncompressed PCM";
        return false;
    }
    return true;
}

bool WriteWav(const char* path, const WAVEFORMATEX& format, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    PutU32(&out, (uint32_t)(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(&out, 16);
    PutU16(&out, format.wFormatTag);
    PutU16(&out, format.nChannels);
    PutU32(&out, format.nSamplesPerSec);
    PutU32(&out, format.nAvgBytesPerSec);
    PutU16(&out, format.nBlockAlign);
    PutU16(&out, format.wBitsPerSample);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(&out, (uint32_t)data.size());
    out.insert(out.end(), data.begin(), data.end());
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    return fclose(f) == 0 && ok;
}
