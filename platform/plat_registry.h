// The registry as the game reads it: one key under the local machine hive whose value
// "whereami" names the install folder. Here the key exists only while the environment
// variable BRISKO_DIR is set; its value is that folder written the Windows way.
#pragma once
#include <cstdint>

constexpr int32_t kRegOk = 0;
constexpr int32_t kRegFileNotFound = 2;
constexpr int32_t kRegMoreData = 234;
constexpr uintptr_t kRegLocalMachine = 0x80000002u;

using PlatRegKey = uintptr_t;

int32_t PlatRegOpenKey(uintptr_t hive, const char* subKey, PlatRegKey* outKey);
// size: in, the buffer size; out, the bytes stored (with the terminator).
int32_t PlatRegQueryValue(PlatRegKey key, const char* valueName, char* data, uint32_t* size);
void PlatRegCloseKey(PlatRegKey key);
