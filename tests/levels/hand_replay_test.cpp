// A recorded pad of the assault course played back through the real tick: each tick's hash of
// the hand, the ball, the camera and every active actor matches the checked-in sequence, so any
// change to what the hand does shows up, in every build.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/jalloc.h"
#include "core/pads.h"
#include "core/progress.h"
#include "levels/demo_world.h"
#include "player/camera.h"
#include "player/hand.h"
#include "tools/lib/moowrite.h"
#include "world/actorlist.h"

namespace {

// The record: the buttons of the pad from the level tick each change takes effect.
const std::vector<MooChange> kRecord = {
    {12, kPadDUp},           {30, kPadDUp | kPadA},  {34, kPadDUp},  {50, 0},
    {60, kPadDLeft},         {75, kPadZ},            {84, 0},        {100, kPadA},
    {103, 0},                {110, kPadZ},           {112, 0},       {140, kPadB},
    {160, 0},                {170, kPadDRight | kPadA}, {176, 0},    {200, kPadDDown},
    {230, kPadZ},            {232, 0},               {2000, 0},
};
constexpr int kTicks = 280;

struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
    }
    void V(const Vec3& v) { Bytes(&v, sizeof v); }
};

uint64_t TickHash() {
    Hash h;
    h.V(gHand.position);
    h.V(gHand.velocity);
    h.V(gHand.angles);
    h.Bytes(&gHand.stats->handState, sizeof(int16_t));
    h.Bytes(&gHandStateHold, sizeof gHandStateHold);
    h.Bytes(&gPlayerStats.energy, sizeof gPlayerStats.energy);
    h.V(gBall.position);
    h.V(gBall.velocity);
    h.V(gCameraEye.position);
    h.V(gCameraLookAt.position);
    for (ActorLink* l = gActorList.head.next; l && l != &gActorList.head; l = l->next) {
        const Actor* a = ActorOfActiveLink(l);
        h.V(a->position);
        h.Bytes(&a->type, sizeof a->type);
    }
    return h.h;
}

struct HandReplay : DemoLevelWorld {
    void TearDown() override {
        StopDemo();
        gDemoMode = 0;
        DemoLevelWorld::TearDown();
    }
};

TEST_F(HandReplay, EveryTickMatchesTheRecordedSequence) {
    gPlayerStats = PlayerStats{};
    gPlayerStats.lives = 5;
    gPlayerStats.energy = 3;
    gDemoMode = 2;
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    WithoutGreeting();
    // The presses come after the course's opening; the record's ticks count from its end.
    std::vector<MooChange> shifted = kRecord;
    for (MooChange& c : shifted)
        if (c.tick < 2000) c.tick = (uint16_t)(c.tick + kCourseOpeningTicks);
    const std::vector<uint16_t> words = MooWords(shifted);
    ASSERT_TRUE(CheckRecording(words.data(), (uint32_t)words.size()));
    auto* record = static_cast<uint16_t*>(Jalloc((int32_t)(words.size() * 2), 1, "DemoRec"));
    ASSERT_NE(record, nullptr);
    std::memcpy(record, words.data(), words.size() * 2);
    gDemoBuffer = record;
    gDemoWords = (uint32_t)words.size();

    FakeClock clock;
    std::vector<std::string> lines;
    for (int t = 0; t < kTicks + kCourseOpeningTicks; t++) {
        ASSERT_EQ(RunLockstep(&clock, 1), 1);
        char line[64];
        snprintf(line, sizeof line, "%3d %2d %016llx", t, gHand.stats->handState, (unsigned long long)TickHash());
        lines.emplace_back(line);
    }
    const std::string path = std::string(BRISKO_TEST_DIR) + "/levels/golden/hand_replay.txt";
    const char* update = getenv("BRISKO_UPDATE_GOLDEN");
    if (update && *update == '1') {
        std::ofstream out(path);
        for (const std::string& l : lines) out << l << "\n";
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "no golden sequence at " << path;
    std::string l;
    for (int t = 0; t < kTicks + kCourseOpeningTicks; t++) {
        ASSERT_TRUE(std::getline(in, l)) << "the golden ends at tick " << t;
        ASSERT_EQ(lines[t], l) << "first differing tick " << t;
    }
}

}  // namespace
