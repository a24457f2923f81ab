// What every harness shares: a pool, a scratch install folder the input is written into, and the
// demo install for what a format needs around it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The scratch install folder (made once, removed at exit), already the game's install folder.
const std::string& FuzzInstall();
// Writes bytes to a file under the scratch install ("data/records/x.moo"); its folders are made.
void FuzzWrite(const std::string& relative, const uint8_t* data, size_t size);
// An empty pool of the given size, fresh for every input.
void FuzzPool(uint32_t bytes = 32u << 20);
// Links a folder of the demo install into the scratch install ("data/objects").
void FuzzLinkDemo(const std::string& relative);
