// Holders above the world floor forget a freed platform: the exit being celebrated, decals riding it.
#include <gtest/gtest.h>

#include <vector>

#include "core/jalloc.h"
#include "frontend/states.h"
#include "player/decals.h"
#include "world/platforms.h"

namespace {

// Freeing a platform must clear pointers held outside the world code, or they would dangle: the
// exit pointer becomes null, and the decal loses its platform and leaves the list.
TEST(FreedPlatform, HoldersAboveTheWorldForgetIt) {
    std::vector<uint8_t> pool(1u << 20);
    JallocInit(pool.data(), (uint32_t)pool.size());
    InitPlatformList();
    Platform* p = static_cast<Platform*>(Jalloc(sizeof(Platform), 1, "Platform"));
    p->exitCode = 1;
    AddPlatform(p);
    gExitPlatform = p;
    Decal riding{};
    riding.platform = p;
    riding.alpha = 200;
    // The list is a ring through its own head, so a single decal has the head on both sides, and
    // an empty list is a head linked to itself.
    gDecalList.head.next = gDecalList.head.prev = &riding;
    riding.next = riding.prev = &gDecalList.head;
    gDecalList.count = 1;
    EXPECT_EQ(gPlatformExitHook, &UpdateExitPortal);
    FreePlatform(p, false);
    EXPECT_EQ(gExitPlatform, nullptr);
    EXPECT_EQ(riding.platform, nullptr);
    EXPECT_EQ(gDecalList.count, 0u);
    EXPECT_EQ(gDecalList.head.next, &gDecalList.head);
    InitPlatformList();
}

}  // namespace
