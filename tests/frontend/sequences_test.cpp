// Tests of the cut-scene levels' sequences: the intro's captions by the main actor's frame, the
// outro's end picture, and the game-complete screen's count of missed bonus levels.
#include "frontend/sequences.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/model.h"
#include "core/progress.h"
#include "enemies/projectiles.h"
#include "frontend/states.h"
#include "render/backdrops.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/text.h"
#include "world/actorlist.h"

namespace {

struct Sequences : testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    Actor main{};
    AnimState anim{};
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitTextList();
        ResetActorLists();
        InitBackdropList();
        InitSpriteList();
        InitProjectiles();
        main.anim = &anim;
        anim.speed = 1.0f;
        anim.current = 0;
        AddActor(&main);
        gFrameCount = 0;
        gOutroReached = 0;
        gEndingDone = 0;
    }
    void TearDown() override {
        RemoveActor(&main);
        ResetActorLists();
        InitBackdropList();
        InitTextList();
        // The intro's shots and their sprites lived in the fixture's pool.
        InitProjectiles();
        InitSpriteList();
        gFrameCount = 0;
        gEndingDone = 0;
        gFadeLevel = gFadeTarget = 0;
    }
};

TEST_F(Sequences, IntroCaptionsNeverOverlapAndFadeOverTheirLastTicks) {
    // The animation runs at 5 frames a tick: captions 268 and 473 are close enough to collide.
    std::vector<std::pair<uint32_t, uint32_t>> shown;  // first and last tick of each caption
    TextItem* current = nullptr;
    uint8_t lastAlpha = 255;
    for (uint32_t t = 0; t < 400; t++) {
        gFrameCount = t;
        anim.frame = 5.0f * (float)t;
        IntroSequence();
        if (gCaptionText && gCaptionText != current) {
            EXPECT_EQ(current, nullptr) << "two captions at tick " << t;
            shown.push_back({t, t});
            current = gCaptionText;
            lastAlpha = 255;
        }
        if (current && gCaptionText == current) {
            shown.back().second = t;
            if (gCaptionTime < 10) {
                EXPECT_LT(current->a, lastAlpha);
            }
            lastAlpha = current->a;
        }
        if (!gCaptionText) current = nullptr;
    }
    ASSERT_EQ(shown.size(), 7u);
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_EQ(shown[i].second - shown[i].first + 1, 40u) << i;  // its duration and 10 ticks
        if (i) {
            EXPECT_GT(shown[i].first, shown[i - 1].second) << i;
        }
    }
    EXPECT_EQ(shown[0].first, 18u);  // frame 88 is reached at tick 18
}

TEST_F(Sequences, TheOutroWithoutItsVideoShowsTheEndPictureWhenTheAnimationEnds) {
    for (uint32_t t = 1; t < 20; t++) {
        gFrameCount = t;
        OutroSequence();
    }
    EXPECT_EQ(gEndPicture, 0);
    anim.finished = 1;
    int ticks = 0;
    while (!gEndingDone && ticks < 50) {
        gFrameCount++;
        OutroSequence();
        ticks++;
    }
    EXPECT_TRUE(gEndingDone);
    EXPECT_EQ(ticks, 8);  // from 60, 30 alpha a tick up to 255
    EXPECT_EQ(main.position.y, -8000.0f);
    ASSERT_EQ(gBackdrops.count, 1u);
    EXPECT_EQ(gBackdrops.head.next->a, 255);
}

TEST_F(Sequences, TheMissedBonusLevelsAreCounted) {
    const struct {
        uint32_t completed;
        int32_t missed;
    } cases[] = {{0, 6}, {1u << 4 | 1u << 29, 4}, {0x21084210u, 0}, {0xFFFFFFFFu & ~(1u << 14), 1}};
    for (const auto& c : cases) {
        CurrentSlot()->completed = c.completed;
        EXPECT_EQ(MissedBonusLevels(), c.missed) << std::hex << c.completed;
    }
    CurrentSlot()->completed = 0;
}

}  // namespace
