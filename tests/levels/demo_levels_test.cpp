// Every level of the demo world through the real level start: loaded, run a few ticks, freed and
// the next one loaded, with no fatal exit, no bank or file it cannot load and no model or texture
// it misses.
#include <cstdio>
#include <cstdlib>

#include "core/exit.h"
#include "core/levels.h"
#include "level/levelfile.h"
#include "levels/demo_world.h"
#include "support/log_capture.h"

namespace {

struct DemoLevels : InstallRun {};

TEST_F(DemoLevels, EveryLevelStartsRunsAndFreesInTurn) {
    const char* const kFaults[] = {"Unable to load", "couldn't open", "MISSING", "Naht A", "WARNING!!", "Whoops, texture"};
    FakeClock clock;
    for (int level = 0; level < kLevelCount; level++) {
        SCOPED_TRACE(gLevelTable[level].name);
        gRunningLevel = level;
        log.Clear();
        gGameState = 0;  // one level's error screen is not the next one's
        stnewlevel((uint8_t)level);
        const int32_t state = level == kLevelIntro || level == kLevelOutro ? GS_PLAY_SKIPPABLE : GS_PLAY;
        EXPECT_EQ(gGameState, state) << gErrorText;
        EXPECT_EQ(RunLockstep(&clock, 5), 5);
        // The ball is over the floor, not through it: at most a drop onto the floor below its start.
        EXPECT_GT(gBall.position.y, gBallStart.y - 60.0f);
        FreeLevel();
        gDemoMode = 0;  // the space between plays itself back; the next level is played
        const std::string text = log.Text();
        for (const char* fault : kFaults) EXPECT_EQ(text.find(fault), std::string::npos) << fault << " in\n" << text;
    }
}

// Each level counts only its own gems, whatever was played before it: the hub's, or its own
// before a lost life starts it again; and once freed, it leaves no model of its banks behind. The hub parts and the first Atlantis level hold the gems
// their sources place.
TEST_F(DemoLevels, EachLevelCountsOnlyItsOwnGems) {
    const struct {
        uint8_t level;
        uint32_t gems;
    } runs[] = {{kLevelHub1, 5}, {kLevelAtlantis1, 10}, {kLevelAtlantis1, 10}, {kLevelHub2, 5}, {kLevelHub8, 5}};
    for (const auto& r : runs) {
        stnewlevel(r.level);
        ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
        EXPECT_EQ(gGemTotal, r.gems) << gLevelTable[r.level].name;
        FreeLevel();
        // Between this level and the next, nothing points into the freed banks.
        for (const ObjectModel* model : gStandardModels) EXPECT_EQ(model, nullptr);
        EXPECT_EQ(gBall.model, nullptr);
    }
}

}  // namespace
