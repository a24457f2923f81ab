// TUVO, the in-house image library: uncompressed BMP files in, pixels out in the storage format
// the caller asks for, top row first unless asked otherwise.
#pragma once
#include <cstdarg>
#include <cstdint>

struct TUVO_Config {
    void* (*allocate)(uint32_t size, const char* tag);  // null when out of memory
    void (*free)(void* block);
    void (*message)(const char* format, va_list args);
    uint32_t readBufferSize;  // bytes
};
extern TUVO_Config gTuvoConfig;
// Entries of the colour table of the last picture loaded (0 for 24-bit pictures).
extern uint32_t gTuvoColours;

// Storage formats a caller passes.
enum TuvoFormat {
    TUVO_FILE = 0,  // as the file
    TUVO_BPP1 = 1,
    TUVO_BPP2 = 2,
    TUVO_INDEX4 = 3,
    TUVO_INDEX8 = 4,
    TUVO_RGB555 = 5,
    TUVO_RGB565 = 6,
    TUVO_RGB = 7,
    TUVO_BGR = 8,
    TUVO_BPP32A = 9,
    TUVO_BPP32B = 10,
};

// The palette word's "no palette wanted" value.
inline void* const kTuvoNoPalette = reinterpret_cast<void*>(~uintptr_t(0));

void TUVO_Init();
void TUVO_SetMemoryHooks(void* (*allocate)(uint32_t size, const char* tag), void (*free)(void* block));
void TUVO_SetMessageHook(void (*message)(const char* format, va_list args));
void TUVO_SetReadBufferSize(uint32_t kilobytes);
void TUVO_Free(void* block);
// Bits per pixel of a format (the source's for format 0); -1 for a number that is no format.
int TUVO_FormatBPP(int format, int sourceBits);
int TUVO_ReadBMPInfo(const char* path, uint32_t* width, uint32_t* height, uint32_t* bits);
// palette points to a pointer-sized word: 0 asks for a new block of RGB triplets (stored back
// into the word), kTuvoNoPalette for none, anything else receives the triplets in place (room
// for 256). A null palette pointer wants none either.
void* TUVO_LoadBMP(const char* path, void* unused, void** palette, uint32_t* width,
                   uint32_t* height, uint32_t* bits, int format, int keepBottomUp);
