// Tests of loading and freeing a level: the same world after a reload, a missing model, level and
// world numbers outside the tables, and the texts emptied.
#include <filesystem>
#include <tuple>

#include "loop/gameloop.h"
#include "core/namehash.h"
#include "level_fixture.h"
#include "render/texbank.h"
#include "render/texfx.h"
#include "render/text.h"
#include "core/model.h"
#include "core/pads.h"
#include "tools/lib/moowrite.h"

namespace {

using ActorKey = std::tuple<int16_t, uint32_t, float, float, float>;

std::vector<ActorKey> WorldActors() {
    std::vector<ActorKey> keys;
    for (ActorLink* l = gActorList.head.next; l && l != &gActorList.head; l = l->next) {
        Actor* a = ActorOfActiveLink(l);
        keys.emplace_back(a->type, a->model ? a->model->hash : 0, a->position.x, a->position.y, a->position.z);
    }
    return keys;
}

bool BankLoaded(const char* model) {
    ObjectModel* m = nullptr;
    FindObject(&m, NameHash(model), nullptr, 0);
    return m != nullptr;
}

TEST_F(LevelTest, TheAssaultCourseLoadsFreesAndLoadsAgainTheSame) {
    LoadTextureBank(18);  // the system textures, as at start-up
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    EXPECT_EQ(gLevel, 9);
    EXPECT_EQ(gFieldsPerFrame, 3);
    EXPECT_TRUE(BankLoaded("tvrampa.ndo"));
    EXPECT_TRUE(BankLoaded("lopalvo.ndo"));
    std::vector<ActorKey> first = WorldActors();
    int32_t collide = gCollisionObjectList.count;
    EXPECT_GE(first.size(), 20u);
    EXPECT_TRUE(log.Contains("Loading Level: ASSAULT COURSE"));
    TextureRecord* restart = nullptr;
    FindTexture(&restart, NameHash("restart.bmp"), 0);
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(gBlurTextures[0], restart) << "the restart texture bubbles";

    FreeLevel();
    EXPECT_EQ(gActorList.count, 0);
    EXPECT_EQ(gCollisionObjectList.count, 0);
    EXPECT_FALSE(BankLoaded("tvrampa.ndo"));
    EXPECT_TRUE(BankLoaded("fadeplane.ndo"));  // the SYSTEM bank comes back
    EXPECT_TRUE(log.Contains("Level Cleared"));
    EXPECT_EQ(gBlurTextures[0], nullptr);

    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    EXPECT_EQ(WorldActors(), first);
    EXPECT_EQ(gCollisionObjectList.count, collide);
    FreeLevel();
}

// A level whose file asks for a model no bank holds cannot be played.
TEST_F(LevelTest, AMissingModelMakesTheLevelUnplayable) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data/Levels");
    std::filesystem::create_symlink(DemoPath("data/objects"), dir / "data/objects");
    LevelWriter w("TREVAIN");
    w.Tag(kTagLandscapeActor);
    w.Model("tvrampa.ndo");
    w.Vec3(0, 0, 0);
    w.Tag(kTagLandscapeActor);
    w.Model("nosuch.ndo");
    w.Vec3(0, 0, 0);
    w.Tag(kTagGravity);
    w.F32(9.0f);
    w.End();
    FILE* f = fopen((dir / "data/Levels/TREVAIN.lev").c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(w.bytes.data(), 1, w.bytes.size(), f);
    fclose(f);
    UseInstall(dir.path);

    stnewlevel(9);
    EXPECT_EQ(gGameState, GS_ERROR);
    EXPECT_STREQ(gErrorText, "LEVEL UNPLAYABLE - nosuch.n MISSING");
    EXPECT_NE(gGravity, 9.0f);  // the parse ended at the missing model
    FreeLevel();
    UseInstall(BRISKO_DEMO_DIR);
}

// A demo level start takes the record under the level table's name, its last space an "_".
TEST_F(LevelTest, ADemoStartKeepsTheRecordOfTheLevelsName) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data/records");
    for (const char* sub : {"data/Levels", "data/objects", "data/textures", "data/sound", "data/fonts"})
        std::filesystem::create_symlink(DemoPath(sub), dir / sub);
    std::vector<uint8_t> moo = MooFile(MooWords({{12, 0x8000}}));
    FILE* f = fopen((dir / "data/records/ASSAULT_COURSE.moo").c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(moo.data(), 1, moo.size(), f);
    fclose(f);
    UseInstall(dir.path);
    gDemoMode = 2;
    stnewlevel(9);
    ASSERT_EQ(gGameState, GS_PLAY) << gErrorText;
    ASSERT_NE(gDemoBuffer, nullptr) << log.Text();
    EXPECT_EQ(gDemoWords, 3u);
    EXPECT_EQ(gDemoBuffer[0], 12);
    EXPECT_EQ(gDemoBuffer[1], 0x8000);
    FreeLevel();
    gDemoBuffer = nullptr;
    gDemoMode = 0;
    UseInstall(BRISKO_DEMO_DIR);
}

TEST_F(LevelTest, LevelIdsOutsideTheTableAreRefused) {
    EXPECT_EQ(LevelFileName(48), nullptr);
    EXPECT_STREQ(LevelFileName(9), "TREVAIN");
    EXPECT_STREQ(LevelFileName(47), "OUTRO");
    gGameState = GS_MENU;
    stnewlevel(48);
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_TRUE(log.Contains("Naht A level boyyo"));
}

TEST_F(LevelTest, WorldsOutsideTheTableTakeTheHubsRow) {
    EXPECT_EQ(WorldRow(7), &gWorldTable[0]);
    EXPECT_EQ(WorldRow(-1), &gWorldTable[0]);
    EXPECT_EQ(WorldRow(3)->objectBank, 38);
}

}  // namespace

namespace {

// Texts are pool blocks: none may outlive the pool of the level that printed them.
TEST_F(LevelTest, FreeingALevelEmptiesTheTexts) {
    InitTextList();
    stnewlevel(9);
    // The level start queues the HUD's own texts.
    const uint32_t atStart = gTextList.count;
    ASSERT_TRUE(PrintText(10, 10, 127, 127, 127, 127, 1.0f, 1.0f, 0, "SCORE", false, false));
    EXPECT_EQ(gTextList.count, atStart + 1);
    FreeLevel();
    EXPECT_EQ(gTextList.count, 0u);
    EXPECT_EQ(gTextList.head.next, &gTextList.head);
}

}  // namespace

