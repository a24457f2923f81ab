// The exit being celebrated is forgotten when its platform is freed.
#include <gtest/gtest.h>

#include <vector>

#include "core/jalloc.h"
#include "frontend/states.h"
#include "world/platforms.h"

namespace {

TEST(ExitPlatform, AFreedExitIsNoLongerCelebrated) {
    std::vector<uint8_t> pool(1u << 20);
    JallocInit(pool.data(), (uint32_t)pool.size());
    InitPlatformList();
    Platform* p = static_cast<Platform*>(Jalloc(sizeof(Platform), 1, "Platform"));
    p->exitCode = 1;
    AddPlatform(p);
    gExitPlatform = p;
    EXPECT_EQ(gPlatformExitHook, &UpdateExitPortal);
    FreePlatform(p, false);
    EXPECT_EQ(gExitPlatform, nullptr);
    InitPlatformList();
}

}  // namespace
