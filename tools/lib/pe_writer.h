// A minimal 32-bit Windows DLL writer for test fixtures: one section holding a function that
// returns an address, an export table and the caller's data, with base relocations.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Data laid out as a module will hold it; address words are kept as offsets into the data and
// become absolute addresses (with a relocation each) when the module is written.
struct ModuleData {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint32_t, uint32_t>> addresses;  // (offset of the word, offset it names)

    uint32_t Add(uint32_t size, uint32_t align = 8);
    void Put8(uint32_t at, uint8_t v) { bytes[at] = v; }
    void Put16(uint32_t at, uint16_t v);
    void Put32(uint32_t at, uint32_t v);
    void PutF32(uint32_t at, float v);
    void PutAddress(uint32_t at, uint32_t target) { addresses.push_back({at, target}); }
};

enum class ExportBody { Optimised, Frame, Other };

struct ModuleOptions {
    std::string exportName = "GetbankAddress";  // empty: no export table
    ExportBody body = ExportBody::Optimised;
    uint32_t returnedOffset = 0;      // the data offset GetbankAddress returns
    bool returnRaw = false;           // return rawReturn as it stands (no relocation)
    uint32_t rawReturn = 0;
};

std::vector<uint8_t> WriteModule(const ModuleData& data, const ModuleOptions& options);
