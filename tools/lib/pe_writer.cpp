// Laying out the DLL: its headers, the one section with code, exports and data, and the relocations.
#include "tools/lib/pe_writer.h"

#include <cstring>
#include <map>

namespace {

// Builds a small 32-bit x86 DLL image in memory. A caller reserves blocks in ModuleData with Add,
// fills them with the Put calls, and hands the result to WriteModule. That lays out one section
// first, noting the place of each absolute address as it goes, then turns those places into
// relocation blocks and wraps the section in headers. Add must come before a Put to the same
// bytes, since the Put calls write in place and never grow the buffer.
constexpr uint32_t kImageBase = 0x10000000;
constexpr uint32_t kSectionRva = 0x1000;
constexpr uint32_t kFileAlign = 0x200;
constexpr uint32_t kCodeAt = 0;       // GetbankAddress, within the section
constexpr uint32_t kExportAt = 0x20;  // export directory and its tables
constexpr uint32_t kDataAt = 0x100;   // the caller's data

void W16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void W32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}
// Rounds up by masking low bits, so a must be a power of two: 0x123 to 0x200 gives 0x200.
uint32_t AlignUp(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

}  // namespace

// Returns an offset into the data, not a pointer, so it stays valid when later calls grow the
// vector. Padding and the new block are both zeroed.
uint32_t ModuleData::Add(uint32_t size, uint32_t align) {
    uint32_t at = AlignUp(uint32_t(bytes.size()), align);
    bytes.resize(at + size, 0);
    return at;
}
void ModuleData::Put16(uint32_t at, uint16_t v) { W16(bytes, at, v); }
void ModuleData::Put32(uint32_t at, uint32_t v) { W32(bytes, at, v); }
void ModuleData::PutF32(uint32_t at, float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    W32(bytes, at, bits);
}

std::vector<uint8_t> WriteModule(const ModuleData& data, const ModuleOptions& o) {
    // The section: code, exports, data, then the relocation blocks.
    std::vector<uint8_t> sec(kDataAt + data.bytes.size(), 0);
    memcpy(sec.data() + kDataAt, data.bytes.data(), data.bytes.size());
    std::vector<uint32_t> relocs;  // section offsets of address words
    // Both numbers are data offsets. The word at the first is overwritten with the target's
    // address at the preferred base: target 0x10 becomes 0x10001110.
    for (auto [at, target] : data.addresses) {
        W32(sec, kDataAt + at, kImageBase + kSectionRva + kDataAt + target);
        relocs.push_back(kDataAt + at);
    }
    // A raw return value is a plain number, so it gets no relocation below; an address needs one
    // to survive loading at another base.
    uint32_t returned = o.returnRaw ? o.rawReturn : kImageBase + kSectionRva + kDataAt + o.returnedOffset;
    // push ebp; mov ebp, esp; mov eax, imm32; pop ebp; ret. The immediate starts at byte 4.
    const uint8_t frame[] = {0x55, 0x89, 0xE5, 0xB8, 0, 0, 0, 0, 0x5D, 0xC3};
    const uint8_t other[] = {0x31, 0xC0, 0xC3};  // xor eax, eax; ret
    switch (o.body) {
        case ExportBody::Optimised:
            sec[kCodeAt] = 0xB8;
            W32(sec, kCodeAt + 1, returned);
            sec[kCodeAt + 5] = 0xC3;
            if (!o.returnRaw) relocs.push_back(kCodeAt + 1);
            break;
        case ExportBody::Frame:
            memcpy(sec.data() + kCodeAt, frame, sizeof frame);
            W32(sec, kCodeAt + 4, returned);
            if (!o.returnRaw) relocs.push_back(kCodeAt + 4);
            break;
        case ExportBody::Other:
            memcpy(sec.data() + kCodeAt, other, sizeof other);
            break;
    }
    uint32_t exportSize = 0;
    if (!o.exportName.empty()) {
        uint32_t dir = kExportAt, rva = kSectionRva;
        // The name starts at section offset 0x52, which leaves 174 bytes, terminator included,
        // before the data at 0x100.
        uint32_t funcs = dir + 40, names = funcs + 4, ords = names + 4, name = ords + 2;
        W32(sec, dir + 16, 1);  // ordinal base
        W32(sec, dir + 20, 1);
        W32(sec, dir + 24, 1);
        W32(sec, dir + 28, rva + funcs);
        W32(sec, dir + 32, rva + names);
        W32(sec, dir + 36, rva + ords);
        W32(sec, funcs, rva + kCodeAt);
        W32(sec, names, rva + name);
        W16(sec, ords, 0);
        memcpy(sec.data() + name, o.exportName.c_str(), o.exportName.size() + 1);
        exportSize = name + uint32_t(o.exportName.size()) + 1 - dir;
    }
    // Base relocations, one block per 4 KiB page.
    std::map<uint32_t, std::vector<uint16_t>> pages;
    // The top four bits, 3, mark a full 32-bit fixup and the low twelve give the offset in the
    // page: section offset 0x110 is RVA 0x1110, so page 0x1000 gets entry 0x3110.
    for (uint32_t r : relocs) pages[(kSectionRva + r) & ~0xFFFu].push_back(uint16_t(0x3000 | ((kSectionRva + r) & 0xFFF)));
    uint32_t relocAt = AlignUp(uint32_t(sec.size()), 4), relocSize = 0;
    sec.resize(relocAt);
    for (auto& [page, entries] : pages) {
        // A zero entry is ignored by the loader and keeps the block a multiple of four bytes, so
        // the next header stays aligned.
        if (entries.size() & 1) entries.push_back(0);
        uint32_t block = 8 + uint32_t(entries.size()) * 2, at = uint32_t(sec.size());
        sec.resize(at + block);
        W32(sec, at, page);
        W32(sec, at + 4, block);
        for (size_t i = 0; i < entries.size(); i++) W16(sec, at + 8 + uint32_t(i) * 2, entries[i]);
        relocSize += block;
    }

    uint32_t rawSize = AlignUp(uint32_t(sec.size()), kFileAlign);
    // Memory size counts from the image base in whole pages, while the file size above uses 0x200
    // steps.
    uint32_t imageSize = AlignUp(kSectionRva + uint32_t(sec.size()), 0x1000);
    std::vector<uint8_t> f(kFileAlign + rawSize, 0);
    f[0] = 'M';
    f[1] = 'Z';
    W32(f, 0x3C, 0x40);
    memcpy(f.data() + 0x40, "PE\0\0", 4);
    uint32_t coff = 0x44, opt = coff + 20;
    W16(f, coff, 0x14C);
    W16(f, coff + 2, 1);
    W16(f, coff + 16, 224);
    W16(f, coff + 18, 0x2102);  // executable, 32-bit, DLL
    W16(f, opt, 0x10B);
    W32(f, opt + 28, kImageBase);
    W32(f, opt + 32, 0x1000);
    W32(f, opt + 36, kFileAlign);
    W16(f, opt + 40, 4);
    W32(f, opt + 56, imageSize);
    W32(f, opt + 60, kFileAlign);
    W16(f, opt + 68, 2);  // GUI subsystem
    W32(f, opt + 92, 16);
    if (exportSize) {
        W32(f, opt + 96, kSectionRva + kExportAt);
        W32(f, opt + 100, exportSize);
    }
    if (relocSize) {
        W32(f, opt + 96 + 5 * 8, kSectionRva + relocAt);
        W32(f, opt + 100 + 5 * 8, relocSize);
    }
    // The section header ends at 0x160, within the 0x200 bytes kept for headers.
    uint32_t sh = opt + 224;
    memcpy(f.data() + sh, ".data", 5);
    W32(f, sh + 8, uint32_t(sec.size()));
    W32(f, sh + 12, kSectionRva);
    W32(f, sh + 16, rawSize);
    W32(f, sh + 20, kFileAlign);
    W32(f, sh + 36, 0xE0000060);  // code, data, read, write, execute
    memcpy(f.data() + kFileAlign, sec.data(), sec.size());
    return f;
}
