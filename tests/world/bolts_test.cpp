// The bolt table: its 50 entries, the draw-distance rule, the segment limits, ageing and the
// copy of the live bolts into the snapshot.
#include <gtest/gtest.h>

#include "core/snapshot.h"
#include "core/view.h"
#include "render/lights.h"
#include "world/bolts.h"

namespace {

// Exercises the fixed bolt table through AddBolt, AgeBolts and PublishBolts. A nonzero life marks
// an entry as live. Ageing lowers it by one a tick, and publishing copies the live entries into a
// snapshot held between OpenStage and CommitStage. The table, camera and draw distance are global,
// so the fixture resets them around each test.
struct BoltsTest : testing::Test {
    float savedDistance = gDrawDistance;
    void SetUp() override {
        ClearBolts();
        gDrawDistance = 1000.0f;
        gCameraEye.position = {0, 0, 0};
    }
    void TearDown() override {
        ClearBolts();
        gDrawDistance = savedDistance;
    }
    static int Live() {
        int n = 0;
        for (const Bolt& b : gBolts) n += b.life != 0;
        return n;
    }
    // The bolt is centred on x, so its midpoint lies |x| from the eye at the origin.
    static void Add(float x, uint8_t segments = 4, uint16_t life = 5) {
        const Vec3 from = {x - 10, 0, 0}, to = {x + 10, 0, 0};
        AddBolt(&from, &to, 255, 200, 100, segments, life, 0, 1.0f, 1.0f);
    }
};

TEST_F(BoltsTest, FiftyLiveBoltsFillTheTableAndTheFiftyFirstIsDropped) {
    for (int i = 0; i < kBoltCount + 1; i++) Add(0);
    EXPECT_EQ(Live(), kBoltCount);
    AgeBolts();
    EXPECT_EQ(gBolts[0].life, 4);
}

TEST_F(BoltsTest, ABoltWhoseMidpointLiesBeyondTheDrawDistanceIsDropped) {
    Add(1000.0f);
    EXPECT_EQ(Live(), 1) << "exactly at the draw distance";
    Add(1000.5f);
    EXPECT_EQ(Live(), 1);
}

TEST_F(BoltsTest, SegmentsAreHeldToWhatThePointTableHolds) {
    struct Case {
        uint8_t asked, kept;
    } cases[] = {{0, 1}, {1, 1}, {10, 10}, {13, 13}, {14, 13}, {255, 13}};
    for (const Case& c : cases) {
        // Empties the table so that the new bolt lands in entry 0.
        ClearBolts();
        Add(0, c.asked);
        EXPECT_EQ(gBolts[0].segments, c.kept) << int(c.asked);
    }
}

TEST_F(BoltsTest, ABoltLivesItsTicksAndOnlyLiveBoltsArePublished) {
    Add(0, 4, 2);
    Add(50, 3, 1);
    RenderSnapshot* S = OpenStage();
    PublishBolts(S);
    EXPECT_EQ(S->boltCount, 2u);
    EXPECT_EQ(S->bolts[1].segments, 3);
    // The second bolt is centred on 50 and starts 10 before it.
    EXPECT_EQ(S->bolts[1].from[0], 40.0f);
    CommitStage(S);
    AgeBolts();
    S = OpenStage();
    PublishBolts(S);
    EXPECT_EQ(S->boltCount, 1u);
    CommitStage(S);
    AgeBolts();
    EXPECT_EQ(Live(), 0);
}

}  // namespace
