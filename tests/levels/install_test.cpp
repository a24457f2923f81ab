// The whole demo install: every level played for a while in one process, and every model, part,
// texture and sound the game asks for by name found in the banks of the place that asks for it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/exit.h"
#include "core/levels.h"
#include "core/namehash.h"
#include "enemies/projectiles.h"
#include "level/levelfile.h"
#include "level/powerups.h"
#include "levels/demo_world.h"
#include "loop/gameloop.h"
#include "core/drawsync.h"
#include "platform/plat_clock.h"
#include "player/ballfx.h"
#include "render/display.h"
#include "render/texbank.h"
#include "support/log_capture.h"
#include "world/actors.h"
#include "world/banks.h"
#include "world/effects.h"

namespace {

struct WholeInstall : InstallRun {
    FakeClock clock;
    // The real level start; false (with the error screen's text) when the level is unplayable.
    bool Start(int level) {
        gRunningLevel = level;
        // Lives to lose: a fall in one level is not the next one's game over.
        gPlayerStats.lives = 5;
        gGameOverFrame = 0;
        gGameState = 0;  // one level's error screen is not the next one's
        gErrorText[0] = 0;
        stnewlevel((uint8_t)level);
        return gGameState != GS_ERROR;
    }
    void Free() {
        FreeLevel();
        gDemoMode = 0;  // the ride between the space bosses plays itself back; the next level is played
    }
};

bool Listed(const Actor* a) {
    for (const ActorLink* l = gActorList.head.next; l && l != &gActorList.head; l = l->next)
        if (ActorOfActiveLink(const_cast<ActorLink*>(l)) == a) return true;
    return false;
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Log lines that say a level is broken: a file or bank not loaded, a model, part or texture
// missing, a record refused.
const char* const kFaultLines[] = {"Unable to load", "couldn't open", "Could not", "MISSING", "not found",
                                   "Naht A",         "WARNING!!",     "has no part", "Whoops, texture"};

// The drawing takes most of a tick's time: a picture every fifth tick, as a slow machine draws,
// keeps 48 levels of 200 ticks short and still draws every level's textures.
constexpr int kTicksAPicture = 5;
void TicksBetweenPictures() {
    for (int i = 1; i < kTicksAPicture; i++) {
        const uint64_t start = PlatQueryCounter();
        GameFrame();
        gTickDrawn = 0;
        PaceTick(start, PlatQueryCounter());
    }
    GameFrame();
}
// Faster than anything that stands, bounces or rides comes down after 200 ticks.
constexpr float kFallingSpeed = 8.0f;

TEST_F(WholeInstall, EveryLevelPlaysTwoHundredTicksAndFreesInTurn) {
    constexpr int kTicks = 200;
    for (int level = 0; level < kLevelCount; level++) {
        SCOPED_TRACE(gLevelTable[level].name);
        log.Clear();
        EXPECT_TRUE(Start(level)) << gErrorText;
        const int32_t state = level == kLevelIntro || level == kLevelOutro ? GS_PLAY_SKIPPABLE : GS_PLAY;
        EXPECT_EQ(gGameState, state) << gErrorText;
        WithoutGreeting();
        EXPECT_EQ(RunLockstep(&clock, kTicks / kTicksAPicture, TicksBetweenPictures), kTicks / kTicksAPicture);
        // The hand and the ball are still in the level: listed, with their models, and come
        // to rest on something rather than falling through the world.
        for (const Actor* a : {&gHand, &gBall}) {
            const char* who = a == &gHand ? "hand" : "ball";
            EXPECT_TRUE(Listed(a)) << who;
            EXPECT_NE(a->model, nullptr) << who;
            EXPECT_TRUE(Finite(a->position)) << who;
            EXPECT_GT(a->velocity.y, -kFallingSpeed) << who << " still falling at " << a->position.y;
        }
        Free();
        const std::string text = log.Text();
        for (const char* fault : kFaultLines)
            EXPECT_EQ(text.find(fault), std::string::npos) << fault << " in\n" << text;
    }
}

// Every level in the first software mode, through the real level start: each model of the banks it
// loads wears, on every triangle, a picture the software modes draw (64 texels wide), and a few
// drawn ticks log no missing texture and no dropped triangle. The fade's own models are left out, and
// the hand's, whose power-up shine has a picture for the Direct3D mode only.
struct SwWholeInstall : WholeInstall {
    SwWholeInstall() { renderMode = 1; }
    // The clipping rectangle the configuration gives the software modes.
    void SetUp() override {
        WholeInstall::SetUp();
        gClipLeft = 1, gClipRight = 638, gClipTop = 1, gClipBottom = 478;
    }
    void TearDown() override {
        WholeInstall::TearDown();
        gClipLeft = 0, gClipRight = 640, gClipTop = 0, gClipBottom = 480;
    }
};

void ExpectSoftwareDrawable(const ModelNode* node, std::string* bare) {
    for (; node; node = node->sibling) {
        const Mesh* mesh = node->mesh;
        for (int t = 0; mesh && t < mesh->triCount; t++) {
            const TextureNode* tex = TextureNodeOfHandle(mesh->textures ? mesh->textures[t] : 0);
            if (!tex || tex->width != 64) {
                *bare += std::string(" ") + node->name;
                break;
            }
        }
        ExpectSoftwareDrawable(node->child, bare);
    }
}

TEST_F(SwWholeInstall, EveryLevelDrawsEveryModelInTheSoftwareMode) {
    std::set<uint32_t> skipped;
    for (const char* file : {"fadeplane.ndo", "fadestar.ndo", "lopalvo.ndo", "lopalvosw.ndo", "lowest.ndo"})
        skipped.insert(NameHash(file));
    for (int level = 0; level < kLevelCount; level++) {
        SCOPED_TRACE(gLevelTable[level].name);
        log.Clear();
        EXPECT_TRUE(Start(level)) << gErrorText;
        WithoutGreeting();
        EXPECT_EQ(RunLockstep(&clock, 3, TicksBetweenPictures), 3);
        std::string bare;
        for (const ObjectBankSlot& slot : gObjectBanks)
            for (int32_t i = 0; slot.module && i < slot.objectCount; i++) {
                const BankEntry& e = slot.table[i];
                if (e.model && !skipped.count(e.hash)) ExpectSoftwareDrawable(e.model->root, &bare);
            }
        EXPECT_EQ(bare, "") << "nodes without a 64-wide picture";
        Free();
        for (const char* fault : {"Whoops, texture", "not drawn"})
            EXPECT_FALSE(log.Contains(fault)) << fault << " in\n" << log.Text();
    }
}

// A level change frees the level in the middle of a tick and starts the next one on the tick
// after: the snapshot published in between must not reach into the freed banks.
TEST_F(WholeInstall, AFreedLevelLeavesNoModelOfItsBanksInReach) {
    ASSERT_TRUE(Start(kLevelAssaultCourse));
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    ASSERT_NE(gStandardModels[kModelBallBit], nullptr);
    FreeLevel();
    for (const ObjectModel* model : gStandardModels) EXPECT_EQ(model, nullptr);
    EXPECT_EQ(gHand.model, nullptr);
    EXPECT_EQ(gBall.model, nullptr);
    gGameState = GS_NEXT_LEVEL;
    static RenderSnapshot stage;
    PublishBallLook(&stage);
    EXPECT_EQ(stage.scene.ballMesh, nullptr);
    EXPECT_EQ(stage.scene.ballBitMesh, nullptr);
}

// The same for the ball's textures: the level change releases the texture banks, and the snapshot
// in between still counts as in the game.
TEST_F(WholeInstall, AFreedLevelLeavesNoBallTextureInReach) {
    ASSERT_TRUE(Start(kLevelAssaultCourse));
    ASSERT_EQ(RunLockstep(&clock, 2), 2);
    ASSERT_NE(gBallTextureRecords[kBallRubber], nullptr);
    ASSERT_NE(gHandShineTexture, nullptr);
    FreeLevel();
    for (const TextureRecord* t : gBallTextureRecords) EXPECT_EQ(t, nullptr);
    for (const TextureRecord* t : gBallSpriteTextures) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(gHandShineTexture, nullptr);
    gGameState = GS_NEXT_LEVEL;
    gPlayerStats.powerUpTimers[3] = 1;  // the shine is asked for
    static RenderSnapshot stage;
    PublishBallLook(&stage);
    EXPECT_EQ(stage.scene.ballTexture, 0u);
    EXPECT_EQ(stage.scene.handShineTexture, 0u);
    gPlayerStats.powerUpTimers[3] = 0;
}

// Where the game asks for a name: in every level, in some levels, on the title and menu
// pages, or on the end screens.
enum Place : uint8_t { kEveryLevel, kInLevels, kMenus, kEndScreens };
enum Kind : uint8_t { kModel, kPart, kTexture };
struct Lookup {
    Place place;
    Kind kind;
    const char* name;
    const char* model = nullptr;  // a part's model
    std::vector<int> levels = {};
};

std::vector<int> LevelsBut(std::initializer_list<int> bosses) {
    std::vector<int> levels;
    for (int level = 0; level < kLevelCount; level++)
        if (std::find(bosses.begin(), bosses.end(), level) == bosses.end()) levels.push_back(level);
    return levels;
}

std::vector<Lookup> NamedLookups() {
    std::vector<Lookup> all = {
        // The level start, the HUD, the hand, the ball and the sky's debris.
        {kEveryLevel, kTexture, "newshadow.bmp"},  {kEveryLevel, kTexture, "ai_ripple.bmp"},
        {kEveryLevel, kTexture, "ai_wake.bmp"},    {kEveryLevel, kTexture, "blastring.bmp"},
        {kEveryLevel, kTexture, "mrhob.bmp"},      {kEveryLevel, kTexture, "mrhob2.bmp"},
        {kEveryLevel, kTexture, "palvoprnt.bmp"},  {kEveryLevel, kTexture, "mrhobhi.bmp"},
        {kEveryLevel, kTexture, "tippane.bmp"},    {kEveryLevel, kTexture, "restart.bmp"},
        {kEveryLevel, kTexture, "bubble.bmp"},     {kEveryLevel, kTexture, "lightning.bmp"},
        {kEveryLevel, kTexture, "health01.bmp"},   {kEveryLevel, kTexture, "health02.bmp"},
        {kEveryLevel, kTexture, "numlives01.bmp"}, {kEveryLevel, kTexture, "acard0001.bmp"},
        {kEveryLevel, kTexture, "white.bmp"},      {kEveryLevel, kTexture, "whitered.bmp"},
        {kEveryLevel, kTexture, "thought.bmp"},    {kEveryLevel, kTexture, "shine.bmp"},
        {kEveryLevel, kTexture, "sspark1.bmp"},    {kEveryLevel, kTexture, "raindrop.bmp"},
        {kEveryLevel, kTexture, "ai_snow.bmp"},    {kEveryLevel, kTexture, "yes.bmp"},
        {kEveryLevel, kTexture, "no.bmp"},         {kEveryLevel, kTexture, "clock.bmp"},
        {kEveryLevel, kModel, "gball.ndo"},        {kEveryLevel, kModel, "plaster.ndo"},
        {kEveryLevel, kModel, "lopalvo.ndo"},
        // The same in the software modes and with the low-detail hand and the sprite ball.
        {kEveryLevel, kTexture, "airipple.bmp"},   {kEveryLevel, kTexture, "aiwake.bmp"},
        {kEveryLevel, kTexture, "aisnow.bmp"},     {kEveryLevel, kTexture, "aispl01.bmp"},
        {kEveryLevel, kModel, "lopalvosw.ndo"},    {kEveryLevel, kModel, "lowest.ndo"},
        {kEveryLevel, kModel, "spriteball.ndo"},
        {kInLevels, kTexture, "hitbar2.bmp", nullptr, {13, 18, 23, 28, 40}},
        {kInLevels, kTexture, "testube.bmp", nullptr, LevelsBut({13, 18, 23, 28, 40})},
        // The bosses' props and parts.
        {kInLevels, kModel, "klospie.ndo", nullptr, {kLevelCarnivalBoss}},
        {kInLevels, kModel, "spring.ndo", nullptr, {kLevelCarnivalBoss}},
        {kInLevels, kModel, "bomb.ndo", nullptr, {kLevelCarnivalBoss}},
        {kInLevels, kPart, "bglvh", "boxingg.ndo", {kLevelCarnivalBoss}},
        {kInLevels, kModel, "elecplat.ndo", nullptr, {kLevelFearBoss}},
        {kInLevels, kTexture, "frankhands.bmp", nullptr, {kLevelFearBoss}},
        {kInLevels, kPart, "bot_foot_R", "robot.ndo", {kLevelSpaceBoss2}},
        {kInLevels, kPart, "bot_foot_L", "robot.ndo", {kLevelSpaceBoss2}},
        {kInLevels, kPart, "bot_sac01", "robot.ndo", {kLevelSpaceBoss2}},
        {kInLevels, kPart, "bot_hed_UFO", "robot.ndo", {kLevelSpaceBoss2}},
        {kInLevels, kPart, "bot_hed_light", "robot.ndo", {kLevelSpaceBoss2}},
        {kInLevels, kModel, "panelback.ndo", nullptr, {kLevelSpaceBoss2}},
        // The carnival gallery's toys, the fly-throughs' carrier, the cut-scenes' pictures.
        {kInLevels, kModel, "bugle.ndo", nullptr, {kLevelCarnivalBonus}},
        {kInLevels, kModel, "dennis.ndo", nullptr, {kLevelCarnivalBonus}},
        {kInLevels, kModel, "chuck.ndo", nullptr, {kLevelCarnivalBonus}},
        {kInLevels, kModel, "hoop.ndo", nullptr, {kLevelFlyThrough, kLevelFlyThrough2}},
        {kInLevels, kTexture, "hubevil.bmp", nullptr, {kLevelIntro}},
        {kInLevels, kTexture, "wizend2.bmp", nullptr, {kLevelOutro}},
        // The title, the menus and the fade.
        {kMenus, kTexture, "backgr.bmp"},  {kMenus, kTexture, "glob01.bmp"},   {kMenus, kTexture, "swttlhi-res.bmp"},
        {kMenus, kTexture, "brisko.bmp"},  {kMenus, kTexture, "saveslot.bmp"}, {kMenus, kTexture, "arrow.bmp"},
        {kMenus, kTexture, "arrowrev.bmp"}, {kMenus, kTexture, "horn0001.bmp"}, {kMenus, kTexture, "note0001.bmp"},
        {kMenus, kTexture, "sliderbit.bmp"}, {kMenus, kModel, "newwave.ndo"},   {kMenus, kModel, "newglove.ndo"},
        {kMenus, kModel, "titleboxb.ndo"}, {kMenus, kModel, "titleboxbf.ndo"}, {kMenus, kModel, "fadeplane.ndo"},
        {kMenus, kModel, "fadestar.ndo"},
        // The end screens.
        {kEndScreens, kTexture, "eolcl01.bmp"}, {kEndScreens, kTexture, "trop0001.bmp"},
        {kEndScreens, kTexture, "eolgb01.bmp"}, {kEndScreens, kModel, "newwave.ndo"},
        {kEndScreens, kModel, "titleboxb.ndo"}, {kEndScreens, kModel, "titleboxbf.ndo"},
    };
    for (const char* name : kStandardModelNames) all.push_back({kEveryLevel, kModel, name});
    for (const char* name : gPowerUpModels)
        if (name[0]) all.push_back({kEveryLevel, kModel, name});
    for (const ProjectileType& type : gProjectileTypes)
        if (type.partCount == 0 && type.modelName && type.modelName[0]) all.push_back({kEveryLevel, kModel, type.modelName});
    for (const char* name : kBallTextureNames) all.push_back({kEveryLevel, kTexture, name});
    return all;
}

// The effects' frame sets are found by their first frame; the end screens' own sets are theirs.
bool EndScreenSet(const std::string& name) { return name == "eolgb" || name == "eolcl" || name == "trop00"; }
const TextureSet* SetNamed(const char* name) {
    for (const TextureSet& set : gEffectTextureSets)
        if (strcmp(set.name, name) == 0) return &set;
    return nullptr;
}
// The sets a level draws: the effects', the shots' trails, the gems' and the HUD's gem, and the
// cockpit's cross hairs.
std::set<const TextureSet*> LevelEffectSets(int level) {
    std::set<const TextureSet*> sets;
    for (const EffectKind& kind : gEffectKinds)
        if (kind.set >= 0) sets.insert(&gEffectTextureSets[kind.set]);
    for (const ProjectileType& type : gProjectileTypes)
        for (int k = 0; k < type.partCount && k < 2; k++)
            if (type.part[k].anim && type.part[k].anim->frameSet) sets.insert(type.part[k].anim->frameSet);
    // The sets named here must still exist, or the check would lose them unseen.
    auto named = [&](const char* name) {
        if (const TextureSet* s = SetNamed(name)) sets.insert(s);
        else ADD_FAILURE() << "no effect frame set " << name;
    };
    for (const char* name : {"acard00", "marble", "ohno", "rgem"}) named(name);
    if (level == kLevelSpaceBoss2) named("cross");
    return sets;
}

bool Resolves(const Lookup& l) {
    ObjectModel* model = nullptr;
    TextureRecord* texture = nullptr;
    switch (l.kind) {
        case kModel: FindObject(&model, NameHash(l.name), l.name, 0); return model != nullptr;
        case kPart:
            FindObject(&model, NameHash(l.model), l.model, 0);
            return model && FindModelNode(model->root, NameHash(l.name));
        case kTexture: FindTexture(&texture, NameHash(l.name), 0); return texture != nullptr;
    }
    return false;
}

std::string Describe(const char* place, const Lookup& l) {
    const char* kind = l.kind == kModel ? "model" : l.kind == kPart ? "part" : "texture";
    return std::string(place) + ": " + kind + " " + l.name + (l.model ? std::string(" of ") + l.model : "") + "\n";
}

void CheckPlace(const std::vector<Lookup>& all, const char* place, bool (*applies)(const Lookup&, int), int level,
                std::string* missing) {
    std::set<std::string> seen;
    for (const Lookup& l : all)
        if (applies(l, level) && seen.insert(std::string(l.name) + (l.model ? l.model : "")).second && !Resolves(l))
            *missing += Describe(place, l);
}

bool InLevel(const Lookup& l, int level) {
    if (l.place == kEveryLevel) return true;
    if (l.place != kInLevels) return false;
    for (int at : l.levels)
        if (at == level) return true;
    return false;
}

TEST_F(WholeInstall, EveryNameTheGameLooksUpIsInTheBanksWhereItLooks) {
    const std::vector<Lookup> all = NamedLookups();
    std::string missing;
    std::set<int> endScreens;
    for (int level = 0; level < kLevelCount; level++) {
        const char* name = gLevelTable[level].name;
        if (!Start(level)) {
            missing += std::string(name) + ": the level does not start: " + gErrorText + "\n";
            Free();
            continue;
        }
        CheckPlace(all, name, InLevel, level, &missing);
        for (int kind = 0; kind < 7; kind++)
            if (!gBallSpriteTextures[kind]) missing += std::string(name) + ": the sprite ball's texture of kind " + std::to_string(kind) + "\n";
        for (const TextureSet* set : LevelEffectSets(level))
            if (set->count == 0) missing += std::string(name) + ": texture " + set->name + "01.bmp\n";
        const int world = LevelWorld(level);
        Free();
        // The end screen shows after a level of a world, with its own picture bank and the menus'
        // object bank.
        if (gLevelTable[level].progress < 30 && world >= 0 && world < kWorldCount && endScreens.insert(world).second) {
            LoadTextureBank(world >= 4 && world <= 6 ? 14 : 1);
            LoadObjectBank(70);
            EffectsLoadTextures();
            const std::string place = std::string("end screen of world ") + std::to_string(world);
            Lookup picture{kEndScreens, kTexture, WorldRow(world)->endBitmap};
            if (!Resolves(picture)) missing += Describe(place.c_str(), picture);
            CheckPlace(all, place.c_str(), [](const Lookup& l, int) { return l.place == kEndScreens; }, 0, &missing);
            for (const TextureSet& set : gEffectTextureSets)
                if (set.count == 0 && EndScreenSet(set.name)) missing += place + ": texture " + set.name + "01.bmp\n";
            FreeLevel();
        }
    }
    // The title and the menus: the system and title banks.
    LoadTextureBank(0);
    LoadObjectBank(0);
    LoadObjectBank(70);
    CheckPlace(all, "menus", [](const Lookup& l, int) { return l.place == kMenus; }, 0, &missing);
    // Every sound the game can play is in the sound library.
    std::vector<SampleRecord> samples(kSampleCount);
    char library[300];
    ASSERT_TRUE(InstallPath(library, sizeof library, "data\\sound\\ingame.sfx"));
    ASSERT_TRUE(IndexSamples(library, samples.data()));
    for (int row = 0; row < kSampleCount; row++)
        if (SampleNameTable[row].name[0] && samples[row].size == 0)
            missing += std::string("sound library: sound ") + SampleNameTable[row].name + "\n";
    EXPECT_EQ(missing, "") << "names the game looks up that the demo install does not hold:\n" << missing;
}

}  // namespace
