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

}  // namespace
