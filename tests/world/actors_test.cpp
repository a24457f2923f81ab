// Actors made from bank models: their components, and the standard actors of a level.
#include <cstring>

#include "core/config.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "frontend/states.h"
#include "player/hand.h"
#include "world/actors.h"
#include "level/standardmodels.h"
#include "world/anim.h"
#include "level/level.h"
#include "world_fixture.h"

namespace {

// Builds actors from a fake model bank and checks their components, then loads a level's hand,
// ball, ball copies, crack pieces and projectile models. Models are added to the bank before it is
// installed, and ActorInit or LoadStandardModels then looks them up by name. A missing model is
// fatal for ActorInit but leaves a null in the standard table. Game state and level are globals
// that the code under test reads or changes, so they are saved when the fixture is made and put
// back afterwards.
class Actors : public WorldTest {
protected:
    FakeBank bank;
    int8_t savedState = gGameState;
    uint8_t savedLevel = gLevel;
    void TearDown() override {
        gGameState = savedState;
        gLevel = savedLevel;
    }
    ObjectModel* Add(const char* file, std::vector<AnimRange> anims = {{0, 10, 1.0f}}) {
        ObjectModel* m = kit.Model(file, kit.Node(file), std::move(anims));
        bank.Add(m);
        return m;
    }
};

TEST_F(Actors, ComponentFlagsMakeTheirComponents) {
    Add("crate.ndo");
    bank.Install();
    // The flags are bits that combine freely: 26 is 2 + 8 + 16 and gives col, shad and stats, but
    // neither beh nor anim.
    struct Case {
        uint8_t flags;
        bool beh, col, anim, shad, stats;
    } cases[] = {
        {0, false, false, false, false, false},   {kCompBeh, true, false, false, false, false},
        {kCompCol, false, true, false, false, false}, {kCompAnim, false, false, true, false, false},
        {kCompShad, false, false, false, true, false}, {kCompStats, false, false, false, false, true},
        {26, false, true, false, true, true},     {kCompAll, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        Actor a = {};
        // Odd values go in first, so the checks below prove that ActorInit overwrites them: 7
        // becomes 100, life state 3 becomes 1 and scale 4 becomes 1.
        a.alpha = 7;
        a.lifeState = 3;
        a.scale = {4, 4, 4};
        ActorInit(&a, "crate.ndo", 1, 2, 3, c.flags);
        // Widened to int because a uint8_t would be printed as a character in a failure message.
        const int f = c.flags;
        EXPECT_EQ(a.beh != nullptr, c.beh) << f;
        EXPECT_EQ(a.col != nullptr, c.col) << f;
        EXPECT_EQ(a.anim != nullptr, c.anim) << f;
        EXPECT_EQ(a.shad != nullptr, c.shad) << f;
        EXPECT_EQ(a.stats != nullptr, c.stats) << f;
        EXPECT_EQ(a.lifeState, 1) << f;
        EXPECT_EQ(a.alpha, 100) << f;
        EXPECT_EQ(a.scale.x, 1.0f) << f;
        EXPECT_EQ(a.scale.z, 1.0f) << f;
        EXPECT_EQ(a.position.y, 2.0f) << f;
        EXPECT_EQ(a.rotation.w, 1.0f) << f;
        if (a.anim) {
            EXPECT_EQ(TagOf(a.anim), "Act_Anim");
        }
        if (a.shad) {
            EXPECT_EQ(TagOf(a.shad), "Act_Shad");
        }
        if (a.stats) {
            EXPECT_EQ(TagOf(a.stats), "Act_Stats");
        }
    }
}

TEST_F(Actors, NewComponentsStartAsTheGameExpects) {
    Add("crate.ndo");
    bank.Install();
    Actor a = {};
    ActorInit(&a, "crate.ndo", 0, 0, 0, kCompAll);
    ASSERT_TRUE(a.beh && a.col && a.anim && a.shad && a.stats);
    EXPECT_FLOAT_EQ(a.beh->waterLineDiv, 2.5f);
    EXPECT_EQ(a.beh->mass, 0.0f);
    // One sphere is in use from the start, and only that one carries flag 32; the next has no
    // flags.
    EXPECT_EQ(a.col->sphereCount, 1);
    EXPECT_EQ(a.col->spheres[0].flags, 32);
    EXPECT_EQ(a.col->spheres[1].flags, 0);
    EXPECT_EQ(a.anim->current, -1);
    EXPECT_EQ(a.shad->alpha, 255);
    EXPECT_EQ(a.shad->targetAlpha, 255);
    EXPECT_EQ(a.shad->alphaStep, 10);
    // The corners go round a square from -1 to 1. The texture runs against the axes: x 1 has u 0
    // and x -1 has u 1024, and z maps to v in the same way.
    const ShadowCorner want[4] = {{1, 1, 0, 0, {0, 127, 0, 255}},
                                  {1, -1, 0, 1024, {0, 127, 0, 255}},
                                  {-1, -1, 1024, 1024, {0, 127, 0, 255}},
                                  {-1, 1, 1024, 0, {0, 127, 0, 255}}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(a.shad->quad[i].x, want[i].x) << i;
        EXPECT_EQ(a.shad->quad[i].z, want[i].z) << i;
        EXPECT_EQ(a.shad->quad[i].u, want[i].u) << i;
        EXPECT_EQ(a.shad->quad[i].v, want[i].v) << i;
        EXPECT_EQ(memcmp(a.shad->quad[i].colour, want[i].colour, 4), 0) << i;
    }
    EXPECT_EQ(a.stats->enemyIndex, -1);
    EXPECT_EQ(a.stats->squashAcross, 1.0f);
    EXPECT_EQ(a.stats->squashAlong, 1.0f);
    EXPECT_EQ(a.stats->squashAmount, 0.0f);
    EXPECT_EQ(a.stats->health, 0);
}

TEST_F(Actors, AddingAgainReplacesWithoutFreeing) {
    Actor a = {};
    ActorAddComponents(&a, kCompStats);
    Act_Stats* first = a.stats;
    ActorAddComponents(&a, kCompStats);
    // The new record takes the pointer while the old one stays allocated, as its tag shows.
    // Whoever adds a component again must free the earlier one first or keep its address.
    EXPECT_NE(a.stats, first);
    EXPECT_EQ(TagOf(first), "Act_Stats");
}

TEST_F(Actors, BehaviourAndCollisionTagsCountUpSeparately) {
    // The counters are global and go up with each record made, so they are set to 0 to make the
    // tags predictable.
    gActBehMade = 0;  // as at start-up
    gActColMade = 0;
    Actor a = {}, b = {}, c = {};
    ActorAddComponents(&a, kCompBeh);
    ActorAddComponents(&b, kCompBeh | kCompCol);
    ActorAddComponents(&c, kCompCol);
    // The tag takes the count before it goes up. Actor b gets behaviour 1 but collision 0, because
    // a made no collision record.
    EXPECT_EQ(TagOf(a.beh), "ActBeh0");
    EXPECT_EQ(TagOf(b.beh), "ActBeh1");
    EXPECT_EQ(TagOf(b.col), "ActCol0");
    EXPECT_EQ(TagOf(c.col), "ActCol1");
    gActBehMade = 1234567;  // the pool keeps 11 characters of a tag
    ActorAddComponents(&a, kCompBeh);
    // ActBeh1234567 is 13 characters, so the last two digits are lost. The tag is no longer unique
    // at this size, though the counter itself goes on to 1234568.
    EXPECT_EQ(TagOf(a.beh), "ActBeh12345");
    EXPECT_EQ(gActBehMade, 1234568u);
}

TEST_F(Actors, MissingModelMakesTheLevelUnplayable) {
    bank.Install();
    Actor a = {};
    // Marks the actor so the test can see that a failed lookup leaves it untouched: alpha and
    // position keep these values and no component is made.
    a.alpha = 42;
    a.position = {5, 6, 7};
    gGameState = 4;
    ActorInit(&a, "ghost.ndo", 1, 2, 3, kCompAll);
    EXPECT_EQ(a.model, nullptr);
    EXPECT_EQ(a.beh, nullptr);
    EXPECT_EQ(a.anim, nullptr);
    EXPECT_EQ(a.alpha, 42);
    EXPECT_EQ(a.position.x, 5.0f);
    // The failure is reported through the game state and the error text, not a return value, so a
    // caller has to look there or at the null model.
    EXPECT_EQ(gGameState, 13);
    EXPECT_STREQ(gErrorText, "LEVEL UNPLAYABLE - ghost.ndo MISSING");
}

TEST_F(Actors, NoNameIsRefused) {
    Actor a = {};
    ActorInit(&a, nullptr, 0, 0, 0, kCompAll);
    EXPECT_EQ(a.model, nullptr);
    EXPECT_TRUE(log.Contains("ActorInit: no actor or no model name"));
}

// Fills the bank with the models the loader asks for and clears the global actors, whose links and
// component pointers would otherwise carry over from an earlier test. The enemy counts start at
// zero so that the first robot counts as the first. Settings and the projectile table are put back
// at the end, since the loader writes model pointers into the table.
class StandardModels : public Actors {
protected:
    uint32_t savedMode = gRenderMode;
    uint8_t savedLow = gLowDetailHand, savedSprite = gSpriteBall;
    ProjectileType savedTypes[kProjectileTypes];
    void SetUp() override {
        Actors::SetUp();
        memcpy(savedTypes, gProjectileTypes, sizeof savedTypes);
        memset(gNmeTypeCounts, 0, sizeof gNmeTypeCounts);
        for (const char* f : {"lopalvo.ndo", "lopalvosw.ndo", "lowest.ndo", "robot.ndo", "hoop.ndo", "gball.ndo", "plaster.ndo",
                              "frag.ndo", "nmefrog.ndo", "dart.ndo", "spark.ndo"})
            Add(f);
        ModelNode* ballRoot = kit.Node("sball");
        // One empty attachment is enough to give the copying code a sprite array to duplicate.
        kit.AttachSprites(ballRoot, {{}});
        bank.Add(kit.Model("spriteball.ndo", ballRoot));
        bank.Install();
        for (Actor* a : {&gHand, &gBall}) *a = {};
        for (Actor& a : gBallCopies) a = {};
        for (Actor& a : gBallCrackPieces) a = {};
        gGameState = 4;
    }
    void TearDown() override {
        gRenderMode = savedMode;
        gLowDetailHand = savedLow;
        gSpriteBall = savedSprite;
        memcpy(gProjectileTypes, savedTypes, sizeof savedTypes);
        for (Actor* a : {&gHand, &gBall}) *a = {};
        // Drops sprites still listed from this test, so the next one starts with an empty list.
        InitSpriteList();
        Actors::TearDown();
    }
    static bool OnCollisionList(const Actor* a) {
        for (ActorLink* l = gCollisionObjectList.head.next; l != &gCollisionObjectList.head; l = l->next)
            if (ActorOfCollideLink(l) == a) return true;
        return false;
    }
};

TEST_F(StandardModels, HandModelBySettingsAndLevel) {
    // The level decides first: 40 takes the robot and 44 and 45 the hoop, even with low detail on.
    // On level 10, render mode 3 takes lopalvosw although low detail is set, while mode 1 with low
    // detail takes lowest.
    struct Case {
        uint8_t level;
        uint32_t renderMode;
        uint8_t lowDetail;
        const char* model;
        float scale;
    } cases[] = {
        {10, 0, 0, "lopalvo.ndo", 0.05f}, {10, 1, 1, "lowest.ndo", 0.05f}, {10, 3, 1, "lopalvosw.ndo", 0.05f},
        {40, 3, 1, "robot.ndo", 0.5f},    {44, 0, 0, "hoop.ndo", 0.05f},   {45, 2, 1, "hoop.ndo", 0.05f},
    };
    for (const Case& c : cases) {
        ResetActorLists();
        gLevel = c.level;
        gRenderMode = c.renderMode;
        gLowDetailHand = c.lowDetail;
        // The reset empties the list heads; the hand's own link is cleared here so that it counts
        // as unlinked and is added again.
        gHand.activeLink = {};
        LoadStandardModels();
        ASSERT_NE(gHand.model, nullptr) << c.model;
        EXPECT_EQ(gHand.model->hash, NameHash(c.model)) << (int)c.level;
        EXPECT_FLOAT_EQ(gHand.scale.y, c.scale) << c.model;
        EXPECT_TRUE(gHand.beh && gHand.col && gHand.anim && gHand.shad && gHand.stats) << c.model;
        EXPECT_EQ(FirstActiveActor(), &gBall) << c.model;  // both added, the ball last in front
        EXPECT_EQ(gActorList.count, 2) << c.model;
    }
    EXPECT_EQ(gGameState, 4);
}

TEST_F(StandardModels, BallAndItsPiecesStayOffTheCollisionList) {
    gLevel = 10;
    gSpriteBall = 0;
    LoadStandardModels();
    EXPECT_TRUE(gBall.col && gBall.shad && gBall.stats);
    EXPECT_FALSE(gBall.beh || gBall.anim);
    EXPECT_FLOAT_EQ(gBall.scale.x, 0.05f);
    EXPECT_EQ(gBall.model->hash, NameHash("gball.ndo"));
    EXPECT_FALSE(OnCollisionList(&gHand));
    EXPECT_FALSE(OnCollisionList(&gBall));
    // Hand and ball are both active, yet neither is in the collision list, which stays empty.
    EXPECT_EQ(gCollisionObjectList.count, 0);
    for (const Actor& c : gBallCopies) {
        EXPECT_EQ(c.model->hash, NameHash("gball.ndo"));
        // About 4/9 of the ball's own 0.05. The copies are bare models, not linked into the active
        // list by the loader.
        EXPECT_FLOAT_EQ(c.scale.x, 0.0222222f);
        EXPECT_FALSE(c.beh || c.col || c.anim || c.shad || c.stats);
        EXPECT_TRUE(c.flags & 0x4);
        EXPECT_EQ(c.activeLink.next, nullptr);
    }
    for (const Actor& p : gBallCrackPieces) {
        EXPECT_EQ(p.model->hash, NameHash("plaster.ndo"));
        EXPECT_TRUE(p.stats);
        EXPECT_FALSE(p.beh || p.col);
        EXPECT_FLOAT_EQ(p.scale.z, 0.05f);
        EXPECT_TRUE(p.flags & 0x4);
    }
}

TEST_F(StandardModels, SpriteBallCopiesGetTheirOwnNodeTrees) {
    gLevel = 10;
    gSpriteBall = 1;
    LoadStandardModels();
    ObjectModel* shared = nullptr;
    FindObject(&shared, NameHash("spriteball.ndo"), "spriteball.ndo", 0);
    EXPECT_EQ(gBall.model, shared);
    for (const Actor& c : gBallCopies) {
        // A sprite record hangs on the model's attachment, so copies sharing one tree would also
        // share one sprite. Each copy therefore gets its own model, nodes and attachments, while
        // the ball keeps the bank's model.
        ASSERT_NE(c.model, shared);
        EXPECT_EQ(TagOf(c.model), "UniqObjC");
        EXPECT_EQ(c.model->hash, shared->hash);
        EXPECT_EQ(c.model->defaultAnim, shared->defaultAnim);
        EXPECT_EQ(TagOf(c.model->root), "UniqAct");
        EXPECT_EQ(TagOf(c.model->root->sprites), "UniqSpr");
        EXPECT_EQ(c.model->root->mesh, shared->root->mesh);  // geometry stays the bank's
    }
    EXPECT_NE(gBallCopies[0].model->root->sprites, gBallCopies[1].model->root->sprites);
}

TEST_F(StandardModels, StandardModelsFoundOrNull) {
    gLevel = 10;
    LoadStandardModels();
    for (int i = 0; i < kStandardModels; i++) {
        // Of the standard names, the fixture's bank holds just these two. The other slots must be
        // null, so code using the table has to expect that.
        const bool inBank = i == kModelFrag || i == kModelNmeFrog;
        EXPECT_EQ(gStandardModels[i] != nullptr, inBank) << kStandardModelNames[i];
    }
    EXPECT_EQ(gStandardModels[kModelFrag]->hash, NameHash("frag.ndo"));
    EXPECT_EQ(gGameState, 4);  // a missing standard model is not fatal
}

TEST_F(StandardModels, OnePartProjectilesFindTheirModels) {
    ObjectModel* stale = kit.Model("stale.ndo", kit.Node("stale"));
    auto set = [](ProjectileType& t, const char* name, int16_t parts, ObjectModel* model) {
        t = ProjectileType{};
        t.modelName = name;
        t.partCount = parts;
        t.model = model;
    };
    // Each type starts with a stale model, so a null afterwards proves that the loader wrote it.
    // Type 3 is then set to null to show the opposite, a model being filled in. A part count of 0
    // leads to a lookup by name, and a count of 2 keeps the pointer as it was.
    for (ProjectileType& t : gProjectileTypes) set(t, "", 0, stale);
    set(gProjectileTypes[3], "dart.ndo", 0, nullptr);
    set(gProjectileTypes[4], "spark.ndo", 2, stale);  // made of parts: left alone
    set(gProjectileTypes[5], "nothere.ndo", 0, stale);
    gLevel = 10;
    LoadStandardModels();
    EXPECT_EQ(gProjectileTypes[3].model->hash, NameHash("dart.ndo"));
    EXPECT_EQ(gProjectileTypes[4].model, stale);
    EXPECT_EQ(gProjectileTypes[5].model, nullptr);
    EXPECT_EQ(gProjectileTypes[0].model, nullptr);  // a sprite shot has no model
}

TEST_F(StandardModels, RobotHandCopiesItsModelOnlyAsASecondInstance) {
    gLevel = 40;
    LoadStandardModels();
    ObjectModel* bankRobot = nullptr;
    FindObject(&bankRobot, NameHash("robot.ndo"), "robot.ndo", 0);
    EXPECT_EQ(gHand.model, bankRobot);
    // The first load raises the count from 0 to 1 and may use the bank's model directly.
    EXPECT_EQ(gNmeTypeCounts[38], 1);
    // Resetting the lists leaves the enemy counts alone, so the second load finds a robot already
    // counted and gives the hand a copy of its own.
    ResetActorLists();
    gHand.activeLink = {};
    LoadStandardModels();  // one robot already counted
    EXPECT_NE(gHand.model, bankRobot);
    EXPECT_EQ(TagOf(gHand.model), "UniqObjC");
    EXPECT_TRUE(log.Contains("Found duplicate enemy"));
}

}  // namespace
