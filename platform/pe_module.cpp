// Reading a bank module: its headers checked, its sections laid out at our load address, its base
// relocations applied, its exports looked up and the address its entry function returns read.
#include "platform/pe_module.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/plat_log.h"
#include "platform/plat_path.h"

namespace {

// Little-endian fields of the image, read through memcpy (any alignment, any host).
constexpr bool kBigEndianHost = std::endian::native == std::endian::big;

uint16_t ReadLE16(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return kBigEndianHost ? __builtin_bswap16(v) : v;
}

uint32_t ReadLE32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return kBigEndianHost ? __builtin_bswap32(v) : v;
}

void WriteLE32(uint8_t* p, uint32_t v) {
    if (kBigEndianHost) v = __builtin_bswap32(v);
    memcpy(p, &v, 4);
}

constexpr uint32_t kMaxFileSize = 64u << 20;
constexpr uint32_t kMaxImageSize = 64u << 20;
constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMagicPE32 = 0x10B;
constexpr uint16_t kRelocsStripped = 0x0001;
constexpr uint16_t kFileDll = 0x2000;
constexpr uint32_t kMaxExportNames = 4096;


// True when [offset, offset + length) lies within size.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// Single exit for a rejected module: it logs, frees whatever has been built so far and returns
// null, so a caller can write return Refuse(...). Pass null for m while nothing is allocated yet.
// A module whose image is still null is fine too, since free(null) does nothing.
PeModule* Refuse(PeModule* m, const char* label, const char* why) {
    PlatLog("Module %s refused: %s\n", label, why);
    if (m) {
        free(m->image);
        delete m;
    }
    return nullptr;
}

// The address a stand-in loader picks: never the module's own base, so that its base
// relocations are always exercised.
uint32_t ChooseBase(uint32_t preferred) { return preferred == 0x30000000u ? 0x40000000u : 0x30000000u; }

// Walks a chain of blocks: an 8-byte header (page RVA, block size including the header), then
// 16-bit entries with the kind in the top 4 bits and the offset in the low 12. Word 0x3004 on page
// 0x1000 patches the four bytes at RVA 0x1004. On failure the image may be half patched, so the
// caller must discard it.
bool ApplyRelocations(PeModule* m, uint32_t dirRva, uint32_t dirSize, uint32_t delta, const char* label) {
    if (!Fits(dirRva, dirSize, m->imageSize)) {
        PlatLog("Module %s refused: relocation table outside the image\n", label);
        return false;
    }
    // The range check above keeps end within the image size, so this sum cannot wrap. A tail
    // shorter than one 8-byte header is ignored.
    uint32_t at = dirRva, end = dirRva + dirSize;
    while (end - at >= 8) {
        uint32_t page = ReadLE32(m->image + at);
        uint32_t blockSize = ReadLE32(m->image + at + 4);
        // A size below 8 would stop the walk from advancing, and one past the end would read
        // entries outside the table. An even size keeps the entries whole words.
        if (blockSize < 8 || blockSize > end - at || (blockSize & 1)) {
            PlatLog("Module %s refused: bad relocation block at %08X\n", label, at);
            return false;
        }
        for (uint32_t e = at + 8; e + 2 <= at + blockSize; e += 2) {
            uint16_t word = ReadLE16(m->image + e);
            uint32_t type = word >> 12, rva = page + (word & 0xFFF);
            if (type == 0) continue;  // padding
            if (type != 3) {
                PlatLog("Module %s refused: relocation of kind %u\n", label, type);
                return false;
            }
            // The page is tested by itself because the 32-bit sum can wrap: page 0xFFFFF800 with
            // offset 0x900 gives RVA 0x100, which would pass the second test.
            if (page > m->imageSize || !Fits(rva, 4, m->imageSize)) {
                PlatLog("Module %s refused: relocation at %08X outside the image\n", label, rva);
                return false;
            }
            // Unsigned wrap-around makes a move downwards work as well: from 0x50000000 to
            // 0x30000000 delta is 0xE0000000, and 0x50001234 becomes 0x30001234.
            WriteLE32(m->image + rva, ReadLE32(m->image + rva) + delta);
        }
        at += blockSize;
    }
    return true;
}

}  // namespace

// Checks the headers before allocating, then copies headers and sections, and relocates last,
// since the relocation table is read from the laid-out image. Each header field is read only after
// its range is known to lie in the file. Nothing points into f afterwards, so the caller may drop
// the bytes; the returned module is the caller's to pass to PeFreeModule.
PeModule* PeLoadModuleFromMemory(const uint8_t* f, size_t size, const char* label) {
    if (!label) label = "?";
    // 64 bytes is just enough for the 4-byte field at 0x3C read below. Testing the size first also
    // keeps an empty file from being dereferenced.
    if (size < 64 || f[0] != 'M' || f[1] != 'Z') return Refuse(nullptr, label, "not a Windows module");
    if (size > kMaxFileSize) return Refuse(nullptr, label, "file too large");
    uint32_t pe = ReadLE32(f + 0x3C);
    // 24 bytes cover the 4-byte signature and the 20-byte COFF header, so the reads through coff
    // need no further check.
    if (!Fits(pe, 24, size) || memcmp(f + pe, "PE\0\0", 4) != 0) return Refuse(nullptr, label, "no PE header");
    const uint8_t* coff = f + pe + 4;
    if (ReadLE16(coff) != kMachineI386) return Refuse(nullptr, label, "not a 32-bit x86 module");
    uint32_t sections = ReadLE16(coff + 2);
    uint32_t optSize = ReadLE16(coff + 16);
    uint16_t characteristics = ReadLE16(coff + 18);
    if (!(characteristics & kFileDll)) return Refuse(nullptr, label, "not a DLL");
    uint32_t opt = pe + 24;
    // 96 bytes is the fixed part of a PE32 optional header; the reads up to offset 92 below depend
    // on it.
    if (optSize < 96 || !Fits(opt, optSize, size) || ReadLE16(f + opt) != kMagicPE32)
        return Refuse(nullptr, label, "truncated or not a PE32 optional header");
    uint32_t imageBase = ReadLE32(f + opt + 28);
    uint32_t imageSize = ReadLE32(f + opt + 56);
    uint32_t headersSize = ReadLE32(f + opt + 60);
    uint32_t dirCount = ReadLE32(f + opt + 92);
    if (imageSize == 0 || imageSize > kMaxImageSize) return Refuse(nullptr, label, "bad image size");
    // The count is cut to the directories that the optional header has room for: a size of 224
    // leaves (224 - 96) / 8 = 16.
    if (dirCount > (optSize - 96) / 8) dirCount = (optSize - 96) / 8;
    // Only entries 0 (exports) and 5 (base relocations) are used later. A directory the header
    // lacks stays zero, which means none.
    uint32_t dirRva[6] = {}, dirLen[6] = {};
    for (uint32_t d = 0; d < 6 && d < dirCount; d++) {
        dirRva[d] = ReadLE32(f + opt + 96 + d * 8);
        dirLen[d] = ReadLE32(f + opt + 100 + d * 8);
    }
    uint32_t secTable = opt + optSize;
    if (sections == 0 || !Fits(secTable, uint64_t(sections) * 40, size)) return Refuse(nullptr, label, "truncated section table");

    PeModule* m = new PeModule{};
    snprintf(m->name, sizeof m->name, "%s", label);
    // Zero filled, so gaps between sections and the part of a section that has no file data read
    // as zero.
    m->image = static_cast<uint8_t*>(calloc(imageSize, 1));
    if (!m->image) return Refuse(m, label, "out of memory");
    m->imageSize = imageSize;
    m->fileSize = uint32_t(size);
    uint32_t headers = headersSize < size ? headersSize : uint32_t(size);
    if (headers > imageSize) headers = imageSize;
    memcpy(m->image, f, headers);
    for (uint32_t s = 0; s < sections; s++) {
        const uint8_t* sh = f + secTable + s * 40;
        uint32_t vsize = ReadLE32(sh + 8), va = ReadLE32(sh + 12), raw = ReadLE32(sh + 16), rawAt = ReadLE32(sh + 20);
        // File data may be padded past the virtual size, so the smaller of the two is copied:
        // virtual 0x1234 with raw 0x1400 copies 0x1234. With virtual 0x3000 only 0x1400 bytes are
        // copied and the rest stays zero. A virtual size of 0 means the raw size counts.
        uint32_t copy = raw;
        if (vsize && vsize < copy) copy = vsize;
        if (!Fits(va, copy, imageSize))
            return Refuse(m, label, "section outside the image");
        // A section without raw data has no bytes in the file, so its file offset is not checked.
        if (raw && !Fits(rawAt, raw, size)) return Refuse(m, label, "truncated section");
        if (copy) memcpy(m->image + va, f + rawAt, copy);
    }
    // Without relocations the addresses inside the image hold only at its preferred base, so it
    // stays there.
    if (characteristics & kRelocsStripped) {
        m->base = imageBase;
    } else {
        m->base = ChooseBase(imageBase);
        if (dirLen[5] && !ApplyRelocations(m, dirRva[5], dirLen[5], m->base - imageBase, label)) return Refuse(m, label, "bad relocations");
    }
    // Guarantees that base plus any RVA inside the image fits 32 bits, which PeFindExport relies
    // on when it adds them.
    if (uint64_t(m->base) + imageSize > 0x100000000ull) return Refuse(m, label, "image does not fit 32-bit addresses");
    m->exportRva = dirRva[0];
    m->exportSize = dirLen[0];
    return m;
}

PeModule* PeLoadModule(const char* gamePath) {
    FILE* fp = PlatFopen(gamePath, "rb");
    if (!fp) return nullptr;  // the caller says which bank it was
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, fp)) > 0) {
        // Tested before appending, so the buffer never grows beyond the limit whatever the file's
        // length.
        if (bytes.size() + got > kMaxFileSize) {
            fclose(fp);
            return Refuse(nullptr, gamePath, "file too large");
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    fclose(fp);
    // The label is the part after the last slash of either kind: "banks\a.dll" is logged as
    // "a.dll". It points into gamePath, and the loader copies it into the module's name.
    const char* label = gamePath;
    for (const char* p = gamePath; *p; p++)
        if (*p == '\\' || *p == '/') label = p + 1;
    return PeLoadModuleFromMemory(bytes.data(), bytes.size(), label);
}

void PeFreeModule(PeModule* m) {
    if (!m) return;
    free(m->image);
    delete m;
}

// Turns a loaded address into a pointer into the image, valid until PeFreeModule. The base test
// comes first so that the subtraction cannot wrap; an address past the end fails the range check.
const uint8_t* PeAt(const PeModule* m, uint32_t address, uint32_t length) {
    if (!m || address < m->base) return nullptr;
    uint32_t rva = address - m->base;
    return Fits(rva, length, m->imageSize) ? m->image + rva : nullptr;
}

// Name i pairs with entry i of the ordinal table, which in turn indexes the function table. If
// name 2 has ordinal 5 and function 5 is RVA 0x1000, a base of 0x30000000 gives 0x30001000. The
// scan is linear and case-sensitive.
uint32_t PeFindExport(const PeModule* m, const char* name) {
    if (!m) return 0;
    const uint8_t* h = m->image;
    uint32_t dirRva = m->exportRva, dirLen = m->exportSize;
    if (dirLen == 0) return 0;
    // The 40-byte directory is checked apart from the stated length, which may be smaller than
    // that.
    if (!Fits(dirRva, 40, m->imageSize) || !Fits(dirRva, dirLen, m->imageSize)) {
        PlatLog("Module %s: export table outside the image\n", m->name);
        return 0;
    }
    const uint8_t* dir = h + dirRva;
    uint32_t funcs = ReadLE32(dir + 20), names = ReadLE32(dir + 24);
    uint32_t funcAt = ReadLE32(dir + 28), nameAt = ReadLE32(dir + 32), ordAt = ReadLE32(dir + 36);
    // The products are 64-bit because a function count from the file could overflow 32 bits and
    // slip past the check.
    if (names > kMaxExportNames || !Fits(nameAt, names * 4ull, m->imageSize) || !Fits(ordAt, names * 2ull, m->imageSize) ||
        !Fits(funcAt, funcs * 4ull, m->imageSize)) {
        PlatLog("Module %s: export table outside the image\n", m->name);
        return 0;
    }
    size_t nameLen = strlen(name);
    for (uint32_t i = 0; i < names; i++) {
        uint32_t at = ReadLE32(h + nameAt + i * 4);
        // The terminator is compared too, so looking for "Bank" does not match "Bank2".
        if (!Fits(at, nameLen + 1, m->imageSize) || memcmp(h + at, name, nameLen + 1) != 0) continue;
        uint32_t ordinal = ReadLE16(h + ordAt + i * 2);
        if (ordinal >= funcs) return 0;
        uint32_t rva = ReadLE32(h + funcAt + ordinal * 4);
        // An RVA inside the export directory itself leads to the text naming another module's
        // export, not to code.
        if (rva >= dirRva && rva - dirRva < dirLen) {
            PlatLog("Module %s: export %s is forwarded to another module\n", m->name, name);
            return 0;
        }
        if (rva == 0 || rva >= m->imageSize) return 0;
        return m->base + rva;
    }
    return 0;
}

// Matches the function's bytes against known shapes. B8 00 20 00 30 C3 yields 0x30002000.
// Relocation has already adjusted that constant, so it can go straight to PeAt when it lies in the
// image. On failure, including a null module, out is 0.
bool PeReturnedAddress(const PeModule* m, uint32_t address, uint32_t* out) {
    *out = 0;
    // mov eax, imm32; ret
    if (const uint8_t* p = PeAt(m, address, 6); p && p[0] == 0xB8 && p[5] == 0xC3) {
        *out = ReadLE32(p + 1);
        return true;
    }
    // push ebp; mov ebp, esp; mov eax, imm32; pop ebp (or leave); ret
    if (const uint8_t* p = PeAt(m, address, 10);
        p && p[0] == 0x55 && ((p[1] == 0x89 && p[2] == 0xE5) || (p[1] == 0x8B && p[2] == 0xEC)) && p[3] == 0xB8 &&
        (p[8] == 0x5D || p[8] == 0xC9) && p[9] == 0xC3) {
        *out = ReadLE32(p + 4);
        return true;
    }
    PlatLog("Module %s: export at %08X does not simply return an address\n", m ? m->name : "?", address);
    return false;
}
