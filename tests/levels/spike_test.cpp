// Test of the spike record: its platform turns into a harmful spot, neither drawn nor solid.
#include "level_fixture.h"
#include "world/platforms.h"

namespace {

TEST_F(LevelTest, ASpikeHidesItsPlatformAndDropsItsTriangles) {
    LoadCourseBanks();
    LevelWriter w("SPIKE");
    w.Tag(kTagSpike);  // before any platform: refused
    w.Tag(kTagPlatform);
    w.Model("tvblocka.ndo");
    w.Tag(kTagPlatform);
    w.Model("tvblockb.ndo");
    w.Tag(kTagSpike);
    w.End();
    Parse(w.bytes);
    EXPECT_TRUE(log.Contains("Cannot have record 130 without a platform"));
    Platform* first = gPlatformList.head.next;
    Platform* second = first->next;
    EXPECT_FALSE(first->flags & kPlatHidden);
    EXPECT_NE(first->actor.planes, nullptr);
    EXPECT_TRUE(second->flags & kPlatHidden);
    EXPECT_EQ(second->actor.planes, nullptr);
}

}  // namespace
