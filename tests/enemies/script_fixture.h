// A level for the level scripts: a pool, an empty platform list, the hand with its collision and
// stats, and the transitions the scripts ask for, recorded instead of taken.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/components.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/transitions.h"
#include "player/hand.h"
#include "world/platforms.h"

struct StateRequest {
    int code, freeze, completed;
};
inline std::vector<StateRequest> gStateRequests;

struct ScriptLevel : testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    ActCol handCol{};
    Act_Stats handStats{};

    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitPlatformList();
        gHand.col = &handCol;
        gHand.stats = &handStats;
        gTransitionFlags = 0;
        gPaused = 0;
        gStateRequests.clear();
        gRequestStateHook = [](int code, int freeze, int completed) {
            gStateRequests.push_back({code, freeze, completed});
            gTransitionFlags |= kTransitionPending;
        };
    }
    void TearDown() override {
        gRequestStateHook = nullptr;
        gHand.col = nullptr;
        gHand.stats = nullptr;
        gHand.holder = nullptr;
        gPaused = 0;
        gFrameCount = 0;
        InitPlatformList();
    }
};
