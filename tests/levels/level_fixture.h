// A pool, the demo install as the install folder, and the banks the assault course uses.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/jalloc.h"
#include "core/install.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "platform/plat_path.h"
#include "world/actorlist.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tools/lib/levwrite.h"
#include "world/banks.h"
#include "level/level.h"
#include "level/levelfile.h"

// The kind words worth writing for a record: every kind its table sizes and, where any other
// kind is sized too, one each side of the table; 0 for a record without a kind word.
inline std::vector<int16_t> KindWordsOf(const LevelRecordFormat& record) {
    int base = 0, first = -1, last = 0;
    switch (record.kindWord) {
        case kKindNone: first = 0; break;
        case kKindCondition: base = kConditionCodeBase, last = kConditionKinds; break;
        case kKindAction: base = kActionCodeBase, last = kActionKinds; break;
        case kKindCameoStep: last = kCameoStepKinds; break;
        case kKindInstruction: first = 0, last = kInstructionKinds - 1; break;
    }
    std::vector<int16_t> kinds;
    for (int k = first; k <= last; k++) kinds.push_back((int16_t)(base + k));
    return kinds;
}

inline std::string DemoPath(const std::string& rel) { return std::string(BRISKO_DEMO_DIR) + "/" + rel; }

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct LevelTest : testing::Test {
    LogCapture log;
    std::vector<uint8_t> pool = std::vector<uint8_t>(16u << 20);

    void UseInstall(const std::string& dir) {
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.c_str());
        PlatFlushPathCache();
    }
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        UseInstall(BRISKO_DEMO_DIR);
        ResetSaveTables();
        gCurrentSlot = 0;
        gGameState = 0;
        gErrorText[0] = 0;
        gBallLeftLevel = -1;
        ResetWorld();
    }
    void TearDown() override {
        FreeObjectBanks();
        ResetWorld();
        gGameState = 0;
        gInstallDir[0] = 0;
        PlatFlushPathCache();
    }
    // The assault course's banks, for parsing images without the whole load.
    void LoadCourseBanks() {
        LoadObjectBank(1);
        LoadObjectBank(11);
    }
    // A fresh world between parses in one test.
    void Fresh() {
        ResetWorld();
        JallocReset();
        gGameState = 0;
        gErrorText[0] = 0;
    }
    void Parse(const std::vector<uint8_t>& image, uint8_t level = 9) {
        // An exact-size copy, so that a read past the end shows under the sanitizers.
        std::vector<uint8_t> copy(image);
        ParseLandscapeImage(copy.data(), (uint32_t)copy.size(), level);
    }
};
