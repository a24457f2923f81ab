// Loading a module, looking up an export and freeing it, for the 32-bit Windows DLLs that hold
// object banks. The module is read as data: its sections are laid out as they would be in memory
// at a 32-bit load address of ours, its base relocations applied, and its code is never run.
#pragma once
#include <cstddef>
#include <cstdint>

struct PeModule {
    uint8_t* image;      // the laid-out image, imageSize bytes
    uint32_t imageSize;
    uint32_t base;       // the 32-bit address the image is loaded at
    uint32_t fileSize;
    uint32_t exportRva;  // the export directory, 0 when there is none
    uint32_t exportSize;
    char name[64];       // for log lines
};

// Null, after a log line, when the file is missing or is not a well-formed 32-bit DLL.
PeModule* PeLoadModule(const char* gamePath);
PeModule* PeLoadModuleFromMemory(const uint8_t* data, size_t size, const char* label);
void PeFreeModule(PeModule* module);

// The 32-bit address of a named export; 0 when the module has no such export.
uint32_t PeFindExport(const PeModule* module, const char* name);
// What the function at address would return when called: only a function that does nothing but
// return a constant address is understood (optimised, or with a stack frame). False otherwise.
bool PeReturnedAddress(const PeModule* module, uint32_t address, uint32_t* out);

// The bytes at a 32-bit address of the image, or null unless all length bytes lie inside it.
const uint8_t* PeAt(const PeModule* module, uint32_t address, uint32_t length);
