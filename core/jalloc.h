// The tagged two-ended pool that holds every level-lifetime record.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kJallocBlocks = 1280;
constexpr int kJallocTagLen = 11;

struct JallocBlock {
    uint8_t* address;
    uint32_t size;  // a multiple of 16
    char tag[kJallocTagLen];  // not terminated when it is 11 characters long
    uint8_t status;  // 1 used, 0 free
};

struct JallocPool {
    JallocBlock blocks[kJallocBlocks];
    uint8_t* base;
    uint32_t size;
    int32_t lastStatic;    // -1: static end empty
    int32_t firstDynamic;  // kJallocBlocks: dynamic end empty
    uint32_t staticBytes;
    uint32_t dynamicBytes;
};

extern JallocPool gJallocBlocks;

void JallocInit(void* base, uint32_t size);
void JallocReset();
void* Jalloc(int32_t size, uint32_t clear, const char* tag);
// Whether a block of size bytes could be had now; sizes read from files are checked with it
// so that a file cannot end the game through the pool's out-of-memory exit.
bool JallocCouldHold(uint32_t size);
// Descriptors not yet taken by either end: every new block at an end needs one.
int32_t JallocSpareBlocks();
void* JallocStatic(uint32_t size, uint32_t clear, const char* tag);
void* JallocDynamic(uint32_t size, uint32_t clear, const char* tag);
void Jfree(void* pointerAddress);  // takes the address of the caller's pointer
bool JfreeStatic(void** pointer);
bool JfreeDynamic(void** pointer);
void JallocBlockList();
void MemZero(void* address, uint32_t count);

template <typename T>
inline void Jfree(T** pointer) {
    Jfree(static_cast<void*>(pointer));
}
