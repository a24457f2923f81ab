// The hand's steps over the cave's patch of snow through the real tick: every step its walk or run
// passes prints a foot in the snow and is heard, on the null sound output with the demo's sounds.
#include <cmath>
#include <set>
#include <vector>

#include "audio/sound.h"
#include "core/joystick.h"
#include "level/level.h"
#include "levels/demo_world.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "platform/dsound.h"

namespace {

// A joystick held part way forward: the hand walks instead of running.
uint32_t sJoyY = 32767;
uint32_t FakeJoy(uint32_t, JoyInfoEx* info) {
    info->xPos = 32767;
    info->yPos = sJoyY;
    info->buttons = 0;
    return JOYERR_NOERROR;
}

struct CaveSteps : DemoLevelWorld {
    FakeClock clock;
    CaveSteps() { display = true; }
    void SetUp() override {
        DemoLevelWorld::SetUp();
        DSSetOutput(DSOutput::Null);
        ResetSoundForTests();
        ASSERT_TRUE(InitSoundEffects());
    }
    void TearDown() override {
        gJoystickPresent = 0;
        PlatSetJoystickHook(nullptr);
        PlatResetKeys();
        ResetSoundForTests();
        DemoLevelWorld::TearDown();
    }
};

constexpr float kSnowNear = -120.0f, kSnowFar = -20.0f;  // the patch's z extent in the level source

struct Step {
    int tick;
    bool left;  // the print's side, seen along the hand's heading
    Vec3 at;
};

// The samples set playing this tick; each is stopped so the next tick hears only its own.
std::vector<int32_t> HeardThisTick() {
    std::vector<int32_t> heard;
    for (int i = 1; i < kCacheSlots; i++) {
        const CacheSlot& c = gCacheSlots[i];
        uint32_t status = 0;
        if (!c.size || !c.buffer || DSBGetStatus(c.buffer, &status) != DS_OK || !(status & DSBSTATUS_PLAYING)) continue;
        heard.push_back(c.sample);
        DSBStop(c.buffer);
    }
    return heard;
}

struct Crossing {
    std::vector<Step> prints;
    int left = 0, right = 0;  // steps heard
    int offSnowSteps = 0;     // of them, heard before the snow
    int gaitTicks = 0;        // ticks in the gait wanted
};

// From the start over the snow with the stick held at y, counting the ticks in the gait wanted.
void CrossTheSnow(FakeClock* clock, uint32_t y, int8_t gait, Crossing* out) {
    stnewlevel(kLevelCave);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_EQ(RunLockstep(clock, 20), 20);
    HeardThisTick();
    ASSERT_LT(gHand.position.z, kSnowNear) << "the hand starts before the snow";
    sJoyY = y;
    for (int tick = 0; gHand.position.z < kSnowFar - 15.0f && tick < 120; tick++) {
        std::set<const Decal*> before;
        for (const Decal* d = gDecalList.head.next; d && d != &gDecalList.head; d = d->next) before.insert(d);
        ASSERT_EQ(RunLockstep(clock, 1), 1);
        out->gaitTicks += gPlayerBlock.gait == gait;
        for (int32_t sample : HeardThisTick()) {
            out->left += sample == 148;
            out->right += sample == 149;
            out->offSnowSteps += (sample == 148 || sample == 149) && gHand.position.z < kSnowNear - 13.0f;
        }
        for (const Decal* d = gDecalList.head.next; d && d != &gDecalList.head; d = d->next) {
            if (before.count(d)) continue;
            ASSERT_EQ(d->texture, gFootprintTexture);
            EXPECT_EQ(d->r, 80) << "a grey print on the snow";
            // Sideways from the hand's centre line: negative x of its heading is its left.
            const float dx = d->position[0] - gHand.position.x, dz = d->position[2] - gHand.position.z;
            const float side = dx * cosf(gHand.angles.y) - dz * sinf(gHand.angles.y);
            out->prints.push_back({tick, side < 0.0f, {d->position[0], d->position[1], d->position[2]}});
        }
    }
    sJoyY = 32767;
    FreeLevel();
}

TEST_F(CaveSteps, TheHandPrintsEachStepOnTheSnowAndIsHeardEveryStep) {
    const struct {
        const char* name;
        uint32_t y;  // the stick: 32767 at rest, 0 full forward
        int8_t gait;
        int gaitTicks, prints, left, right, offSnowSteps;  // at least
    } cases[] = {
        {"walking, the stick a little over half way", 12000, 1, 20, 4, 3, 2, 1},
        {"running, the stick full forward", 0, 2, 15, 3, 2, 1, 0},
    };
    sJoyY = 32767;
    PlatSetJoystickHook(FakeJoy);
    ASSERT_EQ(InitJoystick(), 1);
    gJoystickPresent = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Crossing run;
        CrossTheSnow(&clock, c.y, c.gait, &run);
        EXPECT_GE(run.gaitTicks, c.gaitTicks) << "the hand keeps to its gait";
        EXPECT_GE(run.left, c.left) << "left steps heard";
        EXPECT_GE(run.right, c.right) << "right steps heard";
        EXPECT_GE(run.offSnowSteps, c.offSnowSteps) << "steps are heard on the bare floor too";
        ASSERT_GE((int)run.prints.size(), c.prints) << "the steps print in the snow";
        for (size_t i = 0; i < run.prints.size(); i++) {
            SCOPED_TRACE(i);
            const Step& p = run.prints[i];
            EXPECT_GE(p.at.z, kSnowNear - 1.0f) << "only the snow takes a print";
            EXPECT_LE(p.at.z, kSnowFar + 1.0f);
            if (!i) continue;
            EXPECT_NE(p.left, run.prints[i - 1].left) << "the feet take turns";
            EXPECT_GT(p.at.z, run.prints[i - 1].at.z) << "each print ahead of the last";
            EXPECT_GE(p.tick - run.prints[i - 1].tick, 2) << "one print a step";
        }
    }
}

}  // namespace
