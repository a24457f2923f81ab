// Tests of the landscape parser: every record keeps the stream in step, bad headers and orphan
// records, and what scenery, starts, fog, lights, platforms and backdrops become.
#include <cmath>
#include <cstring>

#include "level_fixture.h"
#include "core/namehash.h"
#include "core/config.h"
#include "player/hand.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "core/components.h"
#include "core/model.h"
#include "world/platforms.h"
#include "player/collision.h"
#include "world/collisiontri.h"

namespace {

constexpr float kMarker = 7.25f;

// A level holding one record (fields zero, models a real course piece) then the marker.
std::vector<uint8_t> RecordThenMarker(int16_t tag, int16_t kind) {
    LevelWriter w("FRAME");
    w.Tag(tag);
    std::vector<LevelField> fields = LevelRecordFields(tag, kind);
    for (size_t i = 0; i < fields.size(); i++) {
        if (i == 0 && LevelTagHasKind(tag))
            w.I16(kind);
        else if (fields[i].type == kFieldModel)
            w.Model("tvpada.ndo");
        else
            w.Zeros(LevelFieldBytes(fields[i]));
    }
    w.Tag(kTagGravity);
    w.F32(kMarker);
    w.End();
    return w.bytes;
}

TEST_F(LevelTest, EveryRecordOfTheWriterKeepsTheStreamInStep) {
    LoadCourseBanks();
    int checked = 0;
    for (const LevelRecordFormat& def : kLevelRecords) {
        if (def.tag == kTagEnd) continue;
        for (int16_t kind : KindWordsOf(def)) {
            Fresh();
            gGravity = 0.0f;
            log.Clear();
            std::vector<uint8_t> bytes = RecordThenMarker(def.tag, kind);
            Parse(bytes);
            SCOPED_TRACE(std::string(def.keyword) + " kind " + std::to_string(kind));
            EXPECT_EQ(gGravity, kMarker);
            EXPECT_NE(gGameState, GS_ERROR);
            EXPECT_FALSE(log.Contains("WARNING!! Level file")) << log.Text();
            EXPECT_EQ(gLevelRecordsRead, 2u);
            EXPECT_EQ(gLevelUnlistedTags, 0u);  // a short read shows as a stray tag
            checked++;
        }
    }
    EXPECT_GT(checked, 200);
}

TEST_F(LevelTest, UnlistedTagsCostTheirTwoBytes) {
    LevelWriter w("UNLISTED");
    for (int16_t tag : {0, 9, 44, 87, 136, 172, 178, 201, -5}) w.Tag(tag);
    w.Tag(kTagGravity);
    w.F32(kMarker);
    w.End();
    Parse(w.bytes);
    EXPECT_EQ(gGravity, kMarker);
    EXPECT_EQ(gLevelRecordsRead, 1u);
    EXPECT_EQ(gLevelUnlistedTags, 9u);
}

TEST_F(LevelTest, NothingAfterTheEndRecordIsRead) {
    LevelWriter w("END");
    w.End();
    w.Tag(kTagGravity);
    w.F32(kMarker);
    gGravity = 1.2f;
    Parse(w.bytes);
    EXPECT_EQ(gGravity, 1.2f);
    EXPECT_EQ(gLevelRecordsRead, 0u);
    EXPECT_EQ(gActorList.count, 0);
}

TEST_F(LevelTest, AnInstructionOfNoKnownKindEndsTheParse) {
    LoadCourseBanks();
    LevelWriter w("BADNME");
    w.Tag(kTagLandscapeActor);
    w.Model("tvpada.ndo");
    w.Vec3(0, 0, 0);
    WriteZeroRecord(&w, kTagNormal, kInstructionKinds);  // a kind past the table
    w.Tag(kTagGravity);
    w.F32(kMarker);
    w.End();
    gGravity = 1.2f;
    Parse(w.bytes);
    EXPECT_TRUE(log.Contains("NMEInitInstruction:error, unrecognised instruction 25"));
    EXPECT_TRUE(log.Contains("WARNING!! Level file cannot be read past record 154"));
    EXPECT_EQ(gGravity, 1.2f);
    EXPECT_EQ(gActorList.count, 1);  // what came before stays
}

TEST_F(LevelTest, BadHeadersAreRefused) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* line;
    };
    const Case cases[] = {
        {{1, 2, 3}, "too short for its header"},
        {{0, 0, 0, 0, 'A', 'B'}, "no end to its name"},
        {{0, 0, 0, 0, 'A', 0}, "ends without its end record"},
    };
    for (const Case& c : cases) {
        log.Clear();
        Parse(c.bytes);
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
    }
}

TEST_F(LevelTest, RecordsNeedingAnOwnerAreRefused) {
    LevelWriter w("ORPHANS");
    w.Tag(kTagRotation);
    w.Vec3(1, 2, 3);
    w.Tag(kTagPathPoint);
    w.Zeros(14);
    w.Tag(kTagGravity);
    w.F32(kMarker);
    w.End();
    Parse(w.bytes);
    EXPECT_TRUE(log.Contains("WARNING!! Cannot have an actor ROTATION without an actor"));
    EXPECT_TRUE(log.Contains("WARNING!! Cannot have record 107 without a platform"));
    EXPECT_EQ(gGravity, kMarker);
}

TEST_F(LevelTest, SceneryActorsTakeTheirModelPlaceRotationAndScale) {
    LoadCourseBanks();
    LevelWriter w("SCENERY");
    w.Tag(kTagLandscapeActor);
    w.Model("tvrampa.ndo");
    w.Vec3(10, 20, 30);
    w.Tag(kTagActorScale);
    w.Vec3(2, 3, 4);
    w.Tag(kTagBackgroundActor);
    w.Model("tvconea.ndo");
    w.Vec3(-5, 0, 5);
    w.Tag(kTagRotation);
    w.Vec3(0, 3.14159265f, 0);
    w.End();
    Parse(w.bytes);
    ASSERT_EQ(gActorList.count, 2);
    Actor* land = nullptr;
    Actor* back = nullptr;
    for (ActorLink* l = gActorList.head.next; l != &gActorList.head; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        (a->flags & kActorNoCollisionList ? back : land) = a;
    }
    ASSERT_TRUE(land && back);
    EXPECT_EQ(land->type, kActorScenery);
    EXPECT_EQ(land->flags, 0x10000u);
    EXPECT_EQ(land->position.y, 20.0f);
    EXPECT_EQ(land->scale.z, 4.0f);
    EXPECT_EQ(back->flags & 0x10004u, 0x10004u);
    EXPECT_NEAR(back->rotation.y, 1.0f, 1e-6);  // half a turn about y
    EXPECT_EQ(gCollisionObjectList.count, 1);
}

TEST_F(LevelTest, StartsAreTaken) {
    LevelWriter w("STARTS");
    w.Tag(kTagHandStart);
    w.Vec3(1, 2, 3);
    w.Tag(kTagBallStart);
    w.I16(3);
    w.Vec3(4, 5, 6);
    w.End();
    Parse(w.bytes, 12);
    EXPECT_EQ(gHand.position.z, 3.0f);
    EXPECT_EQ(gBall.position.x, 4.0f);
    EXPECT_EQ(gBallMode, 2);  // mode 3 places the ball and makes a level without one
}

// The fog record by the alpha-texture setting: 2 clears the enable byte before the copy, 0
// switches fog off in both copies.
TEST_F(LevelTest, FogFollowsTheAlphaTextureSetting) {
    struct Case {
        uint8_t alpha;
        uint8_t live, copy;
    } cases[] = {{1, 1, 1}, {2, 0, 0}, {0, 0, 0}};
    uint8_t was = gAlphaTextures;
    for (const Case& c : cases) {
        gAlphaTextures = c.alpha;
        LevelWriter w("FOG");
        w.Tag(kTagFog);
        for (uint8_t b : {1, 255, 255, 255}) w.U8(b);
        w.I16(500);
        w.I16(2500);
        w.End();
        Parse(w.bytes);
        SCOPED_TRACE((int)c.alpha);
        EXPECT_EQ(gFogEnable, c.live);
        EXPECT_EQ(gLevelFog.enable, c.copy);
        EXPECT_EQ(gDrawDistance, 2500.0f);
        EXPECT_EQ(gLevelFog.start, 500);
        EXPECT_EQ(gFogStart / gFogStartDiv, 0.2f);
        EXPECT_EQ(gFogColour, 0xFFFFFFu & (255u << 16 | 255u << 8 | 255u));  // white stays white
    }
    gAlphaTextures = was;
}

TEST_F(LevelTest, LightsAndTheAmbientColour) {
    LevelWriter w("LIGHTS");
    w.Tag(kTagAmbient);
    for (int16_t v : {10, 300, -4}) w.I16(v);
    for (int i = 0; i < 1300; i++) {  // more than the pool has block descriptors
        w.Tag(kTagLight);
        for (int16_t v : {200, 100, 50}) w.I16(v);
        w.F32(0.5f);
        w.F32(0.25f);
    }
    w.End();
    Parse(w.bytes);
    EXPECT_EQ(gLights.count, kMaxLights);  // the eighth is not linked
    Light* first = gLights.head.next;
    EXPECT_EQ(first->countdown, -1);
    EXPECT_EQ(first->maxStep, 0.2f);
    EXPECT_EQ(first->targetColour[0], 200.0f);
    EXPECT_TRUE(log.Contains("Too many lights"));
    int lightBlocks = 0;  // the refused ones took no pool block
    for (const JallocBlock& b : gJallocBlocks.blocks)
        if (b.status && strncmp(b.tag, "Light", kJallocTagLen) == 0) lightBlocks++;
    EXPECT_EQ(lightBlocks, kMaxLights);
}

// A NaN or an infinity in a record's numbers refuses that record and nothing else.
TEST_F(LevelTest, RecordsWithNumbersThatAreNotFiniteAreRefused) {
    const float bad[] = {NAN, INFINITY, -INFINITY};
    for (float v : bad) {
        gHand.position = {1, 1, 1};
        gGravity = 1.2f;
        LevelWriter w("NAN");
        w.Tag(kTagHandStart);
        w.Vec3(5, v, 5);
        w.Tag(kTagGravity);
        w.F32(v);
        w.Tag(kTagLight);
        for (int16_t c : {200, 100, 50}) w.I16(c);
        w.F32(v);
        w.F32(0.25f);
        w.Tag(kTagCameraStart);
        w.Vec3(0, 0, 0);
        w.F32(0);
        w.F32(v);
        w.End();
        Parse(w.bytes);
        EXPECT_EQ(gHand.position.y, 1.0f) << v;
        EXPECT_EQ(gGravity, 1.2f) << v;
        EXPECT_EQ(gLights.count, 0) << v;
        EXPECT_TRUE(log.Contains("Level record 1 holds a number that is not finite, refused"));
        EXPECT_TRUE(log.Contains("Level record 3 holds a number that is not finite, refused"));
        EXPECT_TRUE(log.Contains("Level record 169 holds a number that is not finite, refused"));
    }
}

TEST_F(LevelTest, TheBallWhereItWasLeftIgnoresTheBallStart) {
    gBallLeftLevel = 12;
    gBall.position = {7, 7, 7};
    LevelWriter w("LEFT");
    w.Tag(kTagBallStart);
    w.I16(0);
    w.Vec3(4, 5, 6);
    w.End();
    Parse(w.bytes, 12);
    EXPECT_EQ(gBall.position.x, 7.0f);
    gBallLeftLevel = -1;
}

// Every cut of the demo level loads what it can or refuses cleanly; only the whole file
// parses without a warning.
TEST_F(LevelTest, TheDemoLevelCutAtEveryLength) {
    std::vector<uint8_t> whole = ReadFileBytes(DemoPath("data/Levels/TREVAIN.lev"));
    ASSERT_GT(whole.size(), 100u);
    LoadCourseBanks();
    for (size_t n = 0; n <= whole.size(); n++) {
        Fresh();
        log.Clear();
        Parse(std::vector<uint8_t>(whole.begin(), whole.begin() + (long)n));
        ASSERT_EQ(log.Contains("WARNING!!"), n < whole.size()) << n << " bytes";
        ASSERT_NE(gGameState, GS_ERROR);
    }
    // Every piece of the course, its platforms (the catapult and the bounce pad too), its rope's five
    // planks, its exit, its spike, the pool, the plate, the gate, the beam's posts, the two restart
    // posts, the four power-ups, the swinging blade, the creatures' yard with its ten creatures,
    // the belt, the two teleport pads and the cracked slab.
    EXPECT_EQ(gActorList.count, 59);
}

}  // namespace

namespace {

TEST_F(LevelTest, CameraProbesBindNodesOfTheLatestActor) {
    LoadCourseBanks();
    ObjectModel* ramp = nullptr;
    FindObject(&ramp, NameHash("tvrampa.ndo"), nullptr, 0);
    ASSERT_TRUE(ramp);
    uint32_t node = ramp->root->hash;
    LevelWriter w("PROBES");
    w.Tag(kTagCameraProbe);  // before any actor
    w.I16(0);
    w.U32(node);
    w.Tag(kTagLandscapeActor);
    w.Model("tvrampa.ndo");
    w.Vec3(0, 0, 0);
    w.Tag(kTagCameraProbe);  // a sphere before the block exists
    w.I16(2);
    w.U32(node);
    w.Tag(kTagCameraProbe);
    w.I16(0);
    w.U32(node);
    for (int i = 0; i < kCamColSpheres + 1; i++) {
        w.Tag(kTagCameraProbe);
        w.I16(2);
        w.U32(node);
    }
    w.Tag(kTagCameraProbe);
    w.I16(1);
    w.U32(0xDEADBEEF);  // no such node
    w.End();
    Parse(w.bytes);
    EXPECT_EQ(gCamColSphereCount, kCamColSpheres);
    EXPECT_EQ(ramp->root->sphere, &gCamColSpheres[kCamColSpheres - 1]);
    EXPECT_EQ(gCamColSpheres[0].flags, kSphereWorldPosition);
    std::string text = log.Text();
    size_t noBlock = 0, noNode = 0;
    for (size_t at = 0; (at = text.find("no free camera sphere", at)) != std::string::npos; at++) noBlock++;
    for (size_t at = 0; (at = text.find("no node", at)) != std::string::npos; at++) noNode++;
    EXPECT_EQ(noBlock, 2u);  // before the block, and the eleventh
    EXPECT_EQ(noNode, 2u);   // before any actor, and the unknown node
    ramp->root->sphere = nullptr;
}

}  // namespace

namespace {

TEST_F(LevelTest, PlatformsWithAndWithoutModels) {
    LoadCourseBanks();
    LevelWriter w("PLATFORMS");
    w.Tag(kTagPlatform);
    w.Model("exitpost.ndo");
    w.Tag(kTagPlatformNoModel);
    w.Tag(kTagPlatform);
    w.Model("tvbeama.ndo");
    w.End();
    Parse(w.bytes);
    ASSERT_EQ(gActorList.count, 2);  // the platform without a model is not drawn
    Actor* exit = nullptr;
    for (ActorLink* l = gActorList.head.next; l != &gActorList.head; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        EXPECT_EQ(a->type, kActorPlatform);
        EXPECT_EQ(a->flags, 0x10004u);
        EXPECT_EQ(a->groundDrag, 1.0f);
        if (a->model && a->model->hash == NameHash("exitpost.ndo")) exit = a;
    }
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->radius, 20.0f);
    EXPECT_EQ(exit->scale.y, 2.0f);
    EXPECT_TRUE(exit->anim);
    EXPECT_EQ(gLastObjectKind, 98);
    ASSERT_TRUE(gCurrentPlatform);
    EXPECT_EQ(gCurrentPlatform->actor.model->hash, NameHash("tvbeama.ndo"));
}

}  // namespace

namespace {

// Backdrops: the file's words, the scales forced to 5.0, the hub colours, the parent link.
TEST_F(LevelTest, BackdropsAndTheirLinks) {
    LevelWriter w("SKY");
    for (int16_t link : {0, 1, 5}) {
        w.Tag(kTagBackdrop);
        w.U32(0x12345678);  // no such texture
        for (int16_t v : {100, 50, 3, 7, 1024, 1024, 0, 0, 4, 0}) w.I16(v);
        w.I16(link);
    }
    w.End();
    Parse(w.bytes, 2);
    ASSERT_EQ(gBackdrops.count, 3u);
    Backdrop* first = gBackdrops.head.next;
    int linked = 0;
    for (Backdrop* b = gBackdrops.head.next; b != &gBackdrops.head; b = b->next) {
        EXPECT_EQ(b->scaleX, 5120);
        EXPECT_EQ(b->repeats, 4);
        EXPECT_EQ(b->verticalOffset, 7);
        EXPECT_EQ(b->g, 60);  // the third hub's sky
        EXPECT_EQ(b->texture, nullptr);
        if (b->parent) linked++;
    }
    EXPECT_EQ(linked, 1);  // link 1 found a backdrop; link 5 is beyond the list
    EXPECT_TRUE(first);
    EXPECT_TRUE(log.Contains("WARNING!! Backdrop link 5"));
}

}  // namespace

namespace {

// After the records, landscape pieces stand as prepared triangles with their surface; the
// background keeps unplaced corners only, and a surface without an actor is refused.
TEST_F(LevelTest, SceneryGetsItsCollisionTrianglesAfterTheRecords) {
    LoadCourseBanks();
    LevelWriter w("SOLIDS");
    w.Tag(kTagSurface);
    w.I16(3);
    w.Tag(kTagLandscapeActor);
    w.Model("tvpada.ndo");  // a box 4 x 1 x 2
    w.Vec3(10, 20, 30);
    w.Tag(kTagActorScale);
    w.Vec3(2, 3, 4);
    w.Tag(kTagSurface);
    w.I16(9);
    w.Tag(kTagBackgroundActor);
    w.Model("tvpadb.ndo");
    w.Vec3(-50, 0, 0);
    w.End();
    Parse(w.bytes);
    EXPECT_TRUE(log.Contains("WARNING!! Cannot have a SURFACE without an actor"));
    Actor* land = nullptr;
    Actor* back = nullptr;
    for (ActorLink* l = gActorList.head.next; l != &gActorList.head; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        (a->flags & kActorNoCollisionList ? back : land) = a;
    }
    ASSERT_TRUE(land && back && land->planes && back->planes);
    EXPECT_NEAR(land->radius, sqrtf(16.0f + 2.25f + 16.0f), 1e-4f);
    int32_t n = ActorPolyCount(land);
    ASSERT_EQ(n, 12);
    for (int32_t i = 0; i < n; i++) {
        const CollisionTriangle& t = land->planes[i];
        EXPECT_EQ(t.surface, 9);
        for (const Vec3& v : t.vertices) EXPECT_NEAR(t.normal.x * v.x + t.normal.y * v.y + t.normal.z * v.z + t.d, 0.0f, 1e-3f);
        int ignored = 0;
        for (float len : t.edgeLen) ignored += len == kIgnoredEdge;
        EXPECT_EQ(ignored, 1) << i;  // each face's diagonal, shared with its other half
    }
    CollisionTriangle* floor = nullptr;
    Platform* platform = nullptr;
    const Vec3 above = {10.0f, 40.0f, 30.0f};
    EXPECT_NEAR(FindFloor(&above, &floor, &platform, nullptr), 40.0f - 21.5f, 1e-4f);
    // Not a collision object: its corners stay about its own origin.
    EXPECT_LT(fabsf(back->planes[0].vertices[0].x), 10.0f);
}

}  // namespace
