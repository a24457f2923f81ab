// Tests of the two-ended pool: block sizes, which end a block goes to, freeing, merging and
// splitting, the block list, and running out.
#include "core/jalloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "loop/gameloop.h"
#include "core/drawsync.h"
#include "support/log_capture.h"

namespace {

// A small pool and the two phases that pick its end: building (static) and running (dynamic).
struct Pool : testing::Test {
    // The spare 16 bytes keep the 4096 + 7 bytes announced to JallocInit inside the vector, while
    // the pool itself uses just 4096 of them.
    std::vector<uint8_t> memory = std::vector<uint8_t>(4096 + 16);
    uint8_t* base = nullptr;
    void SetUp() override {
        base = memory.data();
        JallocInit(base, 4096 + 7);  // truncated to a multiple of 16
        Building();
    }
    // Both counters are globals that outlive the fixture, so they go back to zero here, or a later
    // test would start in the running phase.
    void TearDown() override {
        gFrameCount = 0;
        gFramesDrawn = 0;
    }
    // A frame count of 0 is enough to send blocks to the static end, whatever the number of frames
    // drawn.
    static void Building() {
        gFrameCount = 0;
        gFramesDrawn = 0;
    }
    // The dynamic end needs a nonzero frame count together with at least 2 drawn frames, so 2 is
    // the smallest value that works here.
    static void Running() {
        gFrameCount = 5;
        gFramesDrawn = 2;
    }
    // One past the last pool byte. Static addresses are measured down from it: the first 32-byte
    // block starts at top() - 32.
    uint8_t* top() const { return base + 4096; }
};

TEST_F(Pool, SizesRoundUpToSixteen) {
    EXPECT_EQ(gJallocBlocks.size, 4096u);
    struct Case {
        int32_t ask;
        uint32_t got;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {33, 48}};
    // The blocks are not freed between cases. Each one adds a descriptor, so lastStatic points at
    // the case just made; together they take 112 of the 4096 bytes.
    for (const Case& c : cases) {
        Jalloc(c.ask, 0, "t");
        EXPECT_EQ(gJallocBlocks.blocks[gJallocBlocks.lastStatic].size, c.got) << c.ask;
    }
}

TEST_F(Pool, EndChosenByTickAndFramesDrawn) {
    struct Case {
        uint32_t frameCount, framesDrawn;
        bool isStatic;
    } cases[] = {{0, 0, true}, {0, 5, true}, {7, 1, true}, {7, 2, false}, {1, 9, false}};
    // The reset empties the pool before each case, so the block lands at the very edge of its end
    // and the address alone tells which end was chosen. For example 7/1 gives top() - 32 and 7/2
    // gives base.
    for (const Case& c : cases) {
        JallocReset();
        gFrameCount = c.frameCount;
        gFramesDrawn = c.framesDrawn;
        uint8_t* p = static_cast<uint8_t*>(Jalloc(32, 0, "t"));
        EXPECT_EQ(p, c.isStatic ? top() - 32 : base) << c.frameCount << "/" << c.framesDrawn;
    }
}

TEST_F(Pool, StaticBlocksTileDownFromTheTop) {
    EXPECT_EQ(Jalloc(32, 0, "a"), top() - 32);
    EXPECT_EQ(Jalloc(32, 0, "b"), top() - 64);
    // Changing phase moves nothing: the two static blocks keep their 64 bytes and the new blocks
    // climb from base, 32 + 16 = 48 bytes, counted separately.
    Running();
    EXPECT_EQ(Jalloc(32, 0, "c"), base);
    EXPECT_EQ(Jalloc(16, 0, "d"), base + 32);
    EXPECT_EQ(gJallocBlocks.staticBytes, 64u);
    EXPECT_EQ(gJallocBlocks.dynamicBytes, 48u);
}

// Depends on each request getting the same address back: the only block is freed, so the next one
// of 32 bytes is again at top() - 32. The surviving 0xAB shows that neither freeing nor a plain
// request touches the contents.
TEST_F(Pool, ClearZeroesOnlyWhenAsked) {
    void* p = Jalloc(32, 0, "x");
    memset(p, 0xAB, 32);
    Jfree(&p);
    uint8_t* dirty = static_cast<uint8_t*>(Jalloc(32, 0, "x"));
    EXPECT_EQ(dirty[5], 0xAB);
    // Jfree nulls the pointer it is given, so a copy is passed.
    void* q = dirty;
    Jfree(&q);
    uint8_t* clean = static_cast<uint8_t*>(Jalloc(32, 1, "x"));
    for (int i = 0; i < 32; i++) ASSERT_EQ(clean[i], 0);
}

TEST_F(Pool, TagsKeepElevenCharacters) {
    Jalloc(16, 0, "Plat_Magnet");
    // Compared as 11 raw bytes because a tag that fills all eleven characters is not assumed to
    // end in a zero. The ten-character tag below can be compared as a string.
    EXPECT_EQ(memcmp(gJallocBlocks.blocks[0].tag, "Plat_Magnet", 11), 0);
    Jalloc(16, 0, "tempdecomp");
    EXPECT_STREQ(gJallocBlocks.blocks[1].tag, "tempdecomp");
    Jalloc(16, 0, "a much longer tag");
    EXPECT_EQ(memcmp(gJallocBlocks.blocks[2].tag, "a much long", 11), 0);
}

TEST_F(Pool, FreeingAMiddleBlockLeavesAHoleThatIsReused) {
    void* a = Jalloc(32, 0, "a");
    void* b = Jalloc(32, 0, "b");
    void* c = Jalloc(32, 0, "c");
    void* bAddress = b;
    Jfree(&b);
    EXPECT_EQ(b, nullptr);
    // Block c still lies below the hole, so the last static index stays at 2 and the freed
    // descriptor remains in the list with status 0.
    EXPECT_EQ(gJallocBlocks.lastStatic, 2);
    EXPECT_EQ(gJallocBlocks.blocks[1].status, 0);
    // Reused by a request that fits; the used part takes the upper end of the hole.
    void* d = Jalloc(16, 0, "d");
    EXPECT_EQ(d, static_cast<uint8_t*>(bAddress) + 16);
    // Splitting needs one more descriptor: d takes index 1, the 16 bytes left over take index 2,
    // and c moves from 2 to 3. Descriptor indexes are therefore not stable across requests.
    EXPECT_EQ(gJallocBlocks.lastStatic, 3);
    EXPECT_EQ(gJallocBlocks.blocks[2].size, 16u);
    EXPECT_EQ(gJallocBlocks.blocks[2].status, 0);
    (void)a;
    (void)c;
}

TEST_F(Pool, FreeingTheFrontierDropsTheHoleAboveIt) {
    void* a = Jalloc(32, 0, "a");
    void* b = Jalloc(32, 0, "b");
    void* c = Jalloc(32, 0, "c");
    Jfree(&b);
    // With c gone nothing lies below the hole left by b, so both return to the open middle of the
    // pool and a is the last static block again.
    Jfree(&c);
    EXPECT_EQ(gJallocBlocks.lastStatic, 0);
    EXPECT_EQ(gJallocBlocks.blocks[0].address, a);
    EXPECT_EQ(gJallocBlocks.staticBytes, 32u);
}

TEST_F(Pool, FreeNeighboursMerge) {
    void* a = Jalloc(32, 0, "a");
    void* b = Jalloc(32, 0, "b");
    void* c = Jalloc(32, 0, "c");
    void* d = Jalloc(32, 0, "d");
    Jfree(&b);
    Jfree(&c);  // merges with the hole above it
    // Two free descriptors became one, so d moved from index 3 to 2. Block d also keeps the merged
    // hole from being the frontier, where it would have been dropped.
    EXPECT_EQ(gJallocBlocks.lastStatic, 2);
    EXPECT_EQ(gJallocBlocks.blocks[1].size, 64u);
    EXPECT_EQ(gJallocBlocks.blocks[1].address, top() - 96);
    // An exact fit: 64 bytes into the 64-byte hole that runs from top() - 96 to top() - 32.
    EXPECT_EQ(Jalloc(64, 0, "e"), top() - 96);
    (void)a;
    (void)d;
}

TEST_F(Pool, SplitsAFreeBlockUpperPartUsed) {
    void* a = Jalloc(64, 0, "a");
    // Without this block below it, a would be the frontier and freeing it would leave no hole to
    // split.
    void* keep = Jalloc(16, 0, "k");
    Jfree(&a);
    void* small = Jalloc(16, 0, "s");
    EXPECT_EQ(small, top() - 16);
    EXPECT_EQ(gJallocBlocks.blocks[0].size, 16u);
    EXPECT_EQ(gJallocBlocks.blocks[1].size, 48u);
    EXPECT_EQ(gJallocBlocks.blocks[1].status, 0);
    EXPECT_EQ(gJallocBlocks.blocks[1].address, top() - 64);
    (void)keep;
}

// Descriptors here are taken from the end of the table downwards: a gets kJallocBlocks - 1 and b
// the one before. Splitting a's hole of 64 gives c 16 bytes at base and leaves 48 at base + 16,
// which pushes b one index further down.
TEST_F(Pool, DynamicEndMirrors) {
    Running();
    void* a = Jalloc(64, 0, "a");
    void* b = Jalloc(16, 0, "b");
    Jfree(&a);
    void* c = Jalloc(16, 0, "c");
    EXPECT_EQ(c, base);  // the lower part of the hole
    EXPECT_EQ(gJallocBlocks.blocks[kJallocBlocks - 2].size, 48u);
    EXPECT_EQ(gJallocBlocks.blocks[kJallocBlocks - 2].address, base + 16);
    Jfree(&b);  // the frontier: the free hole below it goes too
    EXPECT_EQ(gJallocBlocks.firstDynamic, kJallocBlocks - 1);
    EXPECT_EQ(gJallocBlocks.dynamicBytes, 16u);
}

TEST_F(Pool, FreeOfUnknownOrNullPointers) {
    Jalloc(16, 0, "a");
    void* none = nullptr;
    Jfree(&none);
    EXPECT_EQ(none, nullptr);
    int outside = 0;
    void* stray = &outside;
    Jfree(&stray);
    // A pointer that matches no block is left as it was instead of being nulled, and the block in
    // the pool stays in use.
    EXPECT_EQ(stray, &outside);
    EXPECT_EQ(gJallocBlocks.lastStatic, 0);
}

TEST_F(Pool, DropByInitialisingAgain) {
    Jalloc(16, 0, "a");
    Running();
    Jalloc(16, 0, "b");
    JallocInit(base, 4096);
    // The marks of an empty pool: -1 is one before the first descriptor and kJallocBlocks one past
    // the last, so each end starts filling at its own edge of the table.
    EXPECT_EQ(gJallocBlocks.lastStatic, -1);
    EXPECT_EQ(gJallocBlocks.firstDynamic, kJallocBlocks);
    EXPECT_EQ(gJallocBlocks.staticBytes + gJallocBlocks.dynamicBytes, 0u);
    Building();
    EXPECT_EQ(Jalloc(16, 0, "c"), top() - 16);
}

TEST_F(Pool, ZeroSizeIsRefused) {
    LogCapture log;
    EXPECT_EQ(Jalloc(0, 0, "z"), nullptr);
    EXPECT_TRUE(log.Contains("ZERO MALLOC!!\n"));
}

TEST_F(Pool, BlockListWithEmptyStaticEndHasOnlyItsHeader) {
    LogCapture log;
    Running();
    Jalloc(16, 0, "dyn");
    // The exact comparison below must see only the list, not what earlier calls logged.
    log.Clear();
    JallocBlockList();
    EXPECT_EQ(log.Text(), "\nJalloc block list...\n\n-------------------------\n\n0 blocks:\n\n");
}

TEST_F(Pool, BlockListNamesEveryBlock) {
    LogCapture log;
    Jalloc(16, 0, "Plat_Magnet");
    Running();
    Jalloc(32, 0, "Bullet");
    log.Clear();
    JallocBlockList();
    std::string t = log.Text();
    // The heading counts just the static blocks, while the closing summary counts both ends, hence
    // 1 here and 2 below. The dynamic block shows up as #1279, the last descriptor.
    EXPECT_NE(t.find("1 blocks:\n"), std::string::npos);
    EXPECT_NE(t.find("    block #0 (Plat_Magnet): at (&"), std::string::npos);
    EXPECT_NE(t.find("    block #1279 (Bullet): at (&"), std::string::npos);
    EXPECT_NE(t.find("size 32 status 1"), std::string::npos);
    EXPECT_NE(t.find("2 blocks used; 0 blocks empty\n"), std::string::npos);
}

// Forked (not re-run) children, so they write to the parent's log file.
struct PoolDeath : Pool {
    void SetUp() override {
        Pool::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");
    }
    // The style is a process-wide flag, so it is set to threadsafe again for tests that run later.
    void TearDown() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Pool::TearDown();
    }
};

TEST_F(PoolDeath, ExhaustionLogsAndStops) {
    LogCapture log;
    Jalloc(4000, 0, "big");
    // 4000 is already a multiple of 16 and leaves 96 bytes. The 200 asked for is rounded up to 208
    // first, which is the number logged. The exit happens in the child, so the parent's pool is
    // unchanged.
    EXPECT_EXIT(Jalloc(200, 0, "more"), testing::ExitedWithCode(1), "");
    std::string t = log.Text();
    EXPECT_NE(t.find("Cannot malloc 208 - out of memory\n"), std::string::npos);
    EXPECT_NE(t.find("Jalloc size: 4096\nStatic: 4000\nDynamic: 0\n"), std::string::npos);
    EXPECT_NE(t.find("CRASHED JALLOC!!!!!!!!!!!!!!!"), std::string::npos);
    EXPECT_NE(t.find("block #0 (big)"), std::string::npos);
}

TEST_F(PoolDeath, DynamicExhaustionLogsOnlyTheFirstLine) {
    LogCapture log;
    Running();
    EXPECT_EXIT(Jalloc(8192, 0, "huge"), testing::ExitedWithCode(1), "");
    std::string t = log.Text();
    EXPECT_NE(t.find("Cannot malloc 8192 - out of memory\n"), std::string::npos);
    // A failure at the static end also logs the totals and the block list; one at the dynamic end
    // stops after its first line.
    EXPECT_EQ(t.find("Jalloc size:"), std::string::npos);
}

TEST_F(PoolDeath, RunningOutOfDescriptorsStops) {
    for (int i = 0; i < 256; i++) Jalloc(16, 0, "d");
    EXPECT_EQ(gJallocBlocks.lastStatic, 255);
    // 4096 bytes are 256 blocks of 16: the next one has no room.
    EXPECT_EXIT(Jalloc(16, 0, "d"), testing::ExitedWithCode(1), "");
}

}  // namespace
