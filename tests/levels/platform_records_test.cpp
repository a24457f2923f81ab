// Tests of the level file's platform records: what each builds, the generated groups, the
// records refused with their warnings, and which platforms end the parse static.
#include <cmath>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/maths.h"
#include "level_fixture.h"
#include "level/levelfile.h"
#include "core/model.h"
#include "world/collisiontri.h"
#include "world/platforms.h"

namespace {

// A fixture that writes levels as text records, turns them into the binary image the game reads
// and parses that with the level fixture's Parse. The tests then look at gPlatformList, where
// platforms stand in the order of their records, or at the log for refusals.
struct PlatformRecords : LevelTest {
    // Adds the LEVEL line and the END record itself, so each record passed in must end with its
    // own newline. A failed ASSERT leaves only this helper: the test is marked failed but runs on
    // with nothing parsed.
    void ParseText(const std::string& records) {
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(LevelTextToBinary("LEVEL name=PLATS\n" + records + "END\n", &image, &error)) << error;
        Parse(image);
    }
    // Counts from 1, as the platform numbers in the warnings do. The list is a ring through its
    // head, so reaching the head means the end: Nth(3) of two platforms stops there and gives
    // null.
    Platform* Nth(int n) {
        Platform* p = gPlatformList.head.next;
        for (int i = 1; i < n && p != &gPlatformList.head; i++) p = p->next;
        return p == &gPlatformList.head ? nullptr : p;
    }
};

TEST_F(PlatformRecords, ARopeOfFivePlanks) {
    LoadCourseBanks();
    ParseText(
        "ROPE count=5 param=2 axis=0 model=tvplanka.ndo stiffness=0.3 damping=0.9 turnrate=0.02 limit=0.2 angle=0.1 "
        "maxspin=0.5 limitstep=0.1 start=0,50,0 step=10,0,0\n");
    ASSERT_EQ(gPlatformList.count, 5);
    // The limit grows by limitstep for each plank away from the nearer end: the middle one is two
    // steps in, 0.2 + 2 x 0.1 = 0.4.
    const float limits[5] = {0.2f, 0.3f, 0.4f, 0.3f, 0.2f};
    for (int i = 0; i < 5; i++) {
        Platform* plank = Nth(i + 1);
        ASSERT_TRUE(plank && plank->spin) << i;
        // The record gives no tags; the planks are numbered upwards from 10000 as they are made.
        EXPECT_EQ(plank->tag, 10000 + i);
        // Compared with a tolerance, because adding steps of 0.1f need not give the exact bits of
        // the literal; baseAngle below is the record's own number and can be compared exactly.
        EXPECT_FLOAT_EQ(plank->spin->limit, limits[i]) << i;
        // Only the two end planks seek about the rope's axis.
        EXPECT_EQ(plank->spin->seek[0], i == 0 || i == 4) << i;
        EXPECT_EQ(plank->spin->baseAngle, 0.1f);
        EXPECT_EQ(plank->spin->limitFlags, 3u);
        EXPECT_EQ(plank->actor.position.x, 10.0f * i);
        EXPECT_EQ(plank->actor.flags, 4u);
        EXPECT_TRUE(plank->flags & kPlatTurnstile);
        EXPECT_GT(plank->halfExtents.x, 0.0f);
    }
    EXPECT_EQ(gRopeCount, 1);
    // The rope is remembered by its first and last tags, both included: 10000 + 5 - 1 = 10004.
    EXPECT_EQ(gRopeTable[0].firstTag, 10000);
    EXPECT_EQ(gRopeTable[0].lastTag, 10004);
    EXPECT_EQ(gRopeTable[0].flags, 0u);
}

TEST_F(PlatformRecords, RefusedRecordsSayWhy) {
    std::string points;
    for (int i = 0; i < 21; i++) points += "PATH_POINT wait=0 pos=" + std::to_string(i) + ",0,0\n";
    std::string ropes;
    // Single planks, so that the count of ropes is what runs out: the eleventh is one more than
    // the level holds.
    for (int i = 0; i < 11; i++) ropes += "ROPE count=1 axis=0 model=tvplanka.ndo\n";
    LoadCourseBanks();
    // Most cases turn on the order of the records: a pause and a flip exclude each other whichever
    // comes first, and a scale or parent after the first point comes too late. The platform number
    // in a warning is the platform's place in the file, and the record number is its tag.
    struct Case {
        std::string records;
        const char* line;
    } cases[] = {
        {"PLATFORM_NO_MODEL\n" + points, "WARNING!! Platform 1 has too many POINTS!"},
        {"PLATFORM_NO_MODEL\nPATH_POINT pos=0,0,0\nPATH_POINT pos=1,0,0\nORBIT axis=1 centre=0,0,0 speed=1\n",
         "WARNING!! Platform 1 cannot orbit - more than one point specified"},
        {"PLATFORM_NO_MODEL\nORBIT axis=1 speed=0.1\nORBITPAUSE pause=5 stops=2\nORBITFLIP pause=5 angle=1\n",
         "WARNING!! Platform 1 cannot ORBITFLIP - ORBITPAUSE already specified"},
        {"PLATFORM_NO_MODEL\nORBIT axis=1 speed=0.1\nORBITFLIP pause=5 angle=1\nORBITPAUSE pause=5 stops=2\n",
         "WARNING!! Platform 1 cannot ORBITPAUSE - ORBITFLIP already specified"},
        {"PLATFORM_NO_MODEL\nAXIS_SPIN axis=1 speed=0.1\nSPINFLIP pause=5 angle=1\nSPINPAUSE stops=2 pause=5\n",
         "WARNING!! Platform 1 cannot SPINPAUSE - SPINFLIP already specified"},
        {"PLATFORM_NO_MODEL\nAXIS_SPIN axis=1 speed=0.1\nSPINPAUSE stops=2 pause=5\nSPINFLIP pause=5 angle=1\n",
         "WARNING!! Platform 1 cannot SPINFLIP - SPINPAUSE already specified"},
        {"PLATFORM_NO_MODEL\nAXIS_SPIN axis=1 speed=0.1\nAXIS_SPIN axis=0 speed=0.1\n", "Plat already has spin"},
        {"PLATFORM_NO_MODEL\nPARENT_TAG parent=7\n", "WARNING!! No such parent tag 7 for platform 1"},
        {"PLATFORM_NO_MODEL\nPLATFORM_TAG id=3\nPLATFORM_NO_MODEL\nPATH_POINT pos=0,0,0\nPARENT_TAG parent=3\n",
         "WARNING!! Platform 2 has parenttag after first point"},
        {"PLATFORM_NO_MODEL\nPATH_POINT pos=0,0,0\nSCALE scale=2,2,2\n", "WARNING!! Platform 1 has scale after first point"},
        {"PLATFORM_NO_MODEL\nPATH_POINT pos=0,0,0\nSTART_POINT index=5\n", "WARNING!! Platform 1 has no POINT 5 to start at"},
        {"PLATFORM_NO_MODEL\nPATH_POINT pos=0,0,0\nLOOKATPOINT damping=1 turnrate=0.1\n",
         "WARNING!! Platform 1 cannot LOOKATPOINT before two POINTS"},
        {"PLATFORM_NO_MODEL\nSPINPAUSE stops=2 pause=5\n", "WARNING!! Platform 1 record 124 needs a spin"},
        {"PLATFORM_NO_MODEL\nAXIS_SPIN axis=4 speed=0.1\n", "WARNING!! Platform 1 record 127 has axis 4"},
        {"PLATFORM_NO_MODEL\nSWING_BLUR axis=2 angle=1 divisor=0 settle=10\n",
         "WARNING!! Platform 1 cannot settle a swing without its divisor"},
        {ropes, "WARNING!! Too many ROPES: the level holds 10"},
        {"ORBIT_GROUP axis=89 count=129 settle=0 phase=0 model=tvblocka.ndo speed=0.1\n",
         "WARNING!! A ORBIT_GROUP of 129 platforms settled 0: it holds 128, settled at most 1000"},
        {"SWING_GROUP count=3 settle=30000 model=tvblocka.ndo speed=2\n",
         "WARNING!! A SWING_GROUP of 3 platforms settled 30000: it holds 128, settled at most 1000"},
        {"PLATFORM_NO_MODEL\nTELEPORT flags=1 target=9 dest=1,2,3\n", "WARNING!! Platform 1 cannot TELEPORT - no such target tag 9"},
        {"PLATFORM_NO_MODEL\nTELEPORT flags=1 shrink=-5 grow=3\n", "WARNING!! Platform 1 TELEPORT ticks -5 and 3: below 0 taken as 0"},
        {"PRIVATE_UVS\n", "WARNING!! Cannot have PRIVATE_UVS without a model"},
    };
    for (const Case& c : cases) {
        // Emptying the world starts the platform numbers again at 1, which the expected lines
        // count on; clearing the log keeps an earlier case's warning from passing for this one's.
        Fresh();
        log.Clear();
        ParseText(c.records);
        EXPECT_TRUE(log.Contains(c.line)) << c.line << "\n" << log.Text();
    }
}

// A file asking for more blocks than the pool keeps is cut short with a line, never the pool's
// fatal exit, and leaves play its reserve.
TEST_F(PlatformRecords, ALevelThatWouldFillThePoolIsCutShortWithRoomLeftForPlay) {
    auto many = [](int n, const std::string& record) {
        std::string text;
        for (int i = 0; i < n; i++) text += record;
        return text;
    };
    // Ten ropes is as many as the level takes, so the first case meets the pool's limit and not
    // the rope limit, with 10 x 128 = 1280 planks asked for. The scenery case gives only the
    // opening words shared by both warnings, so either way of being cut short passes.
    struct Case {
        const char* what;
        std::string records;
        const char* line;
    } cases[] = {
        {"ten full ropes", many(10, "ROPE count=128 axis=0 model=tvplanka.ndo step=1,0,0\n"),
         "WARNING!! The level fills the memory pool: a group's platforms left out"},
        {"platforms", many(1500, "PLATFORM model=tvblocka.ndo\n"),
         "WARNING!! The level fills the memory pool: the records from here on left out"},
        {"scenery", many(1400, "LANDSCAPE_ACTOR model=tvpada.ndo pos=0,0,0\n"),
         "WARNING!! The level fills the memory pool: "},
    };
    LoadCourseBanks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        ParseText(c.records);
        // Being cut short is not an error: the level keeps what was built before the limit.
        EXPECT_NE(gGameState, GS_ERROR);
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        // Measured before Fresh empties the pool, while the cut-down level still holds its blocks.
        EXPECT_GE(JallocSpareBlocks(), 200);
        Fresh();
        // The next case names course models again, so the banks are loaded anew after the pool's
        // reset.
        LoadCourseBanks();
    }
}

TEST_F(PlatformRecords, OrbitsPathsAndSpinsTakeTheirFields) {
    // Five platforms, taken below as Nth(1) to Nth(5). None has a model, so no bank is loaded.
    ParseText(
        "PLATFORM_NO_MODEL\nPOSITION pos=0,0,10\nORBIT axis=1 centre=0,0,0 speed=0.05\nORBITPAUSE pause=20 stops=1\n"
        "ORBIT_SOUND sample=40 volume=90 pitch=120\n"
        "PLATFORM_NO_MODEL\nPATH_POINT pos=0,0,0\nPATH_POINT pos=1,0,0\nORBIT axis=1 centre=5,5,5 speed=1\n"
        "PLATFORM_NO_MODEL\nPATH_POINT wait=0 pos=1,2,3\nPATH_POINT_SOUND sample=7 volume=50 pitch=128\nPATH_POINT wait=9 pos=4,5,6\n"
        "START_POINT index=1\nPATH_SPEED speed=3\nPATH_PARAMETER accel=0.25\nPLATFORM_FLAG\n"
        "PLATFORM_NO_MODEL\nOSCILLATING_SPIN axis=2 turnrate=0.1 limit=0.6 span=1.2 maxspin=0.3 damping=0.95 param=4 limitflags=1\n"
        "LEVEL_EXIT code=3 visible=0\n"
        "PLATFORM_NO_MODEL\nTELEPORT flags=2 target=0 shrink=10 grow=12 dest=1,2,3\nMAGNET mode=1 dir=0,1,0 strength=3\n");
    Platform* orbiter = Nth(1);
    ASSERT_TRUE(orbiter && orbiter->orbit);
    // The start angle comes from where the platform stands about the centre: at 0,0,10 around the
    // y axis it lies wholly along z, a quarter turn.
    EXPECT_NEAR(orbiter->orbit->startAngle, (float)kPi / 2, 1e-6);
    EXPECT_EQ(orbiter->orbit->stopIndex, 0);
    EXPECT_EQ(orbiter->orbit->sound.sample, 40);
    Platform* refused = Nth(2);
    ASSERT_TRUE(refused->orbit);
    // Two path points rule out an orbit. The block and its axis are still there, but the record's
    // speed of 1 is not taken, so the platform has an orbit that does not turn.
    EXPECT_EQ(refused->orbit->speed, 0.0f);
    EXPECT_EQ(refused->orbit->axes[1], 1);
    Platform* walker = Nth(3);
    ASSERT_TRUE(walker->path);
    // A wait of 0 in the file becomes 1.
    EXPECT_EQ(walker->path->points[0]->wait, 1);
    // A point's sound record belongs to the point just before it.
    EXPECT_EQ(walker->path->points[0]->sound.sample, 7);
    // The start index counts from 0, so 1 is the second point. The platform is moved there, z = 6,
    // and takes that point's wait of 9.
    EXPECT_EQ(walker->path->current, 1);
    EXPECT_EQ(walker->path->wait, 9);
    EXPECT_EQ(walker->actor.position.z, 6.0f);
    EXPECT_EQ(walker->path->acceleration, 0.25f);
    EXPECT_TRUE(walker->flags & kPlatPingPong);
    Platform* limited = Nth(4);
    ASSERT_TRUE(limited->spin);
    EXPECT_EQ(limited->spin->limit, 0.6f);
    EXPECT_EQ(limited->spin->span, 1.2f);
    EXPECT_EQ(limited->spin->maxAngularVelocity, 0.3f);
    EXPECT_EQ(limited->spin->damping, 0.95f);
    EXPECT_EQ(limited->spin->limitFlags, 1u);
    EXPECT_EQ(limited->spin->seek[2], 1);
    EXPECT_EQ(limited->exitCode, 3u);
    // An exit with visible=0 is hidden twice over, by the flag and by an alpha of 0.
    EXPECT_TRUE(limited->flags & kPlatHidden);
    EXPECT_EQ(limited->actor.alpha, 0);
    Platform* pad = Nth(5);
    ASSERT_TRUE(pad->teleport && pad->fan);
    // Target 0 means no target platform, and is not refused as an unknown tag is; the destination
    // comes from the record.
    EXPECT_EQ(pad->teleport->target, nullptr);
    EXPECT_EQ(pad->teleport->growTicks, 12);
    EXPECT_EQ(pad->teleport->destination.z, 3.0f);
    EXPECT_EQ(pad->teleport->enabled, 1);
    // The MAGNET record fills the platform's fan block.
    EXPECT_EQ(pad->fan->strength, 3.0f);
    EXPECT_TRUE(pad->actor.flags & 0x400);
}

TEST_F(PlatformRecords, GroupsStartStaggered) {
    LoadCourseBanks();
    ParseText(
        "ORBIT_GROUP axis=89 count=3 settle=0 phase=0 model=tvblocka.ndo start=0,0,0 step=100,0,0 offset=10,0,0 speed=0.1\n"
        "SWING_GROUP count=3 settle=5 model=tvblocka.ndo start=0,50,0 step=0,0,40 offset=60,0,0 speed=2 accel=0.5\n");
    ASSERT_EQ(gPlatformList.count, 6);
    // Place is start + i x step + k x offset: the second is 100 + 10 = 110, the third 200 + 0 =
    // 200.
    const float orbitX[3] = {0.0f, 110.0f, 200.0f};  // k = 0, 1, 0 times the offset
    for (int i = 0; i < 3; i++) {
        Platform* p = Nth(i + 1);
        ASSERT_TRUE(p->orbit);
        EXPECT_EQ(p->orbit->axes[1], 1);
        EXPECT_EQ(p->orbit->centre.y, 100.0f * i) << "the x step serves every axis of the centre";
        EXPECT_EQ(p->actor.position.x, orbitX[i]);
    }
    for (int i = 0; i < 3; i++) {
        // The swing group's platforms follow the three orbiters in the list.
        Platform* p = Nth(i + 4);
        ASSERT_TRUE(p->path);
        EXPECT_EQ(p->path->count, 2);
        // The swing is a path of two points, the second being the start plus the offset: 0 + 60.
        EXPECT_EQ(p->path->points[1]->position.x, 60.0f);
        EXPECT_EQ(p->pathSpeed, 2.0f);
        // The first is settled 0 ticks and still stands at x = 0; the others have already moved
        // off towards the far point.
        EXPECT_EQ(p->actor.position.x > 0.0f, i > 0) << i << ": settled 5 x i ticks";
    }
    // Unlike rope planks, the swing group's platform has no tag made for it.
    EXPECT_EQ(Nth(4)->tag, 0);
}

TEST_F(PlatformRecords, PlatformsThatCannotMoveEndTheParseStatic) {
    ParseText(
        "PLATFORM_NO_MODEL\n"                                   // nothing moves it
        "PLATFORM_NO_MODEL\nNEVER_STATIC\n"                     // the record says never
        "PLATFORM_NO_MODEL\nPLATFORM_FLAG2\n"                   // falls
        "PLATFORM_NO_MODEL\nFLOATING\n"                         // floats
        "PLATFORM_NO_MODEL\nAXIS_SPIN axis=1 speed=0.1\n"       // spins
        "PLATFORM_NO_MODEL\nCRUMBLE delay=5 fall=5 factor=1\n"  // crumbles
        "PLATFORM_NO_MODEL\nLEVEL_EXIT code=1 visible=1\n");    // an exit alone
    // One entry for each platform in file order. An exit does not move its platform, so the last
    // is static like the first.
    const bool still[] = {true, false, false, false, false, false, true};
    for (int i = 0; i < 7; i++) EXPECT_EQ((Nth(i + 1)->flags & kPlatStatic) != 0, still[i]) << i + 1;
}

}  // namespace

namespace {

// A platform's triangles stand where it is placed, raised by the placement word, and a surface
// record after it reaches every one of them.
// A belt's model and the latest object's after a private texture record get texture coordinates
// of their own, one copy for a model however many objects share it; a belt with pull gets none.
TEST_F(PlatformRecords, BeltsAndPrivateTextureRecordsCopyTheModelsTextureCoordinates) {
    LoadCourseBanks();
    // The pull belt has a model of its own, since a copy hangs on the mesh that objects share and
    // the first belts' copy would show on it. The ramp is scenery and not in the platform list, so
    // the step is Nth(4).
    ParseText(
        "PLATFORM model=tvpada.ndo\nCONVEYOR dir=1,0,0\n"
        "PLATFORM model=tvpada.ndo\nCONVEYOR dir=0,0,1\n"
        "PLATFORM model=tvpadb.ndo\nCONVEYOR_PULL dir=0,0,0 pull=2\n"
        "LANDSCAPE_ACTOR model=tvrampa.ndo pos=0,0,0\nPRIVATE_UVS\n"
        "PLATFORM model=tvstepa.ndo\nPRIVATE_UVS\n");
    const Mesh* belt = Nth(1)->actor.model->root->mesh;
    ASSERT_TRUE(belt->uvs);
    EXPECT_NE(belt->uvCopy, nullptr);
    EXPECT_EQ(Nth(2)->actor.model->root->mesh->uvCopy, belt->uvCopy);
    // The draw flag comes with the private texture record; a belt gets its copy without it.
    EXPECT_EQ(Nth(1)->actor.model->root->drawFlags & 32, 0);
    EXPECT_EQ(Nth(3)->actor.model->root->mesh->uvCopy, nullptr);
    EXPECT_EQ(Nth(3)->conveyorSpeed, 2.0f);
    ASSERT_TRUE(gCurrentScenery && gCurrentScenery->model);
    EXPECT_TRUE(gCurrentScenery->model->root->drawFlags & 32);
    EXPECT_NE(gCurrentScenery->model->root->mesh->uvCopy, nullptr);
    EXPECT_TRUE(Nth(4)->actor.model->root->drawFlags & 32);
    EXPECT_NE(Nth(4)->actor.model->root->mesh->uvCopy, nullptr);
}

TEST_F(PlatformRecords, APlacedPlatformStandsOnItsTrianglesWithItsSurface) {
    LoadCourseBanks();
    // The position comes last, so the triangles must end up at the final place and not where the
    // platform stood when its surface was read.
    ParseText(
        "PLATFORM model=tvpada.ndo\n"
        "SURFACE value=9\n"
        "PLACEMENT option=6\n"
        "POSITION pos=10,20,30\n");
    Platform* p = Nth(1);
    ASSERT_TRUE(p && p->actor.planes);
    const int32_t n = ActorPolyCount(&p->actor);
    // Without triangles, lowest would keep its starting 1e9 and the surface check would pass over
    // nothing.
    ASSERT_GT(n, 0);
    const Mesh* mesh = p->actor.model->root->mesh;
    float lowest = 1e9f, lowestModel = 1e9f;
    for (int32_t i = 0; i < mesh->vertCount; i++) lowestModel = std::fmin(lowestModel, mesh->positions[i].y);
    for (int32_t i = 0; i < n; i++) {
        EXPECT_EQ(p->actor.planes[i].surface, 9) << i;
        for (const Vec3& v : p->actor.planes[i].vertices) lowest = std::fmin(lowest, v.y);
    }
    // Position plus placement plus the model's own lowest corner: for this box, one unit high
    // about its origin, 20 + 6 - 0.5 = 25.5.
    EXPECT_NEAR(lowest, 20.0f + 6.0f + lowestModel, 1e-4f);
}

}  // namespace
