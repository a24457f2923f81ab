// The assault course's pressure plate through the real tick: the hand dropped onto it, it sinks the gate, has the
// camera look at it, sets the variable that switches the beam off; the beam hums and flashes
// until then and the pool bubbles.
#include <cmath>

#include "levels/demo_world.h"
#include "level/buzzers.h"
#include "level/cameos.h"
#include "level/puzzles.h"
#include "player/camera.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/platforms.h"

namespace {

struct CoursePuzzle : CourseRun {
    static int LiveBolts() {
        int n = 0;
        for (const Bolt& b : gBolts) n += b.life != 0;
        return n;
    }
};

TEST_F(CoursePuzzle, SteppingOntoThePlateSinksTheGateRunsTheSequenceAndSwitchesTheBeamOff) {
    Start();
    Platform* plate = FindPlatform(10);
    Platform* gate = FindPlatform(11);
    Buzzer* beam = FindBuzzer(nullptr, 5);
    ASSERT_TRUE(plate && gate && gate->path && beam);
    ASSERT_EQ(gPuzzleList.count, 3);
    ASSERT_EQ(gCameoList.count, 1);
    const float closed = gate->actor.position.y;

    // Before the plate: the gate holds, the beam draws its two bolts a tick and hums.
    Tick(20);
    EXPECT_EQ(gate->actor.position.y, closed);
    EXPECT_EQ(LiveBolts(), 2);
    EXPECT_TRUE(beam->on);
    EXPECT_GE(beam->sound.pitch, 118);
    EXPECT_LE(beam->sound.pitch, 138);
    EXPECT_EQ(gCameoRunning, 0);

    // The hand drops onto the plate: the plate puzzle fires in the tick its floor is the plate.
    ASSERT_TRUE(gHand.col);
    PlayThroughOpening(&clock);
    gHand.position = {plate->actor.position.x, plate->actor.position.y + 20.0f, plate->actor.position.z};
    gHand.velocity = {0.0f, 0.0f, 0.0f};
    int fired = -1, sinking = -1, running = -1, varSet = -1, beamOff = -1;
    for (int t = 0; t < 120; t++) {
        Tick();
        Puzzle* platePuzzle = gPuzzleList.head.next;
        if (fired < 0 && platePuzzle->times == 0) fired = t;
        if (sinking < 0 && gate->actor.position.y < closed) sinking = t;
        if (running < 0 && gCameoRunning) running = t;
        if (varSet < 0 && gPuzzleVars[0] == 1) varSet = t;
        if (beamOff < 0 && !beam->on) beamOff = t;
    }
    ASSERT_GE(fired, 0) << "the hand's floor never became the plate";
    EXPECT_EQ(sinking, fired + 1) << "the path is sent on to its open point and leaves in the next tick";
    EXPECT_EQ(running, fired) << "the sequence runs in the tick the puzzle fires";
    EXPECT_EQ(varSet, fired + 20) << "the variable waits its delay";
    EXPECT_EQ(beamOff, varSet + 1) << "the beam's puzzle sees the variable in the next tick";
    EXPECT_EQ(gate->actor.position.y, -80.0f) << "the gate rests sunk";
    EXPECT_EQ(gCameoRunning, 0) << "the sequence has ended";
    EXPECT_EQ(gCameraFollowOn, 1) << "the eye is handed back";

    // The beam stays off: no more bolts, however long.
    Tick(5);
    EXPECT_EQ(LiveBolts(), 0);
}

TEST_F(CoursePuzzle, ThePoolBubblesWhileItsVentIsOn) {
    Start();
    Vent* vent = FindVent(nullptr, 7);
    ASSERT_TRUE(vent);
    EXPECT_TRUE(vent->on && vent->active);
    EXPECT_EQ(vent->kind, kVentKindBubbles);
    EXPECT_FALSE(log.Contains("WARNING!!")) << log.Text();
}

}  // namespace
