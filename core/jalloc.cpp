// The pool's blocks: static ones tiled down from the top, dynamic ones up from the bottom, holes
// reused and merged, and the block list for the log.
#include "core/jalloc.h"

#include <cstring>

#include "core/gamestate.h"
#include "core/log.h"
#include "core/drawsync.h"
#include "core/snapshot.h"
#include "core/exit.h"

// Serves memory from one buffer, filled from both ends. Static blocks run down from the top and
// use descriptors from 0 upward; dynamic blocks run up from the base and use descriptors from the
// last one downward. The two ends share the free bytes between them and the free descriptors
// between lastStatic and firstDynamic. Jalloc rounds a request and picks the end, and Jfree finds
// the block again by its start address. JallocInit has to run first, and nothing here takes a
// lock.
JallocPool gJallocBlocks;

namespace {

JallocPool& P = gJallocBlocks;

// False once the two descriptor runs touch, that is when lastStatic is firstDynamic - 1.
bool SpareDescriptor() { return P.lastStatic < P.firstDynamic - 1; }

// The lowest address the static end has taken; its last descriptor is always its lowest block.
uint8_t* StaticFrontier() { return P.lastStatic >= 0 ? P.blocks[P.lastStatic].address : P.base + P.size; }

// The first address above the dynamic end, whose firstDynamic descriptor is its highest block.
uint8_t* DynamicFrontier() {
    if (P.firstDynamic >= kJallocBlocks) return P.base;
    const JallocBlock& b = P.blocks[P.firstDynamic];
    return b.address + b.size;
}

// A new block at either end needs both a descriptor and the bytes between the frontiers. The test
// is made in 64 bits.
bool RoomFor(uint32_t r) {
    return SpareDescriptor() && (uint64_t)(StaticFrontier() - DynamicFrontier()) >= r;
}

void ClearDescriptor(int i) {
    P.blocks[i].address = nullptr;
    P.blocks[i].size = 0;
    P.blocks[i].status = 0;
}

// Cuts the tag at 11 characters and then leaves no terminator, so readers must bound the length
// themselves.
void SetTag(JallocBlock* b, const char* tag) {
    size_t n = tag ? strnlen(tag, kJallocTagLen) : 0;
    memcpy(b->tag, tag ? tag : "", n);
    if (n < kJallocTagLen) b->tag[n] = 0;
}

// Does not return, so the allocators never hand back null for lack of room.
[[noreturn]] void OutOfMemory() {
    CrashReport("JALLOC");
    JallocBlockList();
    ErrorBox("Jalloc: out of memory", 0);
    GameExit(kExitFatal);
}

// Counts b->size rather than r because a hole handed out whole may be larger than the request, and
// freeing subtracts b->size. Only r bytes are zeroed, and only when clear is exactly 1.
void* Finish(JallocBlock* b, uint32_t* counter, uint32_t clear, const char* tag, uint32_t r) {
    *counter += b->size;
    SetTag(b, tag);
    if (clear == 1) memset(b->address, 0, r);
    return b->address;
}

// Removes descriptor i of the static end, closing the gap.
void RemoveStatic(int i) {
    // With lastStatic 5 and i 3, descriptors 4 and 5 move to 3 and 4, and slot 5 is cleared.
    memmove(&P.blocks[i], &P.blocks[i + 1], sizeof(JallocBlock) * (size_t)(P.lastStatic - i));
    ClearDescriptor(P.lastStatic);
    P.lastStatic--;
}

// Removes descriptor i of the dynamic end, closing the gap.
void RemoveDynamic(int i) {
    // The mirror case: descriptors firstDynamic to i - 1 move up one slot, so those above i keep
    // their index.
    memmove(&P.blocks[P.firstDynamic + 1], &P.blocks[P.firstDynamic],
            sizeof(JallocBlock) * (size_t)(i - P.firstDynamic));
    ClearDescriptor(P.firstDynamic);
    P.firstDynamic++;
}

}  // namespace

// Resets the bookkeeping but leaves the pool's bytes, base and size alone. Every pointer handed
// out before is stale afterwards.
void JallocReset() {
    ForgetRetiredBlocks();  // they go with the pool
    for (JallocBlock& b : P.blocks) {
        b.address = nullptr;
        b.size = 0;
        b.status = 0;
    }
    P.lastStatic = -1;
    P.firstDynamic = kJallocBlocks;
    P.staticBytes = 0;
    P.dynamicBytes = 0;
}

// The size is rounded down to 16 but the base is taken as it is, so blocks are only as well
// aligned as the base.
void JallocInit(void* base, uint32_t size) {
    P.base = static_cast<uint8_t*>(base);
    P.size = size & ~15u;
    JallocReset();
    DebugPrintf("Jalloc initialised\n");
}

// Takes the first hole that is large enough, searching from the top down, and extends the frontier
// if there is none. r is used unrounded, so a direct caller must pass a multiple of 16 itself.
void* JallocStatic(uint32_t r, uint32_t clear, const char* tag) {
    if (P.lastStatic < 0) {
        if (!RoomFor(r)) goto oom;
        P.blocks[0] = {P.base + P.size - r, r, {}, 1};
        P.lastStatic = 0;
        return Finish(&P.blocks[0], &P.staticBytes, clear, tag, r);
    }
    for (int i = 0; i <= P.lastStatic; i++) {
        JallocBlock& b = P.blocks[i];
        if (b.status || b.size < r) continue;
        uint32_t s = b.size;
        // The request takes the upper part of the hole, and the rest becomes descriptor i + 1,
        // since static descriptors run downward in address. A 64-byte hole asked for 48 leaves a
        // 16-byte hole at its old address. With no descriptor to spare, the whole hole is handed
        // out.
        if (s > r && SpareDescriptor()) {
            memmove(&P.blocks[i + 2], &P.blocks[i + 1], sizeof(JallocBlock) * (size_t)(P.lastStatic - i));
            P.lastStatic++;
            P.blocks[i + 1] = {b.address, s - r, {}, 0};
            b.address += s - r;
            b.size = r;
        }
        b.status = 1;
        return Finish(&b, &P.staticBytes, clear, tag, r);
    }
    if (!RoomFor(r)) goto oom;
    {
        int n = P.lastStatic + 1;
        P.blocks[n] = {P.blocks[P.lastStatic].address - r, r, {}, 1};
        P.lastStatic = n;
        return Finish(&P.blocks[n], &P.staticBytes, clear, tag, r);
    }
oom:
    DebugPrintf("Cannot malloc %d - out of memory\n", (int)r);
    DebugPrintf("Jalloc size: %d\nStatic: %d\nDynamic: %d\n", (int)P.size, (int)P.staticBytes,
                (int)P.dynamicBytes);
    OutOfMemory();
}

// The mirror of JallocStatic: holes are searched from the base up, and new blocks start where the
// highest one ends.
void* JallocDynamic(uint32_t r, uint32_t clear, const char* tag) {
    const int last = kJallocBlocks - 1;
    if (P.firstDynamic >= kJallocBlocks) {
        if (!RoomFor(r)) goto oom;
        P.blocks[last] = {P.base, r, {}, 1};
        P.firstDynamic = last;
        return Finish(&P.blocks[last], &P.dynamicBytes, clear, tag, r);
    }
    for (int i = last; i >= P.firstDynamic; i--) {
        JallocBlock& b = P.blocks[i];
        if (b.status || b.size < r) continue;
        uint32_t s = b.size;
        // Here the request keeps the hole's lower part, so its address stays, and the rest goes to
        // descriptor i - 1. Descriptor i itself does not move, which keeps the reference b valid.
        if (s > r && SpareDescriptor()) {
            memmove(&P.blocks[P.firstDynamic - 1], &P.blocks[P.firstDynamic],
                    sizeof(JallocBlock) * (size_t)(i - P.firstDynamic));
            P.firstDynamic--;
            P.blocks[i - 1] = {b.address + r, s - r, {}, 0};
            b.size = r;
        }
        b.status = 1;
        return Finish(&b, &P.dynamicBytes, clear, tag, r);
    }
    if (!RoomFor(r)) goto oom;
    {
        int n = P.firstDynamic - 1;
        const JallocBlock& f = P.blocks[P.firstDynamic];
        P.blocks[n] = {f.address + f.size, r, {}, 1};
        P.firstDynamic = n;
        return Finish(&P.blocks[n], &P.dynamicBytes, clear, tag, r);
    }
oom:
    DebugPrintf("Cannot malloc %d - out of memory\n", (int)r);
    OutOfMemory();
}

// An empty pool gives 1280 - 1 - (-1) = 1280.
int32_t JallocSpareBlocks() { return P.firstDynamic - 1 - P.lastStatic; }

bool JallocCouldHold(uint32_t size) {
    // Rounded in 64 bits so that a size close to 4 GB does not wrap round to a small one. The
    // holes tested below need no spare descriptor, as an unsplit hole keeps its own.
    uint64_t r = ((uint64_t)size + 15u) & ~15ull;
    if (SpareDescriptor() && (uint64_t)(StaticFrontier() - DynamicFrontier()) >= r) return true;
    for (int i = 0; i <= P.lastStatic; i++)
        if (!P.blocks[i].status && P.blocks[i].size >= r) return true;
    for (int i = P.firstDynamic; i < kJallocBlocks; i++)
        if (!P.blocks[i].status && P.blocks[i].size >= r) return true;
    return false;
}

void* Jalloc(int32_t size, uint32_t clear, const char* tag) {
    if (size == 0) {
        DebugPrintf("ZERO MALLOC!!\n");
        return nullptr;
    }
    // A negative size can never be met: it is treated as exhaustion.
    uint32_t r = size < 0 ? 0xFFFFFFF0u : ((uint32_t)size + 15u) & ~15u;
    if (size > 0 && r < (uint32_t)size) r = 0xFFFFFFF0u;
    // Blocks go to the static end until the tick count has left 0 and two frames are drawn. At
    // tick 5 with one frame drawn, a request is still static.
    if (gFrameCount == 0 || gFramesDrawn.load() < 2) return JallocStatic(r, clear, tag);
    return JallocDynamic(r, clear, tag);
}

// Returns false, with the pointer untouched, when no static block starts at that address. A block
// that is already a hole gives true and changes no count.
bool JfreeStatic(void** pointer) {
    if (P.lastStatic < 0) return false;
    uint8_t* a = static_cast<uint8_t*>(*pointer);
    int i = 0;
    while (i <= P.lastStatic && P.blocks[i].address != a) i++;
    if (i > P.lastStatic) return false;
    *pointer = nullptr;
    JallocBlock& b = P.blocks[i];
    if (!b.status) return true;
    P.staticBytes -= b.size;
    // A block away from the frontier becomes a hole and merges at once with a free neighbour on
    // either side. Two holes therefore never lie side by side, and the frontier block is always a
    // used one.
    if (i < P.lastStatic) {
        b.status = 0;
        if (!P.blocks[i + 1].status) {  // the lower neighbour
            b.size += P.blocks[i + 1].size;
            b.address = P.blocks[i + 1].address;
            RemoveStatic(i + 1);
        }
        // Done after the lower merge, so b.size already includes that neighbour and three pieces
        // become one.
        if (i > 0 && !P.blocks[i - 1].status) {  // the upper neighbour
            P.blocks[i - 1].size += b.size;
            P.blocks[i - 1].address = b.address;
            RemoveStatic(i);
        }
        return true;
    }
    ClearDescriptor(i);
    P.lastStatic--;
    // One step is enough: a second hole beyond this one would have been merged into it.
    if (P.lastStatic >= 0 && !P.blocks[P.lastStatic].status) {
        ClearDescriptor(P.lastStatic);
        P.lastStatic--;
    }
    return true;
}

bool JfreeDynamic(void** pointer) {
    if (P.firstDynamic >= kJallocBlocks) return false;
    uint8_t* a = static_cast<uint8_t*>(*pointer);
    int i = kJallocBlocks - 1;
    while (i >= P.firstDynamic && P.blocks[i].address != a) i--;
    if (i < P.firstDynamic) return false;
    *pointer = nullptr;
    JallocBlock& b = P.blocks[i];
    if (!b.status) return true;
    P.dynamicBytes -= b.size;
    if (i > P.firstDynamic) {
        b.status = 0;
        // The higher neighbour is absorbed without changing b.address. Removing its descriptor
        // leaves index i in place for the next test.
        if (!P.blocks[i - 1].status) {  // the upper neighbour
            b.size += P.blocks[i - 1].size;
            RemoveDynamic(i - 1);
        }
        if (i < kJallocBlocks - 1 && !P.blocks[i + 1].status) {  // the lower neighbour
            P.blocks[i + 1].size += P.blocks[i].size;
            RemoveDynamic(i);
        }
        return true;
    }
    ClearDescriptor(i);
    P.firstDynamic++;
    if (P.firstDynamic < kJallocBlocks && !P.blocks[P.firstDynamic].status) {
        ClearDescriptor(P.firstDynamic);
        P.firstDynamic++;
    }
    return true;
}

// The caller's pointer is cleared even when the block is only retired and its memory is freed
// later. An address that belongs to neither end is ignored and the pointer keeps its value.
void Jfree(void* pointerAddress) {
    void** pointer = static_cast<void**>(pointerAddress);
    if (!pointer || !*pointer) return;
    // A frame may still read the block through the snapshot: it is freed once the render
    // thread has moved on.
    if (RetirePoolBlock(*pointer)) {
        *pointer = nullptr;
        return;
    }
    if (!JfreeDynamic(pointer)) JfreeStatic(pointer);
}

void JallocBlockList() {
    DebugPrintf("\nJalloc block list...\n");
    DebugPrintf("-------------------------\n");
    DebugPrintf("%d blocks:\n", P.lastStatic + 1);
    if (P.lastStatic < 0) return;
    int used = 0, empty = 0;
    auto line = [&](int i) {
        const JallocBlock& b = P.blocks[i];
        DebugPrintf("    block #%d (%.11s): at (&%x), size %d status %d\n", i, b.tag,
                    (unsigned)(uintptr_t)b.address, (int)b.size, (int)b.status);
        (b.status ? used : empty)++;
    };
    // Both loops start at the pool's outer edge and work inward. A freed block keeps its old tag,
    // so the status tells whether it is in use.
    for (int i = 0; i <= P.lastStatic; i++) line(i);
    for (int i = kJallocBlocks - 1; i >= P.firstDynamic; i--) line(i);
    DebugPrintf("\n");
    DebugPrintf("%d blocks used; %d blocks empty\n", used, empty);
}

void MemZero(void* address, uint32_t count) { memset(address, 0, count); }
