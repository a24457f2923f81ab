// The demo hand's animations, played by the animation player on the built bank, reach every frame
// the hand code listens for: each cue is passed once in a run of the animation that plays it, at
// the slowest and the fastest speed it is played at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/actor.h"
#include "core/model.h"
#include "core/namehash.h"
#include "world/anim.h"
#include "world/banks.h"

namespace fs = std::filesystem;

namespace {

const fs::path kObjects = fs::path("..") / "demo" / "data" / "objects";

class HandCues : public testing::Test {
protected:
    void SetUp() override {
        FreeObjectBanks();
        ASSERT_TRUE(LoadObjectBankFile((kObjects / "GENERIC.O").c_str(), "GENERIC"));
        for (const char* file : {"lopalvo.ndo", "lopalvosw.ndo", "lowest.ndo"}) {
            ObjectModel* m = nullptr;
            FindObject(&m, NameHash(file), file, 0);
            ASSERT_NE(m, nullptr) << file;
            ASSERT_NE(m->defaultAnim, nullptr) << file;
            models.push_back(m);
        }
    }
    void TearDown() override { FreeObjectBanks(); }

    // The frames of one run of animation n from its start, as the player steps them (speed 0: its own).
    std::vector<float> Run(ObjectModel* m, uint32_t n, float speed) {
        AnimState state{};
        Actor hand{};
        hand.model = m;
        hand.anim = &state;
        InitAnimState(&hand);
        PlayAnim(&hand, n, 0, 0, speed);
        std::vector<float> frames;
        for (int tick = 0; tick < 2000 && state.finished == 0; tick++) {
            StepAnim(&hand);
            frames.push_back(state.frame);
        }
        EXPECT_EQ(state.finished, n + 1) << "animation " << n << " never ran out";
        return frames;
    }

    std::vector<ObjectModel*> models;
};

bool Passes(float frame, float at, float speed) { return at <= frame && frame < at + speed; }

TEST_F(HandCues, EveryCueIsPassedOnceByTheAnimationThatPlaysIt) {
    const struct {
        const char* what;
        uint32_t anim;
        float slow, fast;  // the speeds it is played at
        std::vector<float> cues;
    } cases[] = {
        {"creep footsteps", 24, 0.05f, 4.2f, {15.0f, 27.0f, 44.0f, 58.0f}},
        {"walk footsteps", 12, 0.05f, 2.1f, {69.0f, 76.0f, 77.0f}},
        {"run footsteps", 58, 1.0f, 1.5f, {85.0f, 86.0f, 90.0f, 91.0f}},
        {"slow roll on the ball", 0, 0.05f, 1.75f, {934.1f, 937.0f, 942.0f, 946.0f, 950.0f, 954.0f}},
        {"fast roll on the ball", 1, 0.59f, 4.0f, {1079.1f, 1082.0f, 1084.0f, 1086.0f, 1088.0f, 1090.0f}},
        {"exit toss and jingle", 3, 1.0f, 1.2f, {1163.0f, 1177.0f}},
        {"victory lift and steps", 16, 0.6667f, 0.6667f, {1285.0f, 1289.0f, 1293.0f}},
        {"idle fidget", 26, 0.6667f, 0.6667f, {328.0f}},
        {"crawl knock", 35, 0.6667f, 0.6667f, {275.0f}},
        {"flashing spell", 59, 0.6f, 0.6f, {561.0f}},
        {"thought bubble", 48, 0.6667f, 0.6667f, {776.0f}},
        {"ledge climb", 34, 0.6667f, 0.6667f, {825.0f}},
    };
    for (ObjectModel* m : models)
        for (const auto& c : cases)
            for (float speed : {c.slow, c.fast}) {
                SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(speed));
                const std::vector<float> frames = Run(m, c.anim, speed);
                for (float cue : c.cues) {
                    int passed = 0;
                    for (float f : frames) passed += Passes(f, cue, speed);
                    EXPECT_EQ(passed, 1) << "frame " << cue;
                }
            }
}

// Cues that test a frame against a bound: each animation runs on both sides of it.
TEST_F(HandCues, BoundedCuesSeeFramesOnBothSides) {
    const struct {
        const char* what;
        uint32_t anim;
        float speed, low, high;  // some frame below low, some from low to high, some above high
    } cases[] = {
        {"the crawl moves only from 270 to 280", 35, 0.6667f, 270.0f, 280.0f},
        {"the ball rises overhead from 413", 56, 0.6667f, 413.0f, 1e9f},
        {"the hand shrinks away past 1275", 3, 1.2f, -1e9f, 1275.0f},
        {"the victory's lift, played back, drops at 1286", 16, -0.66f, 1286.0f + 1e-3f, 1e9f},
    };
    for (ObjectModel* m : models)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            int below = 0, inside = 0, above = 0;
            for (float f : Run(m, c.anim, c.speed)) {
                below += f < c.low;
                inside += f >= c.low && f <= c.high;
                above += f > c.high;
            }
            if (c.low > -1e9f) { EXPECT_GT(below, 0); }
            EXPECT_GT(inside, 0);
            if (c.high < 1e9f) { EXPECT_GT(above, 0); }
        }
}

}  // namespace
